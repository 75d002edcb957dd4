#include "engine/score/LabelNumbers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hvsinger2
{
namespace
{

template <typename T>
T Extracted(const std::string& text)
{
    std::istringstream stream(text);
    T value = 0;
    stream >> value;
    return value;
}

// The readers must agree with formatted stream extraction on every text, odd ones included.
const char* const kTexts[] = {
    "",
    "xx",
    "x",
    "0",
    "12",
    "  42abc",
    "\t-7",
    "+5",
    "-",
    "+",
    "1.5",
    ".5",
    "5.",
    ".",
    "-.5e1",
    "1e3",
    "1E-2x",
    "1e",
    "1e+",
    "e5",
    "1.2.3",
    "1e5.5",
    "0x1A",
    "007",
    "-0",
    "99999999999999999999999",
    "1e400",
    "-1e400",
    "1e-400",
    "2.5",
    "-3",
    "12",
    "4294967295",
    "4294967296",
    "-1",
    "18446744073709551615",
    "18446744073709551616",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    " \n\v\f\r 9",
    "3 4",
    "1,5",
    "p0",
    "m19",
};

TEST(LabelNumbers, AgreeWithStreamExtraction)
{
    for (const char* text : kTexts)
    {
        EXPECT_EQ(StringToDouble(text), Extracted<double>(text)) << '"' << text << '"';
        EXPECT_EQ(StringToUInt64(text), Extracted<uint64_t>(text)) << '"' << text << '"';
        EXPECT_EQ(StringToUInt32(text), Extracted<uint32_t>(text)) << '"' << text << '"';
        EXPECT_EQ(StringToInt32(text), Extracted<int32_t>(text)) << '"' << text << '"';
    }
}

TEST(LabelNumbers, ReadOnlyTheGivenView)
{
    const std::string text = "123456";
    EXPECT_EQ(StringToUInt64(std::string_view(text).substr(0, 3)), 123u);
    EXPECT_EQ(StringToDouble(std::string_view(text).substr(1, 2)), 23.0);
}

} // namespace
} // namespace hvsinger2
