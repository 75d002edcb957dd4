/*
 * Passes on a run of columns from each upper row: Set picks the range and Read copies it.
 */
#include "engine/synthesis/stages/ParameterSlicer.h"

#include "engine/synthesis/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

template <typename T>
ParameterSlicer<T>::ParameterSlicer(IRandomAccessParameter<T>* upper, uint64_t upperWidth)
    : PassThroughParameter<T>(upper), buffer_(1, upperWidth)
{
}

template <typename T>
void ParameterSlicer<T>::Set(uint64_t begin, uint64_t length)
{
    const uint64_t width = buffer_.GetVectorLength();
    // Tested in two parts so that begin + length cannot wrap around: with width 10, begin 8 leaves
    // room for 2.
    if (begin > width || length > width - begin)
        throw SynthesizerException("ParameterSlicer::Set() Vector length is smaller than begin index + length.");
    begin_ = begin;
    length_ = length;
}

template <typename T>
uint64_t ParameterSlicer<T>::Read(uint64_t count, IParameters<T>& out)
{
    if (out.GetVectorLength() < length_)
        throw SynthesizerException("ParameterSlicer::Read() Vector length is smaller than begin index + length.");
    uint64_t i = 0;
    for (; i < count; ++i)
    {
        // One row per pass, so the buffer needs a single row; when the upper stage ends, the rows
        // copied so far are the result.
        if (this->upper_->Read(1, buffer_) == 0)
            break;
        const T* frame = buffer_.GetVector(0);
        std::copy(frame + begin_, frame + begin_ + length_, out.GetVector(i));
    }
    return i;
}

template class ParameterSlicer<double>;

} // namespace hvsinger2
