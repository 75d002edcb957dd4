#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringTokenizer.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using Strings = std::vector<std::string>;

TEST(StringTokenizer, SplitsWithAndWithoutMerging)
{
    struct Case
    {
        std::string text;
        std::string delimiters;
        bool merge;
        Strings tokens;
        Strings separators;
    };
    const Case cases[] = {
        {",a,,b", ",", false, {"", "a", "", "b"}, {",", ",", ",", ""}},
        {",a,,b", ",", true, {"", "a", "b"}, {",", ",,", ""}},
        {"a,b,c", ",", false, {"a", "b", "c"}, {",", ",", ""}},
        {"a,", ",", false, {"a"}, {","}},
        {"a,,", ",", false, {"a", ""}, {",", ","}},
        {"  x  y ", " ", true, {"", "x", "y"}, {"  ", "  ", " "}},
        {"abc", "", false, {"abc"}, {""}},
        {"", ",", false, {}, {}},
        {"a;b,c", ",;", false, {"a", "b", "c"}, {";", ",", ""}},
    };
    for (const Case& c : cases)
    {
        StringTokenizer tokenizer(c.text, c.delimiters, c.merge);
        EXPECT_EQ(tokenizer.GetTokens(), c.tokens) << c.text << " merge=" << c.merge;
        EXPECT_EQ(tokenizer.GetDelimiters(), c.separators) << c.text << " merge=" << c.merge;
    }
}

TEST(StringTokenizer, OutOfRangeAndCallerList)
{
    Strings target{"stale"};
    {
        StringTokenizer tokenizer("a|b|c", "|", false, &target);
        EXPECT_EQ(tokenizer.GetSize(), 3u);
        EXPECT_EQ(tokenizer.GetToken(2), "c");
        try
        {
            tokenizer.GetToken(3);
            FAIL();
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "invalid vector subscript");
        }
        EXPECT_THROW(tokenizer.GetDelimiter(3), std::out_of_range);
    }
    EXPECT_EQ(target, (Strings{"a", "b", "c"}));
}

TEST(StringTokenizer, HighBytesAreOrdinaryDelimiters)
{
    const std::string text = "a\xff"
                             "b";
    StringTokenizer tokenizer(text, "\xff", false);
    EXPECT_EQ(tokenizer.GetTokens(), (Strings{"a", "b"}));
}

TEST(StreamTokenizer, DefaultDelimitersAndEnd)
{
    ConverterFromStringToInputStream input("  ab\t");
    StreamTokenizer tokenizer(input);
    EXPECT_TRUE(tokenizer.Next());
    EXPECT_EQ(tokenizer.token, "ab");
    EXPECT_EQ(tokenizer.lastDelimiter, '\t');
    EXPECT_FALSE(tokenizer.Next());
    EXPECT_TRUE(tokenizer.end);
}

TEST(StreamTokenizer, LastTokenWithoutDelimiterAndNoSkip)
{
    ConverterFromStringToInputStream input("x,,y");
    StreamTokenizer tokenizer(input);
    tokenizer.delimiters = ",";
    tokenizer.skipLeading = false;
    Strings tokens;
    while (tokenizer.Next())
        tokens.push_back(tokenizer.token);
    EXPECT_EQ(tokens, (Strings{"x", "", "y"}));
    EXPECT_TRUE(tokenizer.end);
}

TEST(StreamTokenizer, MaximumLengthStopsWithOneByteMore)
{
    ConverterFromStringToInputStream input("abcdef");
    StreamTokenizer tokenizer(input);
    tokenizer.maxLength = 3;
    EXPECT_FALSE(tokenizer.Next());
    EXPECT_EQ(tokenizer.token, "abcd");
}

} // namespace
} // namespace hvsinger2
