/*
 * Shifts positions by the source position stored at construction: Seek and GetPosition subtract it
 * from what the source reports, while Read passes straight through. No position of its own is
 * kept, so moving the source directly moves the view too.
 */
#include "engine/hmm/InputRandomAccessStreamShifter.h"

#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

[[noreturn]] void ThrowOutOfRange()
{
    throw std::range_error("InputRandomAccessStreamShifter::Seek() Out of range.");
}

} // namespace

InputRandomAccessStreamShifter::InputRandomAccessStreamShifter(IInputRandomAccessStream& source)
    : source_(source), start_(source.Seek(0, 1))
{
}

uint64_t InputRandomAccessStreamShifter::Read(void* buffer, uint64_t count)
{
    return source_.Read(buffer, count);
}

int64_t InputRandomAccessStreamShifter::Seek(int32_t offset, int32_t origin)
{
    int64_t reached = 0;
    if (origin == 0)
    {
        // Summed in 64 bits, so the limit is tested before the cast narrows: start 100 and offset
        // 20 seek the source to 120.
        const int64_t target = start_ + offset;
        if (target > std::numeric_limits<int32_t>::max())
            ThrowOutOfRange();
        reached = source_.Seek(static_cast<int32_t>(target), 0);
    }
    else
    {
        reached = source_.Seek(offset, origin);
    }
    // Also from the beginning: a negative offset would otherwise report a position before 0.
    if (reached < start_)
        ThrowOutOfRange();
    return reached - start_;
}

int64_t InputRandomAccessStreamShifter::GetPosition()
{
    return source_.GetPosition() - start_;
}

} // namespace hvsinger2
