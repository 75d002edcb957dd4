#pragma once
// A source of fixed state end frames for a run of state positions (phoneme x N + state): user
// timings, anchors from the label times, or the duration model's decisions.

#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace hvsinger2
{

class ITimingDecider : public IParameterOpener
{
public:
    // A state end that is not fixed (yet).
    static constexpr uint64_t kUnfixed = std::numeric_limits<uint64_t>::max();

    // Fills out with exactly `count` entries: the end frame of state position first + i, or kUnfixed
    // where this decider fixes nothing. False when a source cannot deliver.
    virtual bool DecideTiming(uint64_t first, uint64_t count, std::vector<uint64_t>& out) = 0;
};

} // namespace hvsinger2
