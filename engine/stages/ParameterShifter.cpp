/*
 * Lets the upper stage fill out, then shifts and limits those frames in place; with no shift set
 * it returns straight after that read, so limits alone change nothing.
 */
#include "engine/stages/ParameterShifter.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

template <typename T>
uint64_t ParameterShifter<T>::Read(uint64_t count, IParameters<T>& out)
{
    const uint64_t got = this->upper_->Read(count, out);
    if (shifts_.IsEmpty())
        return got;
    const uint64_t columns = shifts_.GetSize();
    if (out.GetVectorLength() < columns)
        throw SynthesizerException("ParameterShifter::Read() Given index is out of range.");
    for (uint64_t i = 0; i < got; ++i)
    {
        T* frame = out.GetVector(i);
        for (uint64_t j = 0; j < columns; ++j)
        {
            if (frame[j] == kUnsetValue)
                continue;
            T x = frame[j] + shifts_.Get(j);
            const double lower = lowerLimits_.Get(j);
            if (lower != kUnsetValue && x < lower)
                x = lower;
            // The upper limit is applied last, so it wins where the two cross: with lower 5 and
            // upper 3, a shifted value of 4 becomes 5 and then 3.
            const double upper = upperLimits_.Get(j);
            if (upper != kUnsetValue && x > upper)
                x = upper;
            frame[j] = x;
        }
    }
    return got;
}

template class ParameterShifter<double>;

} // namespace hvsinger2
