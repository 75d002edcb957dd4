#include "engine/lyric/PhonemeTable.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

bool LoadText(PhonemeTable& table, const std::string& text)
{
    ConverterFromStringToInputStream input(text);
    return table.Load(input);
}

using Phonemes = std::vector<std::string>;

TEST(PhonemeTable, LongestPrefixPrefersTheLongerKey)
{
    PhonemeTable table;
    // "きゃ" and "き".
    ASSERT_TRUE(LoadText(table, "\xe3\x81\x8d k i\r\n\r\n\xe3\x81\x8d\xe3\x82\x83\tky  a\n\nn N\n"));
    EXPECT_EQ(table.GetSize(), 3u);

    const auto both = table.FindLongestPrefix("\xe3\x81\x8d\xe3\x82\x83\xe3\x81\x8d");
    ASSERT_NE(both.phonemes, nullptr);
    EXPECT_EQ(both.GetLength(), 6u);
    EXPECT_EQ(*both.phonemes, (Phonemes{"ky", "a"}));

    const auto first = table.FindLongestPrefix("\xe3\x81\x8dxyz");
    EXPECT_EQ(first.GetLength(), 3u);
    EXPECT_EQ(*first.phonemes, (Phonemes{"k", "i"}));

    for (const std::string text : {"xn", "", "\xe3\x81"})
    {
        const auto none = table.FindLongestPrefix(text);
        EXPECT_EQ(none.GetLength(), 0u) << text;
        EXPECT_EQ(none.key, nullptr);
        EXPECT_EQ(none.phonemes, nullptr);
    }
    EXPECT_EQ(table.Find("n").GetLength(), 1u);
    EXPECT_EQ(table.Find("nn").phonemes, nullptr);
}

TEST(PhonemeTable, MalformedLinesFailTheLoadAndKeepWhatCameBefore)
{
    struct Case
    {
        const char* text;
        bool ok;
        size_t size;
    };
    const Case cases[] = {
        {"a a\nkey\nb b\n", false, 1},
        {"a a\na i\n", false, 1},
        {"a a\n  \nb b\n", false, 1},
        {" x\n", true, 1},
        {"", true, 0},
    };
    for (const auto& c : cases)
    {
        PhonemeTable table;
        EXPECT_EQ(LoadText(table, c.text), c.ok) << c.text;
        EXPECT_EQ(table.GetSize(), c.size) << c.text;
    }
    PhonemeTable table;
    ASSERT_TRUE(LoadText(table, " x\n"));
    ASSERT_NE(table.Find("").phonemes, nullptr);
    EXPECT_EQ(*table.Find("").phonemes, (Phonemes{"x"}));
}

TEST(PhonemeTable, LoadingAgainReplacesTheContents)
{
    PhonemeTable table;
    ASSERT_TRUE(LoadText(table, "abcd x\n"));
    ASSERT_TRUE(LoadText(table, "a y\n"));
    EXPECT_EQ(table.Find("abcd").phonemes, nullptr);
    EXPECT_EQ(table.FindLongestPrefix("abcd").GetLength(), 1u);
}

} // namespace
} // namespace hvsinger2
