#include "engine/foundation/FormattedInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace hvsinger2
{
namespace
{

template <typename T>
T StreamRead(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T value{};
    stream >> value;
    return value;
}

// The readers take short cuts for plain numbers; whatever the text, they must agree with stream
// extraction itself, overflow, signs, exponents and junk included.
TEST(FormattedInput, AgreesWithStreamExtraction)
{
    const char* const texts[] = {
        "0",
        "7",
        "  42",
        "\t\n12abc",
        "007",
        "4294967295",
        "4294967296",
        "2147483647",
        "2147483648",
        "999999999",
        "1000000000",
        "18446744073709551615",
        "18446744073709551616",
        "9999999999999999999",
        "-5",
        "+5",
        "- 5",
        "",
        "   ",
        "abc",
        "0x10",
        "1.5",
        "120.",
        ".5",
        "90.25e1",
        "1e400",
        "1E-400",
        "3.14159265358979323846264338327950288",
        "12,5",
        "\v\f8",
        "inf",
        "nan",
        "00000000000000000000001",
    };
    for (const char* text : texts)
    {
        EXPECT_EQ(FormattedInputToUInt64(text), StreamRead<uint64_t>(text)) << '"' << text << '"';
        EXPECT_EQ(FormattedInputToUInt32(text), StreamRead<uint32_t>(text)) << '"' << text << '"';
        EXPECT_EQ(FormattedInputToInt32(text), StreamRead<int32_t>(text)) << '"' << text << '"';
        const double real = StreamRead<double>(text);
        EXPECT_TRUE(FormattedInputToDouble(text) == real ||
                    (std::isnan(real) && std::isnan(FormattedInputToDouble(text))))
            << '"' << text << '"';
        EXPECT_EQ(FormattedInputToFloat(text), StreamRead<float>(text)) << '"' << text << '"';
    }
}

} // namespace
} // namespace hvsinger2
