/*
 * Adds the pulse and noise of each sample to an inherited ring, from the current position onward:
 * either unfiltered at one slot, or spread over all taps through a low-pass and a high-pass
 * filter. The ring has as many slots as the filters have taps, so each tap lands in a slot of its
 * own.
 */
#include "engine/signal/FastMixedExcitation.h"

#include "engine/dsp/ExcitationFilters.h"

#include <stdexcept>

namespace hvsinger2
{
namespace
{

constexpr uint64_t kCentre = (kFastMixedExcitationTaps - 1) / 2;
// The thresholds are single-precision values compared in double.
constexpr double kLowThreshold = static_cast<double>(0.4f);
constexpr double kHighThreshold = static_cast<double>(0.9f);

} // namespace

FastMixedExcitation::FastMixedExcitation(int randomAlgorithm) : MixedExcitation(randomAlgorithm, false)
{
    ring_.assign(kFastMixedExcitationTaps, 0.0);
}

void FastMixedExcitation::ExciteUnvoicedFrame(double noise)
{
    if (ring_.empty())
    {
        throw std::logic_error("Excitation buffer size is zero.");
    }
    // Unfiltered input enters at the filters' centre tap, so it lags exactly as much as filtered
    // input and the two line up.
    ring_[(position_ + kCentre) % ring_.size()] += noise;
}

void FastMixedExcitation::ExciteVoicedFrame(double noise, double pulse, const double* bandValues)
{
    if (ring_.empty())
    {
        throw std::logic_error("FastMixedExcitation::ExciteVoicedFrame() Excitation buffer size is zero.");
    }
    // Reading index 6 is why IsValidBandCount wants more than 6 values. Values 0.5 and 0.3 give
    // low true and high false: the pulse takes the low-pass, the noise the high-pass.
    const bool low = bandValues[0] > kLowThreshold;
    const bool high = bandValues[6] > kHighThreshold;
    const uint64_t centre = (position_ + kCentre) % ring_.size();
    // Both halves agree, so one signal fills the whole band and needs no filter.
    if (low == high)
    {
        ring_[centre] += low ? pulse : noise;
        return;
    }
    const auto& lowPass = GetFastMixedExcitationLowPass();
    const auto& highPass = GetFastMixedExcitationHighPass();
    // The voiced half takes the pulse, the other half the noise.
    const double lowSignal = low ? pulse : noise;
    const double highSignal = low ? noise : pulse;
    const uint64_t size = ring_.size();
    for (uint64_t j = 0; j < kFastMixedExcitationTaps; ++j)
    {
        const uint64_t k = (position_ + j) % size;
        if (lowSignal != 0.0)
        {
            ring_[k] += lowSignal * lowPass[j];
        }
        if (highSignal != 0.0)
        {
            ring_[k] += highSignal * highPass[j];
        }
    }
}

} // namespace hvsinger2
