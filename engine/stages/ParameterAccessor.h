#pragma once
// A window onto another container, so that an upper stage writes straight into part of the
// caller's frames: frame i is the base's frame (i + frame offset), from element offset on.
// Built on the stack for one call; owns nothing.

#include "engine/stages/IParameters.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class ParameterAccessor : public IParameters<T>
{
public:
    ParameterAccessor(IParameters<T>& base, uint64_t frameOffset, uint64_t elementOffset, uint64_t width)
        : base_(base), frameOffset_(frameOffset), elementOffset_(elementOffset), width_(width)
    {
    }

    const T* GetVector(uint64_t index) const override
    {
        return static_cast<const IParameters<T>&>(base_).GetVector(index + frameOffset_) + elementOffset_;
    }
    uint64_t GetVectorLength() const override { return width_; }
    T* GetVector(uint64_t index) override { return base_.GetVector(index + frameOffset_) + elementOffset_; }

private:
    IParameters<T>& base_;
    uint64_t frameOffset_;
    uint64_t elementOffset_;
    uint64_t width_;
};

} // namespace hvsinger2
