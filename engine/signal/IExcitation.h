#pragma once
// An excitation generator of the classic vocoder. Per frame the caller calls StartFrame with the
// frame's pitch period T in samples (0: unvoiced), its band values and its length N, then N times
// GetExcitation (or GetExcitations for some of them at once), then FinishFrame(T); Reset when the
// stage closes. Noise and pulses have unit mean power.

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class IExcitation
{
public:
    virtual ~IExcitation() = default;
    virtual void SetWeights(double pulseWeight, double voicedNoiseWeight, double unvoicedNoiseWeight) = 0;
    virtual void SetBandThresholds(const std::vector<double>& thresholds) = 0;
    virtual void SetBandSigmoidGains(const std::vector<double>& gains) = 0;
    virtual void StartFrame(double pitchPeriod, const double* bandValues, uint64_t bandCount, uint64_t frameLength) = 0;
    virtual void FinishFrame(double pitchPeriod) = 0;
    virtual double GetExcitation() = 0;
    // `count` samples of GetExcitation in a row, within one frame: a generator may work them out
    // together.
    virtual void GetExcitations(double* out, uint64_t count)
    {
        for (uint64_t n = 0; n < count; ++n)
        {
            out[n] = GetExcitation();
        }
    }
    virtual void Reset() = 0;
    // A generator in the same state (the same samples from here on); null for one that cannot be
    // copied.
    virtual std::unique_ptr<IExcitation> Clone() const { return nullptr; }
    // What a clone takes, object and heap.
    virtual uint64_t GetStateBytes() const { return 0; }
};

} // namespace hvsinger2
