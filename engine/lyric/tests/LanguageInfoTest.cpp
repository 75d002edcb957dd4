#include "engine/foundation/Configuration.h"
#include "engine/lyric/DiphthongConverter.h"
#include "engine/lyric/EnglishInfo.h"
#include "engine/lyric/FrenchInfo.h"
#include "engine/lyric/StringConverter.h"
#include "engine/lyric/VowelInfo.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using Phonemes = std::vector<std::string>;

Configuration MakeConfiguration(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Configuration configuration;
    for (const auto& [key, value] : pairs)
        configuration.Set(key, value);
    return configuration;
}

TEST(StretchRule, Loading)
{
    struct Case
    {
        const char* text;
        bool ok;
        size_t rules;
    };
    const Case cases[] = {
        {"a:a,a; e:e,e; ja:ja,a;", true, 3}, {"", true, 0},         {"a:a,a;a:i,i", false, 1}, {"a:a,a;b:b", false, 1},
        {"a:a,a;b:b,c,d", false, 1},         {"a:b:c,d", false, 0},
    };
    for (const auto& c : cases)
    {
        StretchRule rule;
        EXPECT_EQ(rule.Load(c.text), c.ok) << c.text;
        EXPECT_EQ(rule.GetSize(), c.rules) << c.text;
    }
    StretchRule rule;
    ASSERT_TRUE(rule.Load("ja:ja,a"));
    EXPECT_EQ(rule.Find("ja").second, "a");
    EXPECT_TRUE(rule.Find("o").first.empty());
    EXPECT_TRUE(rule.Find("o").second.empty());
}

TEST(VowelInfo, StretchSplitsAtTheLastVowel)
{
    VowelInfo info;
    ASSERT_TRUE(info.Load(MakeConfiguration({{"VOWELS", "a, ja"}, {"VOWEL_STRETCH_RULES", "ja:ja,a"}})));
    struct Case
    {
        Phonemes syllable;
        bool ok;
        Phonemes kept;
        Phonemes extra;
    };
    const Case cases[] = {
        {{"k", "a"}, true, {"k", "a"}, {"a"}},
        {{"s"}, true, {"s"}, {"s"}},
        {{"s", "t"}, true, {"s"}, {"t"}},
        {{}, false, {}, {"xx"}},
        {{"a", "k", "s"}, true, {"a"}, {"a", "k", "s"}},
        {{"n", "ja", "N"}, true, {"n", "ja"}, {"a", "N"}},
    };
    for (const auto& c : cases)
    {
        Phonemes kept = c.syllable;
        Phonemes extra = {"stale"};
        EXPECT_EQ(info.Stretch(kept, extra), c.ok);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(extra, c.extra);
    }
}

TEST(VowelInfo, ListsAndFailures)
{
    VowelInfo info;
    ASSERT_TRUE(info.Load(MakeConfiguration({{"VOWELS", "a,, i  u"}, {"VOWEL_CHARS", "a,\xc3\xa9"}})));
    EXPECT_EQ(info.GetVowels(), (Phonemes{"a", "i", "u"}));
    EXPECT_TRUE(info.IsVowelChar("\xc3\xa9", 2));
    EXPECT_FALSE(info.IsVowelChar("\xc3\xa9", 1));
    EXPECT_FALSE(info.IsVowel("A"));
    EXPECT_FALSE(info.Load(MakeConfiguration({{"VOWELS", "a"}, {"VOWEL_STRETCH_RULES", "a:a"}})));
    EXPECT_TRUE(info.Load(Configuration()));
    EXPECT_TRUE(info.GetVowels().empty());
}

TEST(StringConverter, LoadingAndLongestMatch)
{
    StringConverter converter;
    EXPECT_EQ(converter.Convert("abc"), "abc");
    ASSERT_TRUE(converter.Load(" a : X ;ab:Y"));
    EXPECT_EQ(converter.Convert("abc"), "Yc");
    EXPECT_EQ(converter.Convert("aab"), "XY");
    EXPECT_EQ(converter.Convert(std::string("ab\0a", 4)), "Y");
    EXPECT_EQ(converter.GetLongestKeyLength(), 2u);
    EXPECT_FALSE(converter.Add("a", "Z"));
    EXPECT_EQ(converter.Convert("a"), "X");

    struct Case
    {
        const char* text;
        bool ok;
        size_t rules;
    };
    const Case cases[] = {{"a:b;;c:d", false, 1}, {"a:b;c", false, 1}, {"a:b:c", false, 0},
                          {"a:b;a:c", false, 1},  {"", true, 0},       {"a:b;", true, 1}};
    for (const auto& c : cases)
    {
        StringConverter fresh;
        EXPECT_EQ(fresh.Load(c.text), c.ok) << c.text;
        EXPECT_EQ(fresh.GetSize(), c.rules) << c.text;
    }
    converter.Clear();
    EXPECT_EQ(converter.GetLongestKeyLength(), 0u);
}

TEST(DiphthongConverter, UnknownKeysStandForThemselves)
{
    DiphthongConverter converter;
    EXPECT_TRUE(converter.Add("ai", "a", "i"));
    EXPECT_FALSE(converter.Add("ai", "x", "y"));
    EXPECT_EQ(converter.GetFirst("ai"), "a");
    EXPECT_EQ(converter.GetSecond("ai"), "i");
    EXPECT_EQ(converter.GetFirst("ou"), "ou");
    EXPECT_EQ(converter.GetSecond("ou"), "ou");
}

