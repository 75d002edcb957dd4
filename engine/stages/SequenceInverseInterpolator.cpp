/*
 * Reads upper frames one by one through a buffer one column wider than the output, and uses the
 * last column to decide whether the values are copied or replaced.
 */
#include "engine/stages/SequenceInverseInterpolator.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

template <typename T>
SequenceInverseInterpolator<T>::SequenceInverseInterpolator(IRandomAccessParameter<T>* upper, uint64_t width)
    : PassThroughParameter<T>(upper), buffer_(1, width + 1)
{
}

template <typename T>
uint64_t SequenceInverseInterpolator<T>::Read(uint64_t count, IParameters<T>& out)
{
    const uint64_t width = buffer_.GetVectorLength() - 1;
    // Checked before the upper stage is read, so a wrong width consumes no frames.
    if (out.GetVectorLength() != width)
        throw SynthesizerException("SequenceInverterInterpolator::Read() Vector length is wrong.");
    uint64_t i = 0;
    for (; i < count; ++i)
    {
        if (this->upper_->Read(1, buffer_) == 0)
            break;
        const T* frame = buffer_.GetVector(0);
        T* target = out.GetVector(i);
        // With width 2, {4, 7, 0.5} gives {4, 7}, while {4, 7, 0.4} gives two unset values.
        if (frame[width] >= 0.5)
            std::copy(frame, frame + width, target);
        else
            std::fill(target, target + width, static_cast<T>(kUnsetValue));
    }
    return i;
}

template class SequenceInverseInterpolator<double>;

} // namespace hvsinger2
