#include "engine/stages/ParameterSlicer.h"

#include "engine/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

template <typename T>
ParameterSlicer<T>::ParameterSlicer(IRandomAccessParameter<T>* upper, uint64_t upperWidth)
    : PassThroughParameter<T>(upper), buffer_(kChunk, upperWidth)
{
}

template <typename T>
void ParameterSlicer<T>::Set(uint64_t begin, uint64_t length)
{
    const uint64_t width = buffer_.GetVectorLength();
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
    // A few frames a read: each read of a cache takes its locks once. Only a read that gives nothing
    // ends it, as a frame-by-frame read would end.
    uint64_t i = 0;
    while (i < count)
    {
        const uint64_t got = std::min(this->upper_->Read(std::min(count - i, kChunk), buffer_), kChunk);
        if (got == 0)
            break;
        for (uint64_t j = 0; j < got; ++j, ++i)
        {
            const T* frame = buffer_.GetVector(j);
            std::copy(frame + begin_, frame + begin_ + length_, out.GetVector(i));
        }
    }
    return i;
}

template class ParameterSlicer<double>;

} // namespace hvsinger2
