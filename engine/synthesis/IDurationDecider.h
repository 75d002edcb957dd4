#pragma once
// Turns the duration statistics of a run of consecutive states into whole frame counts.

#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace hvsinger2
{

class IDurationDecider : public IParameterOpener
{
public:
    // The total of a run whose length the caller leaves free.
    static constexpr uint64_t kFreeLength = std::numeric_limits<uint64_t>::max();

    // States first .. first + count - 1 (position = phoneme x N + state) fill `total` frames, or their
    // natural length for kFreeLength. False when a source cannot deliver.
    virtual bool DecideDuration(uint64_t first, uint64_t count, uint64_t total, std::vector<uint64_t>& out) = 0;
};

} // namespace hvsinger2
