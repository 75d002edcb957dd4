#include "engine/score/LabelNumbers.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace hvsinger2
{
namespace
{

bool IsStreamSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipSpace(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsStreamSpace(text[i]))
        ++i;
    return i;
}

// Stream extraction accepts a sign for unsigned targets too and negates modulo 2^N; a magnitude
// past the target's range saturates.
template <typename T>
T ReadInteger(std::string_view text)
{
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t first = i;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i)
    {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (i == first)
        return 0;
    if constexpr (std::is_signed_v<T>)
    {
        const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max());
        if (negative)
            return overflow || magnitude > limit + 1 ? std::numeric_limits<T>::min()
                                                     : static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1);
        return overflow || magnitude > limit ? std::numeric_limits<T>::max() : static_cast<T>(magnitude);
    }
    else
    {
        if (overflow || magnitude > std::numeric_limits<T>::max())
            return std::numeric_limits<T>::max();
        const T value = static_cast<T>(magnitude);
        return negative ? static_cast<T>(-value) : value;
    }
}

} // namespace

double StringToDouble(std::string_view text)
{
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The characters the stream would collect: digits, one point before the exponent, and an
    // exponent (with its own sign) only after a digit.
    const size_t first = i;
    bool mantissa = false;
    bool point = false;
    bool exponent = false;
    int64_t integerDigits = 0;
    bool leadingZeros = true;
    int64_t exponentValue = 0;
    bool exponentNegative = false;
    while (i < text.size())
    {
        const char c = text[i];
        if (IsDecimalDigit(c))
        {
            mantissa = true;
            if (exponent)
            {
                if (exponentValue < 100000)
                    exponentValue = exponentValue * 10 + (c - '0');
            }
            else if (!point && !(leadingZeros && c == '0'))
            {
                leadingZeros = false;
                ++integerDigits;
            }
            ++i;
        }
        else if (c == '.' && !point && !exponent)
        {
            point = true;
            ++i;
        }
        else if ((c == 'e' || c == 'E') && !exponent && mantissa)
        {
            exponent = true;
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                exponentNegative = text[i++] == '-';
        }
        else
            break;
    }
    double value = 0.0;
    const char* begin = text.data() + first;
    const char* end = text.data() + i;
    const auto [ptr, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // What the stream collected must convert as a whole, or the extraction fails with 0.
    if (ptr != end || error == std::errc::invalid_argument || first == i)
        return 0.0;
    if (error == std::errc::result_out_of_range)
    {
        const int64_t magnitude = integerDigits + (exponentNegative ? -exponentValue : exponentValue);
        value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    }
    return negative ? -value : value;
}

uint64_t StringToUInt64(std::string_view text)
{
    return ReadInteger<uint64_t>(text);
}

uint32_t StringToUInt32(std::string_view text)
{
    return ReadInteger<uint32_t>(text);
}

int32_t StringToInt32(std::string_view text)
{
    return ReadInteger<int32_t>(text);
}

} // namespace hvsinger2
