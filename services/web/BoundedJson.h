#pragma once
// The one reader of JSON that comes from the network: a size cap and at most 64 levels of nesting,
// both checked before JUCE's recursive parser sees the text (deep nesting would overflow its stack).
// Any thread.

#include <juce_core/juce_core.h>

#include <optional>

namespace boundedjson
{
constexpr std::size_t defaultMaxBytes = std::size_t{1} << 20;
constexpr int maxDepth = 64;

// The deepest nesting of arrays and objects in `text`, brackets inside strings not counted; stops
// counting (and returns maxDepth + 1) as soon as it passes maxDepth.
int nestingDepth(const char* text, std::size_t size);

// Nothing when the bytes are over `maxBytes`, not UTF-8, nested too deep or not JSON.
std::optional<juce::var> parse(const void* data, std::size_t size, std::size_t maxBytes = defaultMaxBytes);
inline std::optional<juce::var> parse(const juce::MemoryBlock& block, std::size_t maxBytes = defaultMaxBytes)
{
    return parse(block.getData(), block.getSize(), maxBytes);
}
} // namespace boundedjson
