#pragma once
// A read that never waits for frames to be made: it delivers the frames from the position on that
// are ready now and tells why it delivered none, so that a reader on the audio thread can tell
// frames still being made from the end of the stream.

#include "engine/stages/IParameters.h"

#include <cstdint>

namespace hvsinger2
{

enum class Availability
{
    // At least one frame was delivered.
    kDelivered,
    // Nothing is ready yet; the work toward it goes on in the background.
    kNotReady,
    // The stream ends at the position.
    kEnded,
};

template <typename T>
class IAvailableParameterReader
{
public:
    virtual ~IAvailableParameterReader() = default;
    // Up to `count` frames from the position, only those ready now; the position advances by the
    // number delivered.
    virtual uint64_t ReadAvailable(uint64_t count, IParameters<T>& out, Availability& availability) = 0;
};

} // namespace hvsinger2
