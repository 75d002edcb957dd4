#pragma once
// The one seek rule of every seekable synthesis stage: from the beginning or from the current
// position, never from the end (a stage does not know its length before it has been read).

#include <cstdint>

namespace hvsinger2
{

constexpr int32_t FROM_BEGIN = 0;
constexpr int32_t FROM_CURRENT = 1;
constexpr int32_t FROM_END = 2; // refused by every stage

// Raises SynthesizerException "Cannot seek. Out of range." for a position before 0 or past 2^64 - 1,
// SynthesizerException "Cannot seek from end. (Only FROM_BEGIN and FROM_CURRENT are allowed)" for
// origin 2 and std::invalid_argument "Invalid direction of seek." for any other origin. The offset
// is 64-bit so that sample positions of long songs stay reachable; stages pass their 32-bit offsets.
uint64_t ComputeSeekPosition(uint64_t current, int64_t offset, int32_t origin);

} // namespace hvsinger2
