#pragma once
// Moving an upper stage to an absolute frame. Offsets are 32-bit, so a frame beyond their reach
// counts as a landing elsewhere and the caller reports its own seek failure.

#include "engine/foundation/Stream.h"
#include "engine/stages/SeekPosition.h"

#include <cstdint>
#include <limits>

namespace hvsinger2
{

inline uint64_t PositionOf(IInputStreamRandomAccessor& stage)
{
    return static_cast<uint64_t>(stage.GetPosition());
}

// True when the stage now stands at `frame`.
inline bool SeekToFrame(IInputStreamRandomAccessor& stage, uint64_t frame)
{
    if (frame > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;
    return stage.Seek(static_cast<int32_t>(frame), FROM_BEGIN) == static_cast<int64_t>(frame);
}

} // namespace hvsinger2
