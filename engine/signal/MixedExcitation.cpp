#include "engine/signal/MixedExcitation.h"

#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/signal/SequenceRandomGenerator.h"
#include "engine/signal/dsp/ExcitationFilters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

constexpr uint64_t kBands = kMixedExcitationBands;
constexpr uint64_t kTaps = kMixedExcitationTaps;
constexpr uint64_t kCentre = (kTaps - 1) / 2;
constexpr uint64_t kMinimumRing = 1024;

std::unique_ptr<IRandomGenerator> MakeGenerator(int randomAlgorithm)
{
    switch (randomAlgorithm)
    {
    case 0:
        return std::make_unique<GaussianRandomGenerator>();
    case 1:
        return std::make_unique<SequenceRandomGenerator>();
    default:
        throw std::invalid_argument("Unknown random algorithm.");
    }
}

uint64_t RingSizeFor(double longestPitchPeriod)
{
    const double period = std::isfinite(longestPitchPeriod) ? std::clamp(longestPitchPeriod, 0.0, 1e6) : 0.0;
    return std::max(kMinimumRing, static_cast<uint64_t>(std::ceil(period)) + kTaps);
}

} // namespace

MixedExcitation::MixedExcitation(int randomAlgorithm, bool soft, double longestPitchPeriod)
    : ring_(RingSizeFor(longestPitchPeriod), 0.0), soft_(soft), noise_(MakeGenerator(randomAlgorithm))
{
    sigmoidArguments_.fill(std::numeric_limits<double>::quiet_NaN());
    // Every shape of frame the stage can hand over fits without reallocation.
    bandValues_.reserve(64);
    bandIncrements_.reserve(64);
}

void MixedExcitation::SetWeights(double pulseWeight, double voicedNoiseWeight, double unvoicedNoiseWeight)
{
    pulseWeight_ = pulseWeight;
    voicedNoiseWeight_ = voicedNoiseWeight;
    unvoicedNoiseWeight_ = unvoicedNoiseWeight;
}

void MixedExcitation::SetBandThresholds(const std::vector<double>& thresholds)
{
    std::copy_n(thresholds.begin(), std::min<size_t>(thresholds.size(), kBands), thresholds_.begin());
}

void MixedExcitation::SetBandSigmoidGains(const std::vector<double>& gains)
{
    std::copy_n(gains.begin(), std::min<size_t>(gains.size(), kBands), sigmoidGains_.begin());
}

void MixedExcitation::StartFrame(double pitchPeriod, const double* bandValues, uint64_t bandCount, uint64_t frameLength)
{
    if (frameLength == 0)
    {
        throw std::runtime_error("MixedExcitation::GetExcitation() Frame period iz zero.");
    }
    if (!IsValidBandCount(bandCount))
    {
        throw std::runtime_error("MixedExcitation::GetExcitation() Number of bands of given voice is wrong.");
    }
    pulses_.StartFrame(pitchPeriod, frameLength);
    if (!bandValues_.empty() && bandValues_.size() != bandCount)
    {
        bandValues_.clear();
    }
    bandIncrements_.resize(bandCount);
    if (bandValues_.empty())
    {
        bandValues_.assign(bandValues, bandValues + bandCount);
        std::fill(bandIncrements_.begin(), bandIncrements_.end(), 0.0);
    }
    else
    {
        for (uint64_t k = 0; k < bandCount; ++k)
        {
            bandIncrements_[k] = (bandValues[k] - bandValues_[k]) / static_cast<double>(frameLength);
        }
    }
}

double MixedExcitation::GetExcitation()
{
    if (bandValues_.empty())
    {
        throw std::runtime_error("MixedExcitation::GetExcitation() Not started.");
    }
    const double noise = noise_->Next();
    if (!pulses_.IsVoiced())
    {
        ExciteUnvoicedFrame(noise);
    }
    else
    {
        const double pulse = pulses_.Pulse();
        ExciteVoicedFrame(noise, pulse, bandValues_.data());
        pulses_.Advance();
    }
    const double out = ring_[position_];
    ring_[position_] = 0.0;
    position_ = position_ + 1 == ring_.size() ? 0 : position_ + 1;
    for (size_t k = 0; k < bandValues_.size(); ++k)
    {
        bandValues_[k] += bandIncrements_[k];
    }
    return out;
}

void MixedExcitation::AddToRing(uint64_t offset, double value, const double* taps, uint64_t count)
{
    const uint64_t size = ring_.size();
    // Offsets stay below the ring's size, so a subtraction does for the division almost always.
    uint64_t start = position_ + offset;
    if (start >= size)
    {
        start = start - size < size ? start - size : start % size;
    }
    double* ring = ring_.data();
    // Two straight runs instead of a modulo per tap.
    const uint64_t first = std::min(count, size - start);
    AddScaledTaps(ring + start, taps, value, first);
    if (first < count)
    {
        AddScaledTaps(ring, taps + first, value, count - first);
    }
}

void MixedExcitation::ExciteUnvoicedFrame(double noise)
{
    if (ring_.empty())
    {
        throw std::logic_error("Excitation buffer size is zero.");
    }
    const uint64_t centre = position_ + kCentre;
    ring_[centre < ring_.size() ? centre : centre % ring_.size()] += noise * unvoicedNoiseWeight_;
}

void MixedExcitation::ExciteVoicedFrame(double noise, double pulse, const double* bandValues)
{
    if (ring_.empty())
    {
        throw std::logic_error("Excitation buffer size is zero.");
    }
    const auto& filters = GetMixedExcitationBandFilters();
    const double period = pulses_.GetPeriod();
    // A delay past the ring would land on samples already delivered.
    const uint64_t longestDelay = ring_.size() - kTaps;
    for (uint64_t i = 0; i < kBands; ++i)
    {
        double d;
        if (soft_)
        {
            const double c = std::clamp(bandValues[i], 0.0, 1.0);
            // Band values often hold still for whole frames (or sit clamped): the sigmoid of an
            // unchanged argument is the one already computed.
            const double argument = 0.5 * sigmoidGains_[i] * (c - thresholds_[i]);
            if (argument != sigmoidArguments_[i])
            {
                sigmoidArguments_[i] = argument;
                sigmoidWeights_[i] = 0.5 * std::tanh(argument) + 0.5;
            }
            const double w = sigmoidWeights_[i];
            d = (1.0 - w) * noise * voicedNoiseWeight_ + w * pulse * pulseWeight_;
        }
        else
        {
            d = bandValues[i] > thresholds_[i] ? pulse * pulseWeight_ : noise * voicedNoiseWeight_;
        }
        if (d == 0.0)
        {
            continue;
        }
        uint64_t delay = 0;
        if (i != 0)
        {
            const double shift = std::fabs(bandValues[kBands + i] * period) + 0.5;
            delay = shift < static_cast<double>(longestDelay) ? static_cast<uint64_t>(shift) : longestDelay;
        }
        AddToRing(delay, d, filters[i].data(), kTaps);
    }
}

void MixedExcitation::Reset()
{
    std::fill(ring_.begin(), ring_.end(), 0.0);
    position_ = 0;
    pulses_.Reset();
    bandValues_.clear();
    bandIncrements_.clear();
    noise_->Reset();
}

} // namespace hvsinger2
