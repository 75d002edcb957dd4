#pragma once
// Adds a per-column constant to every value that is not the unset marker, then keeps it within the
// column's limits. The shifts are what the synthesizer's global parameters change.

#include "engine/stages/IParameterChanger.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/PassThroughParameter.h"
#include "engine/stages/SparseValueList.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class ParameterShifter : public PassThroughParameter<T>, public IParameterChanger<T>
{
public:
    explicit ParameterShifter(IRandomAccessParameter<T>* upper) : PassThroughParameter<T>(upper) {}

    void SetChange(uint64_t index, T value) override { shifts_.Set(index, value); }
    T GetChange(uint64_t index) const override { return shifts_.Get(index); }
    // kUnsetValue: no limit. Columns at or beyond the shift list are never limited.
    void SetLowerLimit(uint64_t index, double value) { SetLimitValue(lowerLimits_, index, value); }
    void SetUpperLimit(uint64_t index, double value) { SetLimitValue(upperLimits_, index, value); }

    // Raises SynthesizerException when out is narrower than the shift list.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

private:
    SparseValueList shifts_{0.0};
    SparseValueList lowerLimits_{kUnsetValue};
    SparseValueList upperLimits_{kUnsetValue};
};

extern template class ParameterShifter<double>;

} // namespace hvsinger2
