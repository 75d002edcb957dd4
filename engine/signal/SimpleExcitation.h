#pragma once
// Pulses in voiced frames, Gaussian noise in unvoiced ones; the band values are not used.

#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/signal/IExcitation.h"
#include "engine/signal/PulseTrain.h"

namespace hvsinger2
{

class SimpleExcitation : public IExcitation
{
public:
    SimpleExcitation() = default;

    void SetWeights(double, double, double) override {}
    void SetBandThresholds(const std::vector<double>&) override {}
    void SetBandSigmoidGains(const std::vector<double>&) override {}
    void StartFrame(double pitchPeriod, const double*, uint64_t, uint64_t frameLength) override
    {
        pulses_.StartFrame(pitchPeriod, frameLength);
    }
    void FinishFrame(double pitchPeriod) override { pulses_.FinishFrame(pitchPeriod); }
    double GetExcitation() override;
    void Reset() override;
    std::unique_ptr<IExcitation> Clone() const override { return std::make_unique<SimpleExcitation>(*this); }
    uint64_t GetStateBytes() const override { return sizeof(*this); }

private:
    PulseTrain pulses_;
    GaussianRandomGenerator noise_;
};

} // namespace hvsinger2
