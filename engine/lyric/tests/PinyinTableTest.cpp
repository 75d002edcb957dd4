#include "engine/lyric/PinyinTable.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

bool LoadTable(PinyinTable& table, const std::string& text)
{
    ConverterFromStringToInputStream input(text);
    return table.Load(input);
}

TEST(PinyinTableTest, LoadsLinesSkipsCommentsAndRefusesBadLines)
{
    struct Case
    {
        const char* text;
        bool loaded;
        size_t size;
    };
    const Case cases[] = {
        {"你 ni3\n好 hao3\n", true, 2},     {"# header\n\n\r\n你 ni3 # trailing\n   # indented comment\n", true, 1},
        {"你 ni3 extra fields\n", true, 1}, {"你 ni3\n好\n我 wo3\n", false, 1},
        {"你 ni3\n你 ni2\n", false, 1},     {"", true, 0},
    };
    for (const Case& c : cases)
    {
        PinyinTable table;
        EXPECT_EQ(LoadTable(table, c.text), c.loaded) << c.text;
        EXPECT_EQ(table.GetSize(), c.size) << c.text;
    }

    PinyinTable table;
    ASSERT_TRUE(LoadTable(table, "你 ni3 extra\n"));
    EXPECT_EQ(table.Find("你").GetValue(), "ni3");
    // Loading again replaces the content, the longest key included.
    ASSERT_TRUE(LoadTable(table, "a b\n"));
    EXPECT_FALSE(table.Find("你").Found());
    EXPECT_EQ(table.GetLongestKeyLength(), 1u);
}

TEST(PinyinTableTest, FindsTheLongestKeyThatStartsTheText)
{
    PinyinTable table;
    ASSERT_TRUE(LoadTable(table, "你 ni3\n你好 ni3hao3\n好 hao3\n"));
    EXPECT_EQ(table.GetLongestKeyLength(), 6u);

    struct Case
    {
        const char* text;
        const char* value;
        uint64_t length;
    };
    const Case cases[] = {
        {"你好吗", "ni3hao3", 6}, {"你们", "ni3", 3},
        {"好", "hao3", 3},        {"\xE4\xBD", "", 0}, // the first two bytes of 你
        {"ni3", "", 0},           {"", "", 0},
    };
    for (const Case& c : cases)
    {
        const PinyinTable::Result result = table.Find(c.text);
        EXPECT_EQ(result.Found(), c.length != 0) << c.text;
        EXPECT_EQ(result.GetValue(), c.value) << c.text;
        EXPECT_EQ(result.length, c.length) << c.text;
    }
    EXPECT_FALSE(PinyinTable().Find("你").Found());
}

// Thousands of keys sharing their beginnings, as a real table has: every key is found as itself and as
// the longest key a longer text starts with, and a key repeated late stops the load there.
TEST(PinyinTableTest, LargeTablesAnswerEveryKey)
{
    std::string text;
    std::vector<std::string> keys;
    for (int i = 0; i < 5000; ++i)
    {
        keys.push_back("k" + std::to_string(i));
        text += keys.back() + " v" + std::to_string(i) + (i % 7 == 0 ? " extra # note\r\n" : "\n");
    }
    PinyinTable table;
    ASSERT_TRUE(LoadTable(table, text));
    ASSERT_EQ(table.GetSize(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(table.Find(keys[i]).GetValue(), "v" + std::to_string(i)) << keys[i];
        // "k12" followed by "x" finds k12, not k1.
        const PinyinTable::Result longer = table.Find(keys[i] + "x");
        EXPECT_EQ(longer.length, keys[i].size()) << keys[i];
    }
    EXPECT_FALSE(table.Find("x1").Found());

    PinyinTable repeated;
    EXPECT_FALSE(LoadTable(repeated, text + "k17 again\nlast one\n"));
    EXPECT_EQ(repeated.GetSize(), keys.size());
    EXPECT_EQ(repeated.Find("k17").GetValue(), "v17");
    EXPECT_FALSE(repeated.Find("last").Found());
}

} // namespace
} // namespace hvsinger2
