#include "engine/english/EnglishTextAnalyzer.h"

#include "engine/english/tests/TextBuilder.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using test::AddMark;
using test::AddWord;
using test::PhonemesOf;

TEST(ChangeTheBeforeVowelTest, OnlyBeforeAVowelInTheSamePhrase)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> words; // spelling, pronunciation ("" for a mark)
        size_t endAt;                                           // acoustic phrase end after this word, or 99
        const char* expected;                                   // phonemes of word 0
    };
    const Case cases[] = {
        {{{"the", "dh,ah0"}, {"apple", "ae1|p,ah0,l"}, {".", ""}}, 99, "dh iy"},
        {{{"The", "dh,ah0"}, {"apple", "ae1|p,ah0,l"}, {".", ""}}, 99, "dh iy"},
        {{{"the", "dh,ah0"}, {"dog", "d,ao1,g"}, {".", ""}}, 99, "dh ah"},
        {{{"the", "dh,ah0"}, {"\"", ""}, {"apple", "ae1|p,ah0,l"}, {".", ""}}, 99, "dh iy"},
        {{{"the", "dh,ah0"}, {"apple", "ae1|p,ah0,l"}, {".", ""}}, 0, "dh ah"}, // "the" ends the phrase
        {{{"the", "dh,ah0"}, {"apple", "ae1|p,ah0,l"}, {".", ""}}, 1, "dh ah"}, // so does its target
        {{{"the", "dh,ah0"}, {",", ""}, {"apple", "ae1|p,ah0,l"}}, 1, "dh ah"}, // a mark ending the phrase
        {{{"the", "dh,ah0"}}, 99, "dh ah"},                                     // last word
        {{{"the", "dh"}, {"apple", "ae1|p,ah0,l"}, {".", ""}}, 99, "dh"},       // no vowel to change
    };
    for (const Case& c : cases)
    {
        StructuredText text;
        for (const auto& [spelling, pronunciation] : c.words)
        {
            if (*pronunciation == '\0')
                AddMark(text, spelling);
            else
                AddWord(text, spelling, pronunciation);
        }
        if (c.endAt < text.GetWordCount())
            text.GetWord(c.endAt)->SetEndOfAcousticPhrase(true);
        EXPECT_TRUE(EnglishTextAnalyzer::ChangeTheBeforeVowel(text));
        EXPECT_EQ(PhonemesOf(*text.GetWord(0)), c.expected) << c.words[0].first << " end " << c.endAt;
    }

    StructuredText given;
    AddWord(given, "the", "dh,ah0").SetAttribute("pronunciation", "");
    AddWord(given, "apple", "ae1|p,ah0,l");
    EnglishTextAnalyzer::ChangeTheBeforeVowel(given);
    EXPECT_EQ(PhonemesOf(*given.GetWord(0)), "dh ah");
}

TEST(MergePossessiveTest, JoinsTheSuffixToTheWordBefore)
{
    struct Case
    {
        const char* owner;
        const char* ownerPronunciation;
        const char* suffix;
        const char* text;
        const char* phonemes;
    };
    const Case cases[] = {
        {"cat", "k,ae1,t", "'s", "cat's", "k ae t z"},
        {"horse", "hh,ao1,r,s", "'s", "horse's", "hh ao r s | ih z"},
        {"buzz", "b,ah1,z", "'S", "buzz's", "b ah z | ih z"},
        {"cat", "", "'s", "cat", ""}, // nothing to join to
    };
    for (const Case& c : cases)
    {
        StructuredText text;
        AddWord(text, c.owner, c.ownerPronunciation);
        AddWord(text, c.suffix, "z");
        EXPECT_TRUE(EnglishTextAnalyzer::MergePossessive(text));
        EXPECT_EQ(text.GetWord(0)->text, c.text);
        EXPECT_EQ(PhonemesOf(*text.GetWord(0)), c.phonemes);
        const bool merged = std::string(c.text) != c.owner;
        EXPECT_EQ(text.GetWord(1)->text.empty(), merged) << c.owner;
        EXPECT_EQ(text.GetWord(1)->syllables.size(), 1u) << "kept until empty words are deleted";
    }

    // At the start, after a mark, with a given pronunciation or two phonemes: unchanged.
    StructuredText first;
    AddWord(first, "'s", "z");
    EnglishTextAnalyzer::MergePossessive(first);
    EXPECT_EQ(first.GetWord(0)->text, "'s");

    StructuredText afterMark;
    AddMark(afterMark, ",");
    AddWord(afterMark, "'s", "z");
    EnglishTextAnalyzer::MergePossessive(afterMark);
    EXPECT_EQ(afterMark.GetWord(1)->text, "'s");

    StructuredText given;
    AddWord(given, "cat", "k,ae1,t");
    AddWord(given, "'s", "z").SetAttribute("pronunciation", "z");
    EnglishTextAnalyzer::MergePossessive(given);
    EXPECT_EQ(given.GetWord(0)->text, "cat");

    StructuredText two;
    AddWord(two, "cat", "k,ae1,t");
    AddWord(two, "'s", "ih0,z");
    EnglishTextAnalyzer::MergePossessive(two);
    EXPECT_EQ(two.GetWord(0)->text, "cat");
}

TEST(SetPronunciationAttributesTest, WritesStressDigitsFromTheFlags)
{
    StructuredText text;
    AddWord(text, "hello", "hh,ah0|l,ow1");
    AddWord(text, "record", "r,eh2|k,er0,d");
    AddWord(text, "gap", "k,ae1||p");
    AddWord(text, "given", "g,ih1,v").SetAttribute("pronunciation", "g,ih1,v,ah0,n");
    AddWord(text, "hollow", "|");
    AddWord(text, "none");
    StructuredText::Word& bare = AddWord(text, "bare", "b,eh1,r");
    bare.syllables[0].attributes.clear();
    SetPronunciationAttributes(text);
    EXPECT_EQ(text.GetWord(0)->GetAttribute("pronunciation"), "hh,ah0|l,ow1");
    EXPECT_EQ(text.GetWord(1)->GetAttribute("pronunciation"), "r,eh2|k,er0,d");
    EXPECT_EQ(text.GetWord(2)->GetAttribute("pronunciation"), "k,ae1|p");
    EXPECT_EQ(text.GetWord(3)->GetAttribute("pronunciation"), "g,ih1,v,ah0,n");
    EXPECT_EQ(text.GetWord(4)->FindAttribute("pronunciation"), nullptr);
    EXPECT_EQ(text.GetWord(5)->FindAttribute("pronunciation"), nullptr);
    EXPECT_EQ(text.GetWord(6)->GetAttribute("pronunciation"), "b,eh0,r");
}

} // namespace
} // namespace hvsinger2
