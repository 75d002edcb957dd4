#pragma once
// The one reader of JSON that comes from the network: a size cap, at most 64 levels of nesting and
// numbers whose integer part and exponent fit its counters, all checked before JUCE's parser sees the
// text (deep nesting would overflow its stack; it gathers a number's integer digits in 64 bits and an
// exponent's in an int, without a check). Any thread.

#include <juce_core/juce_core.h>

#include <optional>

namespace boundedjson
{
constexpr std::size_t defaultMaxBytes = std::size_t{1} << 20;
constexpr int maxDepth = 64;
// Any 18-digit integer fits in 64 bits; any 8-digit exponent in an int, with room for the parser's own
// correction of it.
constexpr std::size_t maxIntegerDigits = 18;
constexpr std::size_t maxExponentDigits = 8;

// The deepest nesting of arrays and objects in `text`, brackets inside strings not counted; stops
// counting (and returns maxDepth + 1) as soon as it passes maxDepth.
int nestingDepth(const char* text, std::size_t size);

// Whether a number outside the strings has more than maxIntegerDigits digits before its point or
// exponent, or an exponent of more than maxExponentDigits digits after its leading zeros.
bool hasOverlongNumber(const char* text, std::size_t size);

// Nothing when the bytes are over `maxBytes`, not UTF-8, nested too deep, hold an overlong number, or
// not JSON.
std::optional<juce::var> parse(const void* data, std::size_t size, std::size_t maxBytes = defaultMaxBytes);
inline std::optional<juce::var> parse(const juce::MemoryBlock& block, std::size_t maxBytes = defaultMaxBytes)
{
    return parse(block.getData(), block.getSize(), maxBytes);
}
} // namespace boundedjson
