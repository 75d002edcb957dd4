#include "engine/english/EnglishWordSeparator.h"

#include "engine/foundation/StringIdTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

class EnglishWordSeparatorTest : public ::testing::Test
{
protected:
    EnglishWordSeparatorTest()
    {
        for (const char* word : {"_OOV_", "hello", "world", "'s", "a", "b", "quote", "rock", "roll", "well-known"})
            vocabulary_.Add(word);
    }

    // Each word as its text, marks in brackets, and "~" for a word that must not join the next.
    std::vector<std::string> Separate(const std::string& input, const std::string& boundaryMark = "")
    {
        text_.dataManager.Clear();
        text_.boundaryMark = boundaryMark;
        text_.InsertWord(0, input, false, false);
        EXPECT_TRUE(EnglishWordSeparator(&vocabulary_).Separate(text_));
        return Describe();
    }

    std::vector<std::string> Describe() const
    {
        std::vector<std::string> words;
        for (uint64_t i = 0; i < text_.GetWordCount(); ++i)
        {
            const auto& word = *text_.GetWord(i);
            std::string item = word.isMark ? "[" + word.text + "]" : word.text;
            if (word.GetAttribute("_connectable_to_next") == "off")
                item += "~";
            words.push_back(item);
        }
        return words;
    }

    uint64_t Id(const std::string& word) const { return vocabulary_.GetId(word); }

    StringIdTree vocabulary_;
    StructuredText text_;
};

using Words = std::vector<std::string>;

TEST_F(EnglishWordSeparatorTest, SplitsIntoWordsAndMarks)
{
    struct Case
    {
        std::string input;
        std::string boundaryMark;
        Words expected;
    };
    const std::vector<Case> cases = {
        {"Hello, world!", "", {"Hello", "[,]", "world", "[!]"}},
        {"John's", "", {"John", "'s"}},
        {"'quote'", "", {"[']", "quote", "[']"}},
        {"world...", "", {"world", "[...]"}},
        {"(a) b", "", {"[(]", "a", "[)]", "b"}},
        {"caf\xc3\xa9 a", "", {"caf", "[\xc3\xa9]", "a"}},
        // Bytes above 0x7f are neither letters nor lower-cased, also at the start of the text.
        {"\xc3\x89t\xc3\xa9 a", "", {"[\xc3\x89]", "t", "[\xc3\xa9]", "a"}},
        {"a+b", "", {"a", "[+]", "b"}},
        {"  \t ", "", {}},
        {"a/b", "/", {"a~", "b"}},
        {"a /", "/", {"a~"}},
        // The mark is removed after trimming: the blank before the comma stays.
        {"a / , b", "/", {"a", "[ ,]~", "b"}},
        {"a/b", "", {"a", "[/]", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Separate(c.input, c.boundaryMark), c.expected) << c.input;
}

TEST_F(EnglishWordSeparatorTest, WordIdsAndSubwords)
{
    ASSERT_EQ(Separate("Hello, World rock-n-roll John's"),
              (Words{"Hello", "[,]", "World", "rock-n-roll", "John", "'s"}));
    // The first token finds "hello" by its lower-cased first byte, later ones by lower-casing.
    EXPECT_EQ(text_.GetWord(0)->wordId, Id("hello"));
    EXPECT_EQ(text_.GetWord(1)->wordId, 0u);
    EXPECT_EQ(text_.GetWord(2)->wordId, Id("world"));
    EXPECT_EQ(text_.GetWord(3)->wordId, Id("_OOV_"));
    EXPECT_EQ(text_.GetWord(4)->wordId, Id("_OOV_"));
    EXPECT_EQ(text_.GetWord(5)->wordId, Id("'s"));

    const auto& hello = text_.GetWord(0)->subwords;
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].text, "Hello");
    EXPECT_EQ(hello[0].wordId, Id("hello"));
    EXPECT_TRUE(text_.GetWord(1)->subwords.empty());

    std::vector<std::pair<std::string, uint64_t>> subwords;
    for (const auto& subword : text_.GetWord(3)->subwords)
        subwords.emplace_back(subword.text, subword.wordId);
    EXPECT_EQ(subwords, (std::vector<std::pair<std::string, uint64_t>>{
                            {"rock", Id("rock")}, {"-", 0}, {"n", Id("_OOV_")}, {"-", 0}, {"roll", Id("roll")}}));
}

TEST_F(EnglishWordSeparatorTest, PiecesInheritTheAttributesOfTheSplitWord)
{
    text_.InsertWord(0, "hello world", false, false);
    text_.GetWord(0)->SetAttribute("pos", "given");
    text_.InsertWord(1, "!", true, false);
    text_.InsertWord(2, "b", false, false);
    text_.GetWord(0)->SetEndOfAcousticPhrase(true);
    ASSERT_TRUE(EnglishWordSeparator(&vocabulary_).Separate(text_));
    EXPECT_EQ(Describe(), (Words{"hello", "world", "[!]", "b"}));
    EXPECT_EQ(text_.GetWord(0)->GetAttribute("pos"), "given");
    EXPECT_EQ(text_.GetWord(1)->GetAttribute("pos"), "given");
    EXPECT_EQ(text_.GetWord(3)->GetAttribute("pos"), "");
    // The pieces take the split word's place in the phrases.
    EXPECT_TRUE(text_.GetWord(1)->IsEndOfAcousticPhrase());
    EXPECT_FALSE(text_.GetWord(0)->IsEndOfAcousticPhrase());
}

TEST_F(EnglishWordSeparatorTest, MarksAndUnsplittableWordsStayWhole)
{
    text_.InsertWord(0, "?!", true, false);
    text_.InsertWord(1, "Well-known", false, true);
    text_.InsertWord(2, "Hello", false, true);
    text_.InsertWord(3, "?!", false, true);
    ASSERT_TRUE(EnglishWordSeparator(&vocabulary_).Separate(text_));
    EXPECT_EQ(Describe(), (Words{"[?!]", "Well-known", "Hello", "[?!]"}));
    EXPECT_EQ(text_.GetWord(0)->wordId, 0u);
    // The first word finds its entry through its lower-cased first byte; later ones only by full
    // lower-casing.
    EXPECT_EQ(text_.GetWord(1)->wordId, Id("well-known"));
    EXPECT_EQ(text_.GetWord(2)->wordId, Id("hello"));
    EXPECT_EQ(text_.GetWord(3)->wordId, Id("_OOV_"));
    std::vector<std::string> subwords;
    for (const auto& subword : text_.GetWord(1)->subwords)
        subwords.push_back(subword.text);
    EXPECT_EQ(subwords, (std::vector<std::string>{"Well", "-", "known"}));
    EXPECT_EQ(text_.GetWord(1)->subwords[2].wordId, Id("_OOV_"));
}

} // namespace
} // namespace hvsinger2
