#pragma once
// Multiplies each column by its scale, then keeps it within the column's limits. Only columns below
// the length of the scale list are touched: limits take effect once a scale other than 1.0 is set.
// The scales are what the global parameters change; unset values pass unchanged.

#include "engine/stages/IParameterChanger.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/PassThroughParameter.h"
#include "engine/stages/SparseValueList.h"

#include <cstdint>

namespace hvsinger2
{

class ParameterScaleConverter : public PassThroughParameter<double>, public IParameterChanger<double>
{
public:
    explicit ParameterScaleConverter(IRandomAccessParameter<double>* source) : PassThroughParameter<double>(source) {}

    void SetChange(uint64_t index, double value) override { scales_.Set(index, value); }
    double GetChange(uint64_t index) const override { return scales_.Get(index); }
    // kUnsetValue: no limit.
    void SetLowerLimit(uint64_t index, double value) { SetLimitValue(lowerLimits_, index, value); }
    void SetUpperLimit(uint64_t index, double value) { SetLimitValue(upperLimits_, index, value); }

    // SynthesizerException when the frames are narrower than the scale list.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    uint64_t GetScaleCount() const { return scales_.GetSize(); }

private:
    SparseValueList scales_{1.0};
    SparseValueList lowerLimits_{kUnsetValue};
    SparseValueList upperLimits_{kUnsetValue};
};

} // namespace hvsinger2
