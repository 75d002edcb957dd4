#pragma once
// Takes a column range out of its upper stage's frames: upper columns begin .. begin + length - 1
// become the caller's columns 0 .. length - 1. Reads a few upper frames at a time through a buffer
// of the upper width, allocated once.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/PassThroughParameter.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class ParameterSlicer : public PassThroughParameter<T>
{
public:
    ParameterSlicer(IRandomAccessParameter<T>* upper, uint64_t upperWidth);

    // Raises SynthesizerException when the range does not fit the upper width.
    void Set(uint64_t begin, uint64_t length);
    uint64_t GetBegin() const { return begin_; }
    uint64_t GetLength() const { return length_; }

    // Raises SynthesizerException when out is narrower than the length.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

private:
    static constexpr uint64_t kChunk = 16;

    uint64_t begin_ = 0;
    uint64_t length_ = 0;
    GeneratedParameters<T> buffer_;
};

extern template class ParameterSlicer<double>;

} // namespace hvsinger2
