#pragma once
// Turns frames of D values plus a voicing flag back into D values, with unvoiced frames (flag below
// 0.5, or NaN) set to kUnsetValue.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/PassThroughParameter.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class SequenceInverseInterpolator : public PassThroughParameter<T>
{
public:
    SequenceInverseInterpolator(IRandomAccessParameter<T>* upper, uint64_t width);

    // Raises SynthesizerException when out's width is not D.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

private:
    GeneratedParameters<T> buffer_;
};

extern template class SequenceInverseInterpolator<double>;

} // namespace hvsinger2
