/*
 * Checks JSON text for size, encoding, nesting and number length, and only then hands it to JUCE's
 * parser. Both scans walk the bytes once without building anything, and both must agree on where a
 * string begins and ends, since brackets and digits inside one do not count.
 */
#include "services/web/BoundedJson.h"

namespace boundedjson
{
int nestingDepth(const char* text, std::size_t size)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (inString)
        {
            // Skips the escaped character, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // For [{"a":[]}] the depth goes 1, 2, 3, and deepest keeps the 3 while the closers
            // count back down.
            deepest = std::max(deepest, ++depth);
            if (deepest > maxDepth)
                return maxDepth + 1;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

bool hasOverlongNumber(const char* text, std::size_t size)
{
    bool inString = false;
    std::size_t run = 0;   // digits in the current run (an exponent's leading zeros not counted)
    std::size_t limit = 0; // of the current run; 0: none
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            // The characters before a run's first digit decide its limit. In 1.5e-0012 the 1 is an
            // integer part, the 5 a fraction without limit, and 0012 an exponent that counts as
            // two digits.
            const char before = i > 0 ? text[i - 1] : ' ';
            if (!(before >= '0' && before <= '9'))
            {
                const char twoBefore = i > 1 ? text[i - 2] : ' ';
                const bool exponent = before == 'e' || before == 'E' ||
                                      ((before == '+' || before == '-') && (twoBefore == 'e' || twoBefore == 'E'));
                // A fraction's digits are read as a double's, which cannot overflow.
                limit = exponent ? maxExponentDigits : before == '.' ? 0 : maxIntegerDigits;
                run = 0;
            }
            if (run > 0 || c != '0' || limit != maxExponentDigits)
                ++run;
            if (limit != 0 && run > limit)
                return true;
            continue;
        }
        if (c == '"')
            inString = true;
    }
    return false;
}

std::optional<juce::var> parse(const void* data, std::size_t size, std::size_t maxBytes)
{
    if (size > maxBytes)
        return std::nullopt;
    const auto* text = static_cast<const char*>(data);
    // The encoding is checked before fromUTF8 below, which expects valid UTF-8.
    if (size > 0 && !juce::CharPointer_UTF8::isValidString(text, static_cast<int>(size)))
        return std::nullopt;
    if (nestingDepth(text, size) > maxDepth || hasOverlongNumber(text, size))
        return std::nullopt;
    juce::var value;
    if (juce::JSON::parse(juce::String::fromUTF8(text, static_cast<int>(size)), value).failed())
        return std::nullopt;
    return value;
}
} // namespace boundedjson
