#include "engine/english/StructuredText.h"
#include "engine/lyric/ILanguageInfo.h"
#include "engine/lyric/ScoreSentence.h"
#include "engine/testing/FakeConvertable.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

// Language 5; every phoneme text becomes "<text>1" (a vowel) and "<text>2" (a consonant), each with
// the option it was given.
class SplittingInfo : public ILanguageInfo
{
public:
    uint32_t GetLanguage() const override { return 5; }
    std::string MakeMarkString(uint64_t) const override { return {}; }
    uint64_t ExtractMarks(std::string&) const override { return 0; }
    bool StretchSyllable(std::vector<std::string>&, uint64_t&, std::vector<std::string>&, uint64_t&) const override
    {
        return false;
    }
    double GetWeight(const std::string&) const override { return 1.0; }
    void AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const override
    {
        adder.AddPhoneme("v", phoneme + "1", flags);
        adder.AddPhoneme("c", phoneme + "2", flags);
    }
};

StructuredText::Syllable TextSyllable(std::vector<std::string> symbols, const char* flag)
{
    StructuredText::Syllable syllable;
    for (std::string& symbol : symbols)
        syllable.AddPhoneme(StructuredText::Phoneme(std::move(symbol), "v"));
    if (flag != nullptr)
        syllable.SetAttribute("_lang_dependent_flag", flag);
    return syllable;
}

TEST(FormatFlag, LowercaseHexadecimalOfAtLeastTwoDigits)
{
    for (auto [value, text] : {std::pair<uint64_t, const char*>{0, "00"}, {10, "0a"}, {255, "ff"}, {300, "12c"}})
        EXPECT_EQ(FormatFlag(value), text) << value;
}

TEST(ScoreSyllable, TakesPhonemesAndTheDecimalFlagOfATextSyllable)
{
    struct Case
    {
        const char* attribute;
        uint64_t flags;
        const char* text;
    };
    const Case cases[] = {{"12", 12, "0c"},  {nullptr, 0, "00"}, {"", 0, "00"},   {"  7x", 7, "07"},
                          {"+26", 26, "1a"}, {"abc", 0, "00"},   {"3 4", 3, "03"}};
    SplittingInfo info;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute == nullptr ? "(none)" : c.attribute);
        ScoreSyllable syllable;
        syllable.phonemes = {"old"};
        syllable.flags = 99;
        syllable.SetFromStructuredSyllable(TextSyllable({"k", "a"}, c.attribute));
        EXPECT_EQ(syllable.phonemes, (std::vector<std::string>{"k", "a"}));
        EXPECT_EQ(syllable.flags, c.flags);

        test::FakeConvertable unit("ka");
        syllable.WritePhonemes(info, unit, 3);
        ASSERT_EQ(unit.results.size(), 1u);
        EXPECT_EQ(unit.results[0].text, c.text);
    }
}

TEST(ScoreSyllable, WritesEveryConvertedPhonemeAsOneResult)
{
    SplittingInfo info;
    ScoreSyllable syllable;
    syllable.SetFromStructuredSyllable(TextSyllable({"k", "a"}, "1"));
    test::FakeConvertable unit("ka");
    syllable.WritePhonemes(info, unit, 3);
    ASSERT_EQ(unit.results.size(), 1u);
    EXPECT_EQ(unit.Phonemes()[0], (std::vector<std::string>{"k1", "k2", "a1", "a2"}));
    EXPECT_EQ(unit.Kinds(), "v,c,v,c");
    EXPECT_EQ(unit.Flags(), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(unit.results[0].language, 5u);

    // A syllable without phonemes still hands over its (empty) result.
    ScoreSyllable empty;
    test::FakeConvertable bare("-");
    empty.WritePhonemes(info, bare, 0);
    ASSERT_EQ(bare.results.size(), 1u);
    EXPECT_TRUE(bare.results[0].phonemes.empty());
    EXPECT_EQ(bare.results[0].text, "00");
    EXPECT_EQ(bare.results[0].language, 5u);
}

} // namespace
} // namespace hvsinger2
