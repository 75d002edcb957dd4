#pragma once
// Frames laid out one after another in a flat array the caller owns: frame i starts at i x width.

#include "engine/stages/IParameters.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class VectorParameterWrapper : public IParameters<T>
{
public:
    VectorParameterWrapper(T* data, uint64_t width) : data_(data), width_(width) {}

    const T* GetVector(uint64_t index) const override { return data_ + index * width_; }
    uint64_t GetVectorLength() const override { return width_; }
    T* GetVector(uint64_t index) override { return data_ + index * width_; }

private:
    T* data_;
    uint64_t width_;
};

} // namespace hvsinger2
