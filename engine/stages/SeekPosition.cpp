#include "engine/stages/SeekPosition.h"

#include <limits>
#include <stdexcept>

#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

uint64_t ComputeSeekPosition(uint64_t current, int64_t offset, int32_t origin)
{
    switch (origin)
    {
    case FROM_BEGIN:
        if (offset < 0)
            throw SynthesizerException("Cannot seek. Out of range.");
        return static_cast<uint64_t>(offset);
    case FROM_CURRENT:
    {
        // The sum is formed in 64 bits: positions past 2^31 frames or samples stay reachable.
        // The magnitude of a negative offset is taken without negating INT64_MIN.
        const uint64_t magnitude =
            offset < 0 ? static_cast<uint64_t>(-(offset + 1)) + 1 : static_cast<uint64_t>(offset);
        if (offset < 0 ? current < magnitude : current > std::numeric_limits<uint64_t>::max() - magnitude)
            throw SynthesizerException("Cannot seek. Out of range.");
        return offset < 0 ? current - magnitude : current + magnitude;
    }
    case FROM_END:
        throw SynthesizerException("Cannot seek from end. (Only FROM_BEGIN and FROM_CURRENT are allowed)");
    default:
        throw std::invalid_argument("Invalid direction of seek.");
    }
}

} // namespace hvsinger2
