#include "engine/lyric/PinyinTable.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace hvsinger2
