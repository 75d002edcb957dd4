#include "engine/foundation/FormattedInput.h"

#include <charconv>
#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

namespace hvsinger2
{

namespace
{

template <typename T>
T Extract(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T value{};
    stream >> value;
    return value;
}

// White space as the classic locale has it.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipDigits(const std::string& text, size_t position)
{
    while (position < text.size() && IsDigit(text[position]))
        ++position;
    return position;
}

// The digits a number starts with, after the leading white space: [first, end), empty when the
// text goes on with anything else (a sign, a point, a letter or nothing).
struct LeadingDigits
{
    size_t first;
    size_t end;
};

LeadingDigits ScanLeadingDigits(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && IsSpace(text[first]))
        ++first;
    return {first, SkipDigits(text, first)};
}

// Building a stream costs far more than the number: the common shapes (digits, for real numbers with
// one point and more digits) are read directly, with the stream's results; everything else (signs,
// exponents, numbers that might overflow, no number at all) goes through the stream.
template <typename T>
T ExtractInteger(const std::string& text)
{
    const auto [first, end] = ScanLeadingDigits(text);
    const size_t digits = end - first;
    if (digits == 0 || digits > static_cast<size_t>(std::numeric_limits<T>::digits10))
        return Extract<T>(text);
    T value = 0;
    for (size_t i = first; i < end; ++i)
        value = static_cast<T>(value * 10 + static_cast<T>(text[i] - '0'));
    return value;
}

template <typename T>
T ExtractReal(const std::string& text)
{
    const auto [first, digitsEnd] = ScanLeadingDigits(text);
    if (digitsEnd == first)
        return Extract<T>(text);
    size_t position = digitsEnd;
    if (position < text.size() && text[position] == '.')
        position = SkipDigits(text, position + 1);
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E'))
        return Extract<T>(text);
    // Correctly rounded, as the stream's own conversion is.
    T value{};
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + position, value);
    if (error != std::errc() || end != text.data() + position)
        return Extract<T>(text);
    return value;
}

} // namespace

double FormattedInputToDouble(const std::string& text)
{
    return ExtractReal<double>(text);
}

float FormattedInputToFloat(const std::string& text)
{
    return ExtractReal<float>(text);
}

uint64_t FormattedInputToUInt64(const std::string& text)
{
    return ExtractInteger<uint64_t>(text);
}

uint32_t FormattedInputToUInt32(const std::string& text)
{
    return ExtractInteger<uint32_t>(text);
}

int32_t FormattedInputToInt32(const std::string& text)
{
    return ExtractInteger<int32_t>(text);
}

} // namespace hvsinger2
