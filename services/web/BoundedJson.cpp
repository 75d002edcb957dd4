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
            deepest = std::max(deepest, ++depth);
            if (deepest > maxDepth)
                return maxDepth + 1;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

std::optional<juce::var> parse(const void* data, std::size_t size, std::size_t maxBytes)
{
    if (size > maxBytes)
        return std::nullopt;
    const auto* text = static_cast<const char*>(data);
    if (size > 0 && !juce::CharPointer_UTF8::isValidString(text, static_cast<int>(size)))
        return std::nullopt;
    if (nestingDepth(text, size) > maxDepth)
        return std::nullopt;
    juce::var value;
    if (juce::JSON::parse(juce::String::fromUTF8(text, static_cast<int>(size)), value).failed())
        return std::nullopt;
    return value;
}
} // namespace boundedjson
