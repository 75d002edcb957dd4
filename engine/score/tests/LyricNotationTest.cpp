#include "engine/score/LyricNotation.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

TEST(LyricNotation, ExtractBracketedPhonemes)
{
    struct Case
    {
        std::string lyric;
        bool ok;
        std::string rest;
        PhonemeGroups groups;
    };
    const Case cases[] = {
        {"a[k,a|N]b", true, "ab", {{"k", "a"}, {"N"}}},
        {"  [ k , a ]\t", true, "", {{"k", "a"}}},
        {"[,|]", true, "", {}},
        {"la[a", false, "la[a", {}},
        {"[a]x[i]", true, "x", {{"a"}, {"i"}}},
        {"[a]x[i", false, "x[i", {{"a"}}},
        {"[a||b,,c]", true, "", {{"a"}, {"b", "c"}}},
        {"plain", true, "plain", {}},
    };
    Utf8CharRange utf8;
    for (const auto& c : cases)
    {
        std::string lyric = c.lyric;
        PhonemeGroups groups = {{"stale"}};
        EXPECT_EQ(ExtractBracketedPhonemes(lyric, groups, &utf8), c.ok) << c.lyric;
        EXPECT_EQ(lyric, c.rest) << c.lyric;
        EXPECT_EQ(groups, c.groups) << c.lyric;
    }

    std::string lyric = "a[b]c";
    EXPECT_TRUE(RemoveBracketedPhonemes(lyric, nullptr));
    EXPECT_EQ(lyric, "ac");
}

// A multibyte character whose later bytes equal an ASCII character under a range that says so.
class TwoByteRange : public ICharRange
{
public:
    uint64_t GetCharSize(uint8_t lead) const override { return lead >= 0x80 ? 2 : 1; }
};

TEST(LyricNotation, ScanningStepsOverWholeCharacters)
{
    TwoByteRange range;
    // 0x81 '[' is one character: the '[' inside it opens no bracket, the '#' inside 0x82 '#' is no mark.
    std::string lyric = "\x81[x]";
    PhonemeGroups groups;
    EXPECT_TRUE(ExtractBracketedPhonemes(lyric, groups, &range));
    EXPECT_EQ(lyric, "\x81[x]");
    EXPECT_TRUE(groups.empty());

    std::string marked = "\x82#a#";
    EXPECT_EQ(RemoveLyricMarks(marked, &range), 0x10);
    EXPECT_EQ(marked, "\x82#a");
    std::string bytewise = "\x82#a";
    EXPECT_EQ(RemoveLyricMarks(bytewise, nullptr), 0x10);
    EXPECT_EQ(bytewise, "\x82"
                        "a");
}

TEST(LyricNotation, RemoveLyricMarks)
{
    Utf8CharRange utf8;
    struct Case
    {
        std::string lyric;
        std::string rest;
        uint8_t flags;
    };
    const Case cases[] = {
        {"ra#@", "ra", 0x14},  {"\xe3\x81\x82", "\xe3\x81\x82", 0},
        {"=_#$@^%", "", 0x7f}, {std::string("a\0b", 3), "ab", 0x80},
        {"##a", "a", 0x10},
    };
    for (const auto& c : cases)
    {
        std::string lyric = c.lyric;
        EXPECT_EQ(RemoveLyricMarks(lyric, &utf8), c.flags) << c.lyric;
        EXPECT_EQ(lyric, c.rest) << c.lyric;
    }
}

TEST(LyricNotation, RemoveMarkStrings)
{
    Utf8CharRange utf8;
    // Group 0 -> 0x80, group 2 -> 0x20; a two-character entry never matches one character.
    const ScoreMarkGroups groups = {{"\xe2\x86\x91"}, {}, {"*", "ab"}, {}, {}, {}, {}, {}, {"!"}};
    std::string lyric = "\xe3\x81\x8b\xe2\x86\x91*ab!";
    EXPECT_EQ(RemoveMarkStrings(lyric, &utf8, groups), 0xa0);
    // "!" sits in a ninth group, which takes no part.
    EXPECT_EQ(lyric, "\xe3\x81\x8b"
                     "ab!");
}

TEST(LyricNotation, MarkStringsAndHex)
{
    EXPECT_EQ(MakeLyricMarkString(0), "");
    EXPECT_EQ(MakeLyricMarkString(0x41), "=%");
    EXPECT_EQ(MakeLyricMarkString(0x14), "#@");
    EXPECT_EQ(MakeLyricMarkString(0x100), "");
    EXPECT_EQ(ToHexByte(0x10), "10");
    EXPECT_EQ(ToHexByte(0x1ff), "ff");
    EXPECT_EQ(ToHexByte(0x0f), "0f");
    uint8_t flags = 0x01;
    SetHighFlagBit(flags);
    EXPECT_EQ(flags, 0x81);
}

} // namespace
} // namespace hvsinger2
