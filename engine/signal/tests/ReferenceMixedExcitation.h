/*
 * Produces an excitation signal one sample at a time by adding filtered pulses and noise into a
 * ring buffer and taking out the oldest slot. The caller starts a frame with its pitch period and
 * band values, draws frameLength samples and then finishes the frame. Band values glide across the
 * frame, and for a voiced sample they decide, band by band, how pulse and noise are mixed and how
 * far the result is delayed. Ring, noise generator, pulse train and band values carry over from
 * frame to frame, so the output depends on the whole history.
 */
#pragma once
// The eleven-band mixed excitation as it was written before its sigmoids were kept per band, its
// filtering used wider vectors and held bands shared one noise filter: a tanh per band and voiced
// sample, every band's filter per voiced sample, scalar filter loops. Kept as the yardstick the
// faster generator must match: bit for bit until a voiced frame's band values hold, within rounding
// (1e-9 of the sample or of 1) from then on.

#include "engine/dsp/ExcitationFilters.h"
#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/signal/IExcitation.h"
#include "engine/signal/PulseTrain.h"
#include "engine/signal/SequenceRandomGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace hvsinger2::test
{

class ReferenceMixedExcitation
{
public:
    static constexpr uint64_t kBands = kMixedExcitationBands;
    static constexpr uint64_t kTaps = kMixedExcitationTaps;
    // Index of the middle tap. Unvoiced noise skips the filters and is placed this many samples
    // ahead, where a filter's middle tap would fall.
    static constexpr uint64_t kCentre = (kTaps - 1) / 2;

    // The ring has room for a delay of one longest pitch period plus a full filter, with at least
    // 1024 slots.
    ReferenceMixedExcitation(int randomAlgorithm, bool soft, double longestPitchPeriod = 2400.0)
        : ring_(std::max<uint64_t>(1024, static_cast<uint64_t>(std::ceil(longestPitchPeriod)) + kTaps), 0.0),
          soft_(soft)
    {
        if (randomAlgorithm == 0)
            noise_ = std::make_unique<GaussianRandomGenerator>();
        else
            noise_ = std::make_unique<SequenceRandomGenerator>();
    }

    void SetWeights(double pulseWeight, double voicedNoiseWeight, double unvoicedNoiseWeight)
    {
        pulseWeight_ = pulseWeight;
        voicedNoiseWeight_ = voicedNoiseWeight;
        unvoicedNoiseWeight_ = unvoicedNoiseWeight;
    }
    void SetBandThresholds(const std::vector<double>& thresholds)
    {
        // A shorter list replaces just the leading bands and the rest keep their values; entries
        // beyond kBands are ignored.
        std::copy_n(thresholds.begin(), std::min<size_t>(thresholds.size(), kBands), thresholds_.begin());
    }
    void SetBandSigmoidGains(const std::vector<double>& gains)
    {
        std::copy_n(gains.begin(), std::min<size_t>(gains.size(), kBands), sigmoidGains_.begin());
    }

    // Voiced samples need at least 2 x kBands values: first the band strengths, then the delays as
    // fractions of the pitch period. The count must not exceed that of the first frame, whose size
    // bandValues_ keeps. The first frame takes its values at once; later ones approach theirs in
    // equal steps, so 0.4 to 0.6 over 80 samples adds 0.0025 per sample. frameLength must not be
    // zero.
    void StartFrame(double pitchPeriod, const double* bandValues, uint64_t bandCount, uint64_t frameLength)
    {
        pulses_.StartFrame(pitchPeriod, frameLength);
        bandIncrements_.resize(bandCount);
        if (bandValues_.empty())
        {
            bandValues_.assign(bandValues, bandValues + bandCount);
            std::fill(bandIncrements_.begin(), bandIncrements_.end(), 0.0);
        }
        else
        {
            for (uint64_t k = 0; k < bandCount; ++k)
                bandIncrements_[k] = (bandValues[k] - bandValues_[k]) / static_cast<double>(frameLength);
        }
    }
    void FinishFrame(double pitchPeriod) { pulses_.FinishFrame(pitchPeriod); }

    double GetExcitation()
    {
        // Drawn for voiced and unvoiced samples alike, so the random sequence does not depend on
        // the voicing.
        const double noise = noise_->Next();
        if (!pulses_.IsVoiced())
        {
            ring_[(position_ + kCentre) % ring_.size()] += noise * unvoicedNoiseWeight_;
        }
        else
        {
            const double pulse = pulses_.Pulse();
            ExciteVoicedFrame(noise, pulse, bandValues_.data());
            pulses_.Advance();
        }
        const double out = ring_[position_];
        // The slot is reached again one turn later and must be empty by then, since new
        // contributions are added to it.
        ring_[position_] = 0.0;
        position_ = position_ + 1 == ring_.size() ? 0 : position_ + 1;
        for (size_t k = 0; k < bandValues_.size(); ++k)
            bandValues_[k] += bandIncrements_[k];
        return out;
    }

private:
    void AddToRing(uint64_t offset, double value, const double* taps, uint64_t count)
    {
        const uint64_t size = ring_.size();
        uint64_t start = (position_ + offset) % size;
        double* ring = ring_.data();
        // Splits the write at the end of the ring. With 1024 slots, start 1000 and 50 taps, 24 go
        // to the end and 26 continue from slot 0. The count must not exceed the ring size.
        const uint64_t first = std::min(count, size - start);
        for (uint64_t j = 0; j < first; ++j)
            ring[start + j] += value * taps[j];
        for (uint64_t j = first; j < count; ++j)
            ring[j - first] += value * taps[j];
    }

    void ExciteVoicedFrame(double noise, double pulse, const double* bandValues)
    {
        const auto& filters = GetMixedExcitationBandFilters();
        const double period = pulses_.GetPeriod();
        // The largest delay at which all taps still fit into one turn of the ring, so the tail
        // cannot land on the slot about to be output.
        const uint64_t longestDelay = ring_.size() - kTaps;
        for (uint64_t i = 0; i < kBands; ++i)
        {
            double d;
            if (soft_)
            {
                const double c = std::clamp(bandValues[i], 0.0, 1.0);
                // The same as 1 / (1 + exp(-gain x (c - threshold))). With gain 14, threshold 0.4
                // and c 0.5 it is 0.5 x tanh(0.7) + 0.5, about 0.80 pulse and 0.20 noise.
                const double w = 0.5 * std::tanh(0.5 * sigmoidGains_[i] * (c - thresholds_[i])) + 0.5;
                d = (1.0 - w) * noise * voicedNoiseWeight_ + w * pulse * pulseWeight_;
            }
            else
            {
                // A value exactly at the threshold counts as noise.
                d = bandValues[i] > thresholds_[i] ? pulse * pulseWeight_ : noise * voicedNoiseWeight_;
            }
            if (d == 0.0)
                continue;
            uint64_t delay = 0;
            if (i != 0)
            {
                // Adding 0.5 before the cast rounds to the nearest sample: -0.026 x 200 gives 5.7
                // and so a delay of 5. The sign is dropped. Comparing before casting sends huge
                // values and NaN to the longest delay, as converting them to an integer would be
                // undefined. Band 0 is not delayed.
                const double shift = std::fabs(bandValues[kBands + i] * period) + 0.5;
                delay = shift < static_cast<double>(longestDelay) ? static_cast<uint64_t>(shift) : longestDelay;
            }
            AddToRing(delay, d, filters[i].data(), kTaps);
        }
    }

    std::vector<double> ring_;
    uint64_t position_ = 0;
    double pulseWeight_ = 1.0;
    double voicedNoiseWeight_ = 1.0;
    double unvoicedNoiseWeight_ = 1.0;
    bool soft_;
    std::array<double, 11> thresholds_ = {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.9, 0.9, 0.9, 0.9, 0.9};
    std::array<double, 11> sigmoidGains_ = {14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0};
    PulseTrain pulses_;
    // Empty until the first StartFrame, which is how that call recognises the first frame.
    std::vector<double> bandValues_;
    std::vector<double> bandIncrements_;
    std::unique_ptr<IRandomGenerator> noise_;
};

} // namespace hvsinger2::test
