#include "engine/lyric/FrenchWordSeparator.h"

#include "engine/english/StructuredText.h"
#include "engine/foundation/StringIdTree.h"
#include "engine/lyric/StringConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

class FrenchWordSeparatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* word : {"l", "homme", "dit", "il", "aujourd'hui", "hui", "été", "_OOV_"})
            ids_.Add(word);
        // No rule for D: only the first piece of a word is lowered by plain ASCII.
        ASSERT_TRUE(lower_.Load("A:a;H:h;I:i;L:l;U:u;É:é"));
    }

    // Ordinary words as text{tokens}, mark words as <text>.
    std::vector<std::string> Separate(const std::string& input, const std::vector<std::string>& multibyte = {"é"})
    {
        text_.InsertWord(0, input, false, false);
        FrenchWordSeparator(ids_, lower_, multibyte).Separate(text_);
        return Describe();
    }

    std::vector<std::string> Describe() const
    {
        std::vector<std::string> words;
        for (uint64_t i = 0; i < text_.GetWordCount(); ++i)
        {
            const StructuredText::Word& word = *text_.GetWord(i);
            if (word.isMark)
            {
                words.push_back("<" + word.text + ">");
                continue;
            }
            std::string tokens;
            for (const auto& token : word.subwords)
                tokens += (tokens.empty() ? "" : " ") + token.text;
            words.push_back(word.text + "{" + tokens + "}");
        }
        return words;
    }

    uint64_t Id(const std::string& word) const { return ids_.GetId(word); }

    StringIdTree ids_;
    StringConverter lower_;
    StructuredText text_;
};

TEST_F(FrenchWordSeparatorTest, SplitsPunctuationAndKeepsJoinedWordsWithTheirTokens)
{
    EXPECT_EQ(Separate("l'homme, dit-il"),
              (std::vector<std::string>{"l'homme{l ' homme}", "<, >", "dit-il{dit - il}"}));
    const StructuredText::Word& first = *text_.GetWord(0);
    EXPECT_EQ(first.wordId, Id("_OOV_"));
    ASSERT_EQ(first.subwords.size(), 3u);
    EXPECT_EQ(first.subwords[0].wordId, Id("l"));
    EXPECT_EQ(first.subwords[1].wordId, 0u);
    EXPECT_EQ(first.subwords[2].wordId, Id("homme"));
    EXPECT_EQ(text_.GetWord(2)->subwords[2].wordId, Id("il"));
}

TEST_F(FrenchWordSeparatorTest, WordsAndMarksOfEdgeCases)
{
    struct Case
    {
        std::string input;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"aujourd'hui", {"aujourd'hui{aujourd ' hui}"}},
        {"'hui", {"<'>", "hui{hui}"}},
        {"   ", {"<   >"}},
        {"(dit", {"<(>", "dit{dit}"}},
        // Joiners move off the end of the last piece only.
        {"dit... il", {"dit...{dit ...}", "< >", "il{il}"}},
        {"il dit...", {"il{il}", "< >", "dit{dit}", "<...>"}},
        {"hui/dit", {"hui{hui}", "</>", "dit{dit}"}},
        {"été", {"été{été}"}},
    };
    for (const Case& c : cases)
    {
        text_.dataManager.Clear();
        EXPECT_EQ(Separate(c.input), c.words) << c.input;
    }
}

TEST_F(FrenchWordSeparatorTest, AMultibyteLetterMissingFromTheListCutsTheWord)
{
    EXPECT_EQ(Separate("étés", {}), (std::vector<std::string>{"<é>", "t{t}", "<é>", "s{s}"}));
    EXPECT_EQ(text_.GetWord(1)->wordId, Id("_OOV_"));
}

TEST_F(FrenchWordSeparatorTest, OnlyTheFirstPieceIsFoundThroughItsLoweredFirstLetter)
{
    Separate("Dit Dit HUI");
    EXPECT_EQ(text_.GetWord(0)->wordId, Id("dit"));
    EXPECT_EQ(text_.GetWord(2)->wordId, Id("_OOV_"));
    EXPECT_EQ(text_.GetWord(4)->wordId, Id("hui"));
}

TEST_F(FrenchWordSeparatorTest, UnknownWordsWithoutAnOovEntryKeepIdZero)
{
    ids_.Clear();
    ids_.Add("il");
    Separate("zut il");
    EXPECT_EQ(text_.GetWord(0)->wordId, 0u);
    EXPECT_EQ(text_.GetWord(2)->wordId, Id("il"));
}

TEST_F(FrenchWordSeparatorTest, NewWordsCarryTheAttributesOfTheWordTheyReplace)
{
    text_.InsertWord(0, "dit, il", false, false);
    text_.GetWord(0)->SetAttribute("pronunciation", "d,i");
    text_.InsertWord(1, "?", true, false);
    text_.InsertWord(2, "il dit", false, true);
    FrenchWordSeparator(ids_, lower_, {}).Separate(text_);
    EXPECT_EQ(Describe(), (std::vector<std::string>{"dit{dit}", "<, >", "il{il}", "<?>", "il dit{}"}));
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(text_.GetWord(i)->GetAttribute("pronunciation"), "d,i") << i;
    EXPECT_EQ(text_.GetWord(4)->wordId, 0u);
}

} // namespace
} // namespace hvsinger2
