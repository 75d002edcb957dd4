#pragma once
// Scales negative values by one factor and positive values by another: maps user curves in [-1, 1]
// onto a voice's asymmetric range. The unset marker passes unchanged.

#include "engine/stages/PassThroughParameter.h"

#include <cstdint>

namespace hvsinger2
{

class ParameterNegativePositiveScaleChanger : public PassThroughParameter<double>
{
public:
    explicit ParameterNegativePositiveScaleChanger(IRandomAccessParameter<double>* source)
        : PassThroughParameter<double>(source)
    {
    }

    void SetScale(double negative, double positive)
    {
        negativeScale_ = negative;
        positiveScale_ = positive;
    }
    void Reset() { SetScale(1.0, 1.0); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    double GetNegativeScale() const { return negativeScale_; }
    double GetPositiveScale() const { return positiveScale_; }

private:
    double negativeScale_ = 1.0;
    double positiveScale_ = 1.0;
};

} // namespace hvsinger2