class RecordingAdder : public ILanguageInfo::IPhonemeAdder
{
public:
    void AddPhoneme(const std::string& kind, const std::string& phoneme, uint8_t flags) override
    {
        added.emplace_back(kind, phoneme, flags);
    }
    std::vector<ScorePhonemeInfo> added;
};

TEST(EnglishInfo, MarksInBothModes)
{
    const Configuration configuration = MakeConfiguration({{"VOWELS", "ae"}, {"VOWEL_CHARS", "a"}});
    EnglishInfo english;
    EXPECT_EQ(english.GetLanguage(), 2);
    ASSERT_TRUE(english.Initialize(configuration, false));
    std::string phoneme = "ae*~";
    EXPECT_EQ(english.ExtractMarks(phoneme), 3u);
    EXPECT_EQ(phoneme, "ae");
    EXPECT_EQ(english.MakeMarkString(3), "*~");
    EXPECT_EQ(english.MakeMarkString(2), "~");
    EXPECT_DOUBLE_EQ(english.GetWeight("ab"), 3.0);

    Phonemes syllable = {"k", "ae", "t"};
    Phonemes extra;
    uint64_t flags = 3 | 0x10;
    uint64_t newFlags = 0;
    EXPECT_TRUE(english.StretchSyllable(syllable, flags, extra, newFlags));
    EXPECT_EQ(flags, 3u | 0x10);
    EXPECT_EQ(newFlags, 0x10u);
    EXPECT_EQ(extra, (Phonemes{"ae", "t"}));

    EnglishInfo japanese;
    ASSERT_TRUE(japanese.Initialize(configuration, true));
    EXPECT_EQ(japanese.GetLanguage(), 1);
    phoneme = "ae*~";
    EXPECT_EQ(japanese.ExtractMarks(phoneme), 0u);
    EXPECT_EQ(phoneme, "ae");
    EXPECT_EQ(japanese.MakeMarkString(3), "");

    // Re-initialising leaves Japanese mode.
    ASSERT_TRUE(japanese.Initialize(configuration, false));
    EXPECT_EQ(japanese.GetLanguage(), 2);
}

TEST(EnglishInfo, JapaneseModeHandsOnConvertedPhonemes)
{
    EnglishInfo english;
    ASSERT_TRUE(english.Initialize(
        MakeConfiguration({{"VOWELS", "ay"}, {"PHONEME_CONVERSION_RULES_TO_JAPANESE", "ay: a , i ; k:k"}}), true));
    RecordingAdder adder;
    english.AddPhonemes("ay", 0x04, adder);
    english.AddPhonemes("k", 0x04, adder);
    const std::vector<ScorePhonemeInfo> expected = {{"v", "a", 0x04}, {"v", "i", 0x84}, {"c", "k", 0x04}};
    EXPECT_EQ(adder.added, expected);

    EXPECT_FALSE(english.Initialize(MakeConfiguration({{"PHONEME_CONVERSION_RULES_TO_JAPANESE", "a:b;;"}}), true));

    // Outside Japanese mode the rules are not read and phonemes pass unchanged.
    EnglishInfo plain;
    ASSERT_TRUE(plain.Initialize(
        MakeConfiguration({{"VOWELS", "ay"}, {"PHONEME_CONVERSION_RULES_TO_JAPANESE", "ay:a,i"}}), false));
    RecordingAdder plainAdder;
    plain.AddPhonemes("ay", 0, plainAdder);
    EXPECT_EQ(plainAdder.added, (std::vector<ScorePhonemeInfo>{{"v", "ay", 0}}));
}

TEST(FrenchInfo, NoMarksAndWeightsByCharacter)
{
    FrenchInfo french;
    ASSERT_TRUE(french.Initialize(MakeConfiguration({{"VOWELS", "e"}, {"VOWEL_CHARS", "a,\xc3\xa9"}})));
    EXPECT_EQ(french.GetLanguage(), 6);
    std::string phoneme = "e*~";
    EXPECT_EQ(french.ExtractMarks(phoneme), 0u);
    EXPECT_EQ(phoneme, "e*~");
    EXPECT_EQ(french.MakeMarkString(3), "");
    // "été": two-byte vowels at both ends.
    EXPECT_DOUBLE_EQ(french.GetWeight("\xc3\xa9t\xc3\xa9"), 5.0);
    // A character cut short at the end counts once.
    EXPECT_DOUBLE_EQ(french.GetWeight("a\xc3"), 3.0);

    RecordingAdder adder;
    french.AddPhonemes("e", 0x20, adder);
    french.AddPhonemes("t", 0, adder);
    EXPECT_EQ(adder.added, (std::vector<ScorePhonemeInfo>{{"v", "e", 0x20}, {"c", "t", 0}}));

    Phonemes syllable = {"t", "e"};
    Phonemes extra;
    uint64_t flags = 5;
    uint64_t newFlags = 0;
    EXPECT_TRUE(french.StretchSyllable(syllable, flags, extra, newFlags));
    EXPECT_EQ(newFlags, 5u);
    EXPECT_EQ(extra, (Phonemes{"e"}));
}

} // namespace
} // namespace hvsinger2
