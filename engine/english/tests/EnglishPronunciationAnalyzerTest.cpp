#include "engine/english/EnglishPronunciationAnalyzer.h"
#include "engine/english/EnglishDependentFlagAnalyzer.h"

#include "engine/english/tests/LetterToSoundFixture.h"
#include "engine/english/tests/TextBuilder.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/StringIdTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::PhonemesOf;

const char* const kSystem = ";;; system\n"
                            "hello [hh,ah0|l,ow1]\n"
                            "record [r,eh1|k,er0,d] POS=noun\n"
                            "record [r,ih0|k,ao1,r,d] POS=verb\n"
                            "live [l,ih1,v] POS=verb\n"
                            "live [l,ay1,v] POS=adj\n"
                            "tomato [t,ah0|m,ey1|t,ow2]\n"
                            "tomato [t,ah0|m,aa1|t,ow2]\n"
                            "dog [d,ao1,g]\n"
                            "odd [a1b,d]\n";
const char* const kUser = "record [r,eh1,k] POS=slang\n"
                          "live [l,ay1,v] POS=other\n"
                          "dog [d,aa1,g] POS=noun\n"
                          "dog [d,ao2,g] POS=verb\n";

class PronunciationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Load(systemDictionary_, kSystem));
        ASSERT_TRUE(Load(userDictionary_, kUser));
        ASSERT_TRUE(test::LoadSyllableModel(classifier_, "aeiouy"));
        ASSERT_TRUE(unknown_.Load(folder_.Path()));
    }

    bool Load(WordDictionary& dictionary, const std::string& text)
    {
        ConverterFromStringToInputStream input(text);
        return dictionary.LoadTextFromStream(input, vocabulary_);
    }

    // Appends a word with its vocabulary ID (0 when unknown) and the given "pos".
    StructuredText::Word& AddWord(const std::string& spelling, const std::string& pos = "")
    {
        text_.InsertWord(text_.GetWordCount(), spelling, false, false);
        auto& word = *text_.GetWord(text_.GetWordCount() - 1);
        word.wordId = vocabulary_.GetId(spelling);
        if (!pos.empty())
            word.SetAttribute("pos", pos);
        return word;
    }

    bool Analyze() { return EnglishPronunciationAnalyzer(systemDictionary_, userDictionary_, unknown_).Analyze(text_); }

    StringIdTree vocabulary_;
    WordDictionary systemDictionary_;
    WordDictionary userDictionary_;
    CrfClassifier classifier_;
    test::LetterToSoundFolder folder_;
    EnglishUnknownWordAnalyzer unknown_{&classifier_};
    StructuredText text_;
};

TEST_F(PronunciationFixture, GivenPronunciationWins)
{
    auto& word = AddWord("hello");
    word.SetAttribute("pronunciation", "h,ah0|l,ow1");
    ASSERT_TRUE(Analyze());
    EXPECT_EQ(PhonemesOf(word), "h ah | l ow");
    std::vector<std::string> kinds;
    for (const auto& syllable : word.syllables)
        for (const auto& phoneme : syllable.phonemes)
            kinds.push_back(phoneme.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"c", "v", "c", "v"}));
    EXPECT_EQ(word.syllables[0].GetAttribute("_stress_accent"), "0");
    EXPECT_EQ(word.syllables[1].GetAttribute("_stress_accent"), "3");
}

TEST_F(PronunciationFixture, CandidateChoice)
{
    struct Case
    {
        std::string word;
        std::string pos;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // A user entry with the word's class is chosen.
        {"dog", "verb", "d ao g"},
        // User entries that all name other classes fall through to the system dictionary.
        {"live", "verb", "l ih v"},
        // System entries that all name other classes: the first one.
        {"record", "pronoun", "r eh | k er d"},
        {"record", "verb", "r ih | k ao r d"},
        // Without classes the later of two entries is chosen.
        {"tomato", "noun", "t ah | m aa | t ow"},
        // A digit inside a symbol is removed and makes it a vowel.
        {"odd", "", "ab d"},
    };
    for (const Case& c : cases)
    {
        text_.dataManager.Clear();
        auto& word = AddWord(c.word, c.pos);
        ASSERT_TRUE(Analyze());
        EXPECT_EQ(PhonemesOf(word), c.expected) << c.word << " " << c.pos;
    }
    EXPECT_EQ(text_.GetWord(0)->syllables[0].phonemes[0].kind, "v");
}

