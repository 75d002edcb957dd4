#pragma once
// The face through which the synthesizer's frame-parameter setters write user curves: one curve
// per column, indexed by absolute frame, kNoOverrideValue where the user did not draw.

#include <cstdint>
#include <vector>

namespace hvsinger2
{

template <typename T>
class IParameterOverwriter
{
public:
    virtual ~IParameterOverwriter() = default;
    // True when SetParameter with the same arguments would change what is stored.
    virtual bool IsChanged(uint64_t column, const std::vector<T>* curve) const = 0;
    // A null curve empties the column's curve.
    virtual void SetParameter(uint64_t column, const std::vector<T>* curve) = 0;
    virtual void ClearParameters() = 0;
};

} // namespace hvsinger2
