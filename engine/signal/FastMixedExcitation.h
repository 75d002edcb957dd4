#pragma once
// The cheap two-band mixed excitation: frequencies below fs/8 are voiced when band value 0 exceeds
// 0.4, those above when band value 6 exceeds 0.9; 31-tap low-pass and high-pass filters split the
// pulse and the noise accordingly. The output lags by 15 samples; the weights are not used.

#include "engine/signal/MixedExcitation.h"

namespace hvsinger2
{

class FastMixedExcitation : public MixedExcitation
{
public:
    explicit FastMixedExcitation(int randomAlgorithm);

    std::unique_ptr<IExcitation> Clone() const override { return std::make_unique<FastMixedExcitation>(*this); }
    uint64_t GetStateBytes() const override { return sizeof(*this) + HeapBytes(); }

protected:
    bool IsValidBandCount(uint64_t count) const override { return count > 6; }
    bool TakesVoicedSamplesTogether() const override { return false; }
    void ExciteVoicedFrame(double noise, double pulse, const double* bandValues) override;
    void ExciteUnvoicedFrame(double noise) override;
};

} // namespace hvsinger2