TEST_F(PronunciationFixture, StressAttributes)
{
    auto& word = AddWord("tomato");
    word.SetAttribute("pronunciation", "t,ah0|m,ey1,ih2|t,ow2|s");
    ASSERT_TRUE(Analyze());
    struct Expected
    {
        const char* flags;
        const char* attr1;
        const char* attr2;
    };
    const std::vector<Expected> expected = {{"0", "0", "0"}, {"3", "1", "1"}, {"1", "1", "0"}, {"0", "0", "0"}};
    ASSERT_EQ(word.syllables.size(), expected.size());
    for (size_t s = 0; s < expected.size(); ++s)
    {
        const auto& syllable = word.syllables[s];
        EXPECT_EQ(syllable.GetAttribute("_stress_accent"), expected[s].flags) << s;
        EXPECT_EQ(syllable.GetAttribute("_lang_dependent_flag"), expected[s].flags) << s;
        EXPECT_EQ(syllable.GetAttribute("_lang_dependent_attr1"), expected[s].attr1) << s;
        EXPECT_EQ(syllable.GetAttribute("_lang_dependent_attr2"), expected[s].attr2) << s;
    }
}

TEST_F(PronunciationFixture, UnknownWordsGoSubwordBySubword)
{
    // Neither dictionary knows the whole word: the known subword comes from the dictionary, the
    // other from letter-to-sound; a delimiter run adds nothing.
    auto& word = AddWord("hello-banana");
    word.AddSubword("hello", vocabulary_.GetId("hello"));
    word.AddSubword("-", 0);
    word.AddSubword("banana", 0);
    // An unbuildable given pronunciation is ignored.
    word.SetAttribute("pronunciation", "h, ,ah0");
    ASSERT_TRUE(Analyze());
    EXPECT_EQ(PhonemesOf(word), "hh ah | l ow | b ae | n ae | n ae");
    EXPECT_EQ(word.syllables[2].GetAttribute("_stress_accent"), "3");
    EXPECT_EQ(word.syllables[3].GetAttribute("_stress_accent"), "0");

    // No subwords at all: no syllables, but the old ones are gone.
    auto& bare = AddWord("zzz");
    bare.syllables.resize(2);
    ASSERT_TRUE(Analyze());
    EXPECT_TRUE(bare.syllables.empty());
}

TEST_F(PronunciationFixture, MarksAreLeftAlone)
{
    text_.InsertWord(0, "!", true, false);
    auto& mark = *text_.GetWord(0);
    mark.syllables.resize(1);
    mark.syllables[0].AddPhoneme({"x1", "xx"});
    ASSERT_TRUE(Analyze());
    EXPECT_EQ(mark.syllables[0].phonemes[0].symbol, "x1");
    EXPECT_TRUE(mark.syllables[0].attributes.empty());
}

TEST(BuildSyllables, PronunciationTexts)
{
    struct Case
    {
        std::string pronunciation;
        bool built;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"hh,ah0|l,ow1", true, "hh ah0 | l ow1"},
        {" hh , ah0 ||l,,ow1|", true, "hh ah0 | l ow1"},
        // A leading "|" gives a first syllable without phonemes.
        {"|k,ae1,t", true, " | k ae1 t"},
        {"", true, ""},
        {",k", false, "old"},
        {"k, |ae1", false, "old"},
    };
    for (const Case& c : cases)
    {
        StructuredText text;
        text.InsertWord(0, "w", false, false);
        auto& word = *text.GetWord(0);
        word.syllables.resize(1);
        word.syllables[0].AddPhoneme({"old", "c"});
        EXPECT_EQ(BuildSyllables(c.pronunciation, word), c.built) << c.pronunciation;
        word.RemoveSyllable(0);
        if (c.built)
            EXPECT_EQ(PhonemesOf(word), c.expected) << c.pronunciation;
        else
            EXPECT_TRUE(word.syllables.empty()) << c.pronunciation;
        for (const auto& syllable : word.syllables)
            for (const auto& phoneme : syllable.phonemes)
                EXPECT_EQ(phoneme.kind, "xx");
    }
    EXPECT_EQ(ToString(0), "0");
    EXPECT_EQ(ToString(18446744073709551615ull), "18446744073709551615");
}

} // namespace
} // namespace hvsinger2
