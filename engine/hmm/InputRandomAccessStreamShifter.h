#pragma once
// A read-only view of a seekable stream whose position 0 is where the source stood when the view
// was made, so that a reader sees a stream that starts at the text it is given.

#include "engine/foundation/Stream.h"

#include <cstdint>

namespace hvsinger2
{

class InputRandomAccessStreamShifter : public IInputRandomAccessStream
{
public:
    // The source must outlive the view; it does not move.
    explicit InputRandomAccessStreamShifter(IInputRandomAccessStream& source);

    // Reads straight from the source; the view ends where the source ends.
    uint64_t Read(void* buffer, uint64_t count) override;
    // Origins as the source's. A target before the view's start raises std::range_error
    // "InputRandomAccessStreamShifter::Seek() Out of range." (the source has moved by then), and so
    // does a target the source's 32-bit offsets cannot reach.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;

private:
    IInputRandomAccessStream& source_;
    int64_t start_;
};

} // namespace hvsinger2
