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

// Building a stream costs far more than the number: the common shapes (digits, for real numbers with
// one point and more digits) are read directly, with the stream's results; everything else (signs,
// exponents, numbers that might overflow, no number at all) goes through the stream.
template <typename T>
T ExtractInteger(const std::string& text)
{
    size_t position = 0;
    while (position < text.size() && IsSpace(text[position]))
        ++position;
    const size_t first = position;
    while (position < text.size() && IsDigit(text[position]))
        ++position;
    const size_t digits = position - first;
    if (digits == 0 || digits > static_cast<size_t>(std::numeric_limits<T>::digits10))
        return Extract<T>(text);
    T value = 0;
    for (size_t i = first; i < position; ++i)
        value = static_cast<T>(value * 10 + static_cast<T>(text[i] - '0'));
    return value;
}

template <typename T>
T ExtractReal(const std::string& text)
{
    size_t position = 0;
    while (position < text.size() && IsSpace(text[position]))
        ++position;
    const size_t first = position;
    while (position < text.size() && IsDigit(text[position]))
        ++position;
    if (position == first)
        return Extract<T>(text);
    if (position < text.size() && text[position] == '.')
    {
        ++position;
        while (position < text.size() && IsDigit(text[position]))
            ++position;
    }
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
