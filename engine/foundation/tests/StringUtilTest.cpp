#include "engine/foundation/StringUtil.h"
#include "engine/foundation/CharRange.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace hvsinger2
{
namespace
{

std::string Trimmed(std::string text, bool unquote = false)
{
    unquote ? TrimAndUnquote(text) : Trim(text);
    return text;
}

TEST(StringUtil, TrimAndUnquote)
{
    EXPECT_EQ(Trimmed(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trimmed(" \t\r\n"), "");
    EXPECT_EQ(Trimmed(" 'x y' ", true), "x y");
    EXPECT_EQ(Trimmed("\"q\"", true), "q");
    EXPECT_EQ(Trimmed("'", true), "'");
    EXPECT_EQ(Trimmed("'x\"", true), "'x\"");
}

TEST(StringUtil, WhitespaceSearches)
{
    EXPECT_EQ(GetWhitespaceCharacters(), " \t\r\n");
    EXPECT_EQ(FindFirstNotWhitespace("  ab", 0), 2u);
    EXPECT_EQ(FindFirstNotWhitespace("ab  ", 2), std::string::npos);
    EXPECT_EQ(FindFirstWhitespace("ab\tc"), 2u);
    EXPECT_EQ(FindFirstWhitespace("abc"), std::string::npos);
    EXPECT_FALSE(IsWhitespaceCharacter('\0'));
}

TEST(StringUtil, WordTests)
{
    EXPECT_TRUE(IsIntegerString("-12"));
    EXPECT_TRUE(IsIntegerString("-"));
    EXPECT_FALSE(IsIntegerString(""));
    EXPECT_FALSE(IsIntegerString("1.0"));

    for (const char* word : {"1", "T", "t", "TRUE", "true", "On"})
        EXPECT_TRUE(IsTrueWord(word)) << word;
    for (const char* word : {"0", "y", "yes", ""})
        EXPECT_FALSE(IsTrueWord(word)) << word;
    for (const char* word : {"0", "F", "f", "False", "OFF"})
        EXPECT_TRUE(IsFalseWord(word)) << word;

    EXPECT_EQ(ParseOkNg("OK"), 1);
    EXPECT_EQ(ParseOkNg("t"), 1);
    EXPECT_EQ(ParseOkNg("Ng"), -1);
    EXPECT_EQ(ParseOkNg("FALSE"), -1);
    EXPECT_EQ(ParseOkNg("on"), 0);
    EXPECT_EQ(ParseOkNg(""), 0);
}

TEST(StringUtil, CaseAndIntegers)
{
    std::string text = "aZ\xe3\x81\x82-q";
    ToUpper(text);
    EXPECT_EQ(text, "AZ\xe3\x81\x82-Q");
    ToLower(text);
    EXPECT_EQ(text, "az\xe3\x81\x82-q");

    EXPECT_EQ(StringToInt("  42abc"), 42);
    EXPECT_EQ(StringToInt("-7"), -7);
    EXPECT_EQ(StringToInt("x1"), 0);
    EXPECT_EQ(StringToInt(""), 0);
}

TEST(StringUtil, AppendUtf8AtEveryLengthBoundary)
{
    const std::pair<uint32_t, std::string> cases[] = {
        {0x41, "A"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& [codePoint, bytes] : cases)
    {
        std::string text = "x";
        AppendUtf8(text, codePoint);
        EXPECT_EQ(text, "x" + bytes) << std::hex << codePoint;
        EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(codePoint))), bytes) << std::hex << codePoint;
    }
}

TEST(StringUtil, Utf8ToWide)
{
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(Utf8ToWide("a\xc3\xa9\xe3\x81\x82\xf0\x9f\x8e\xb5"), std::wstring(L"a\u00e9\u3042\U0001F3B5"));
    EXPECT_EQ(WideToUtf8(Utf8ToWide("\xe3\x81\x8b\xe3\x81\xa3")), "\xe3\x81\x8b\xe3\x81\xa3");
    for (const char* bad : {"\xff", "\xe3\x81", "\xc0\x80", "\xed\xa0\x80"})
    {
        try
        {
            Utf8ToWide(bad);
            ADD_FAILURE() << "accepted invalid UTF-8";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "Failed to convert char string to wide char string.");
        }
    }
}

TEST(CharRange, Utf8LeadBytes)
{
    const Utf8CharRange utf8;
    const std::pair<uint8_t, uint64_t> cases[] = {{0x41, 1}, {0x00, 1}, {0xC3, 2}, {0xE3, 3}, {0xF0, 4},
                                                  {0xF8, 5}, {0xFC, 6}, {0x80, 1}, {0xBF, 1}, {0xFE, 1}};
    for (const auto& [lead, size] : cases)
        EXPECT_EQ(utf8.GetCharSize(lead), size) << int(lead);
}

TEST(CharRange, RangeRegistration)
{
    MultibyteCharRange ranges;
    EXPECT_FALSE(ranges.AddRange(0, 1, 2));
    EXPECT_TRUE(ranges.AddRange(2, 0x90, 0x81));
    EXPECT_EQ(ranges.GetCharSize(0x85), 2u);
    EXPECT_FALSE(ranges.AddRange(3, 0x90, 0xA0));
    EXPECT_TRUE(ranges.AddRange(3, 0x91, 0xA0));
    EXPECT_EQ(ranges.GetCharSize(0xFF), 1u);
    ranges.Clear();
    EXPECT_EQ(ranges.GetCharSize(0x85), 1u);
}

} // namespace
} // namespace hvsinger2

namespace hvsinger2
{
namespace
{

TEST(StringUtil, BlanksAndPunctuationByCharacter)
{
    const struct
    {
        const char* text;
        size_t punctuationOrBlank;
        size_t blank;
    } cases[] = {
        {" ", 1, 1},      {"\t", 1, 1},     {"!", 1, 0},      {"'", 1, 0},      {"a", 0, 0},        {"9", 0, 0},
        {"\u3000", 3, 3}, {"\u00a0", 2, 2}, {"\uff0c", 3, 0}, {"\u3002", 3, 0}, {"\u201c", 3, 0},   {"\u2026", 3, 0},
        {"\uff01", 3, 0}, {"\u3042", 0, 0}, {"\uac00", 0, 0}, {"\u4f60", 0, 0}, {"\xe3\x80", 0, 0}, {"", 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(BlankOrPunctuationLength(c.text, 0), c.punctuationOrBlank) << c.text;
        EXPECT_EQ(BlankLength(c.text, 0), c.blank) << c.text;
    }
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \u3000\t "));
    EXPECT_FALSE(IsBlankText(" a "));
    EXPECT_FALSE(IsBlankText("\u3001"));
}

} // namespace
} // namespace hvsinger2
