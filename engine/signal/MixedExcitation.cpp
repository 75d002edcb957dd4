#include "engine/signal/MixedExcitation.h"

#include "engine/dsp/ExcitationFilters.h"
#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/signal/SequenceRandomGenerator.h"

#include <algorithm>
#include <atomic>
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
// A frame whose band delays change more often than this goes band by band for its remaining
// samples: summing the combined filter again costs as much as one sample band by band.
constexpr int kMostCombinedRebuilds = 16;
// Steps a band's weight may take by products before a fresh exp bounds their rounding again (each
// step adds a unit or so in the last place).
constexpr int kLongestSigmoidChain = 64;
// From this many bands of one delay on, their sum goes through the sines of the band edges, whose
// cost does not grow with the bands (about that of four bands tap by tap).
constexpr uint64_t kFewestBandsThroughSines = 4;
constexpr uint64_t kBatch = kMixedExcitationBatch;
static_assert(kBands == 11 && kBatch == 16, "the header's arrays");

std::atomic<bool> referenceArithmetic{false};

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
    : ring_(RingSizeFor(longestPitchPeriod), 0.0), soft_(soft), combined_(ring_.size(), 0.0),
      noise_(MakeGenerator(randomAlgorithm)), preparedSums_(ring_.size() + kBandConvolutionSlack, 0.0)
{
    sigmoidArguments_.fill(std::numeric_limits<double>::quiet_NaN());
    ComputeClampedWeights();
    // Every shape of frame the stage can hand over fits without reallocation.
    bandValues_.reserve(64);
    bandIncrements_.reserve(64);
}

void MixedExcitation::UseReferenceArithmetic(bool on)
{
    referenceArithmetic.store(on, std::memory_order_relaxed);
}

void MixedExcitation::SetWeights(double pulseWeight, double voicedNoiseWeight, double unvoicedNoiseWeight)
{
    pulseWeight_ = pulseWeight;
    voicedNoiseWeight_ = voicedNoiseWeight;
    unvoicedNoiseWeight_ = unvoicedNoiseWeight;
    amountsReady_ = false;
}

void MixedExcitation::SetBandThresholds(const std::vector<double>& thresholds)
{
    std::copy_n(thresholds.begin(), std::min<size_t>(thresholds.size(), kBands), thresholds_.begin());
    amountsReady_ = false;
    ComputeClampedWeights();
}

void MixedExcitation::SetBandSigmoidGains(const std::vector<double>& gains)
{
    std::copy_n(gains.begin(), std::min<size_t>(gains.size(), kBands), sigmoidGains_.begin());
    amountsReady_ = false;
    ComputeClampedWeights();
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
    const auto aperiodicities = bandIncrements_.begin() + static_cast<std::ptrdiff_t>(std::min(bandCount, kBands));
    const auto unchanged = [](double d) { return d == 0.0; };
    bandWeightsHold_ = std::all_of(bandIncrements_.begin(), aperiodicities, unchanged);
    delayFractionsHold_ = std::all_of(aperiodicities, bandIncrements_.end(), unchanged);
    amountsReady_ = false;
    delaysReady_ = false;
    combinedRebuilds_ = 0;
    glideChain_ = -1;
}

double MixedExcitation::GetExcitation()
{
    if (bandValues_.empty())
    {
        throw std::runtime_error("MixedExcitation::GetExcitation() Not started.");
    }
    const double noise = NextNoise();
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
    const double out = TakeRingSample();
    AdvanceBandValues();
    return out;
}

double MixedExcitation::NextNoise()
{
    if (noiseNext_ == noiseBlock_.size())
    {
        noise_->Fill(noiseBlock_.data(), noiseBlock_.size());
        noiseNext_ = 0;
    }
    return noiseBlock_[noiseNext_++];
}

double MixedExcitation::TakeRingSample()
{
    const double out = ring_[position_];
    ring_[position_] = 0.0;
    position_ = position_ + 1 == ring_.size() ? 0 : position_ + 1;
    return out;
}

void MixedExcitation::AdvanceBandValues()
{
    ++bandStep_;
    for (size_t k = 0; k < bandValues_.size(); ++k)
    {
        bandValues_[k] += bandIncrements_[k];
    }
}

void MixedExcitation::GetExcitations(double* out, uint64_t count)
{
    uint64_t n = 0;
    while (n < count)
    {
        // A ring too short for the prepared samples' sums goes sample by sample.
        if (bandValues_.empty() || !pulses_.IsVoiced() || bandWeightsHold_ || !TakesVoicedSamplesTogether() ||
            ring_.size() < kMinimumRing || referenceArithmetic.load(std::memory_order_relaxed))
        {
            out[n++] = GetExcitation();
            continue;
        }
        n += ExciteGlidingSamples(out + n, std::min(count - n, kBatch));
    }
}

uint64_t MixedExcitation::ExciteGlidingSamples(double* out, uint64_t count)
{
    // Delays up to this keep the prepared samples' sums off the samples not yet delivered.
    const uint64_t together = ring_.size() - kTaps - kBatch;
    uint64_t prepared = 0;
    bool lastAlone = false;
    while (prepared < count)
    {
        const double noise = NextNoise();
        const double pulse = pulses_.Pulse();
        GlidingBandValues(noise, pulse, bandValues_.data(), preparedValues_[prepared].data());
        preparedDelays_[prepared] = delays_;
        pulses_.Advance();
        AdvanceBandValues();
        ++prepared;
        if (*std::max_element(delays_.begin(), delays_.end()) > together)
        {
            lastAlone = true;
            break;
        }
    }
    const uint64_t first = lastAlone ? prepared - 1 : prepared;
    AddPreparedSamples(first);
    for (uint64_t s = 0; s < first; ++s)
    {
        out[s] = TakeRingSample();
    }
    if (lastAlone)
    {
        AddGlidingBands(0, preparedValues_[first].data(), preparedDelays_[first].data());
        out[first] = TakeRingSample();
    }
    return prepared;
}

void MixedExcitation::AddPreparedSamples(uint64_t count)
{
    double* ring = ring_.data();
    const uint64_t size = ring_.size();
    // Each band's value per prepared sample, 0 where the sample takes the sines of the band edges.
    std::array<std::array<double, kBatch>, kBands> samples;
    uint64_t longest = 0;
    bool any = false;
    for (uint64_t s = 0; s < count; ++s)
    {
        const double* values = preparedValues_[s].data();
        const uint64_t* delays = preparedDelays_[s].data();
        uint64_t active = 0;
        bool oneDelay = true;
        uint64_t delay = 0;
        for (uint64_t i = 0; i < kBands; ++i)
        {
            if (values[i] != 0.0)
            {
                delay = active == 0 ? delays[i] : delay;
                oneDelay = oneDelay && delays[i] == delay;
                ++active;
            }
        }
        if (oneDelay && active >= kFewestBandsThroughSines)
        {
            const uint64_t start = RingIndex(s + delay);
            AddAllBandTaps(ring + start, std::min(kTaps, size - start), ring, values);
            for (uint64_t i = 0; i < kBands; ++i)
            {
                samples[i][s] = 0.0;
            }
            continue;
        }
        for (uint64_t i = 0; i < kBands; ++i)
        {
            samples[i][s] = values[i];
            if (values[i] != 0.0)
            {
                any = true;
                longest = std::max(longest, delays[i]);
            }
        }
    }
    if (!any)
    {
        return;
    }
    // The bands' filters summed from the ring's position on, then added once.
    const uint64_t span = count + longest + kTaps - 1;
    double* sums = preparedSums_.data();
    std::fill_n(sums, span + kBandConvolutionSlack, 0.0);
    for (uint64_t i = 0; i < kBands; ++i)
    {
        const double* values = samples[i].data();
        for (uint64_t s = 0; s < count;)
        {
            const uint64_t delay = preparedDelays_[s][i];
            uint64_t end = s + 1;
            while (end < count && preparedDelays_[end][i] == delay)
            {
                ++end;
            }
            if (std::any_of(values + s, values + end, [](double v) { return v != 0.0; }))
            {
                AddBandConvolution(sums + s + delay, i, values + s, end - s);
            }
            s = end;
        }
    }
    const uint64_t first = std::min(span, size - position_);
    for (uint64_t j = 0; j < first; ++j)
    {
        ring[position_ + j] += sums[j];
    }
    for (uint64_t j = first; j < span; ++j)
    {
        ring[j - first] += sums[j];
    }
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

double MixedExcitation::BandWeight(uint64_t band, double value)
{
    const double c = std::clamp(value, 0.0, 1.0);
    // Band values often hold still for whole frames (or sit clamped): the sigmoid of an unchanged
    // argument is the one already computed.
    const double argument = 0.5 * sigmoidGains_[band] * (c - thresholds_[band]);
    if (argument != sigmoidArguments_[band])
    {
        sigmoidArguments_[band] = argument;
        sigmoidWeights_[band] = 0.5 * std::tanh(argument) + 0.5;
    }
    return sigmoidWeights_[band];
}

void MixedExcitation::BandWeights(const double* bandValues, double* weights)
{
    if (referenceArithmetic.load(std::memory_order_relaxed))
    {
        ReferenceBandWeights(bandValues, weights);
        return;
    }
    // The chain follows the band values step by step; a sample taken out of turn (after unvoiced
    // ones, say) or a long chain starts it afresh.
    if (glideChain_ < 0 || glideStep_ != bandStep_ || glideChain_ >= kLongestSigmoidChain)
    {
        glideInRange_ = StartWeightGlide(bandValues);
    }
    if (!glideInRange_)
    {
        ReferenceBandWeights(bandValues, weights);
        ++glideChain_;
        ++glideStep_;
        return;
    }
    StepBandWeights(bandValues, glideExponentials_.data(), glideFactors_.data(), clampedLowWeights_.data(),
                    clampedHighWeights_.data(), weights);
    ++glideChain_;
    ++glideStep_;
}

bool MixedExcitation::StartWeightGlide(const double* bandValues)
{
    glideChain_ = 0;
    glideStep_ = bandStep_;
    // exp(-2 argument) = exp(-gain (value - threshold)) of the value unclamped: it is only read
    // while the value lies in [0, 1], where the argument is the clamped one's. Exponents far out
    // (large gains, values far beyond their clamp) could overflow within the chain.
    constexpr double kLargestExponent = 600.0;
    bool inRange = true;
    for (uint64_t i = 0; i < kBands; ++i)
    {
        const double exponent = -sigmoidGains_[i] * (bandValues[i] - thresholds_[i]);
        const double step = i < bandIncrements_.size() ? -sigmoidGains_[i] * bandIncrements_[i] : 0.0;
        const double last = exponent + step * static_cast<double>(kLongestSigmoidChain);
        inRange = inRange && std::fabs(exponent) < kLargestExponent && std::fabs(last) < kLargestExponent;
        glideExponentials_[i] = std::exp(exponent);
        glideFactors_[i] = std::exp(step);
    }
    return inRange;
}

void MixedExcitation::ComputeClampedWeights()
{
    for (uint64_t i = 0; i < kBands; ++i)
    {
        clampedLowWeights_[i] = 0.5 * std::tanh(0.5 * sigmoidGains_[i] * (0.0 - thresholds_[i])) + 0.5;
        clampedHighWeights_[i] = 0.5 * std::tanh(0.5 * sigmoidGains_[i] * (1.0 - thresholds_[i])) + 0.5;
    }
    glideChain_ = -1;
}

void MixedExcitation::ReferenceBandWeights(const double* bandValues, double* weights)
{
    for (uint64_t i = 0; i < kBands; ++i)
    {
        weights[i] = BandWeight(i, bandValues[i]);
    }
}

double MixedExcitation::ComputeDelays(const double* bandValues, double period, bool withSlack)
{
    // A delay past the ring would land on samples already delivered.
    const uint64_t longestDelay = ring_.size() - kTaps;
    // How far the period may move before a delay could change: each shift's distance to the next
    // rounding edge, less far more than the shift's own rounding error, over its fraction.
    double slack = std::numeric_limits<double>::infinity();
    delays_[0] = 0;
    for (uint64_t i = 1; i < kBands; ++i)
    {
        const double fraction = std::fabs(bandValues[kBands + i]);
        const double shift = std::fabs(bandValues[kBands + i] * period) + 0.5;
        double room;
        if (shift < static_cast<double>(longestDelay))
        {
            delays_[i] = static_cast<uint64_t>(shift);
            const double above = shift - std::floor(shift);
            room = std::min(above, 1.0 - above);
        }
        else
        {
            delays_[i] = longestDelay;
            room = shift - static_cast<double>(longestDelay);
        }
        if (withSlack && fraction != 0.0)
        {
            slack = std::min(slack, std::max(0.0, room - 1e-6) / fraction);
        }
    }
    return slack;
}

void MixedExcitation::ExciteVoicedFrame(double noise, double pulse, const double* bandValues)
{
    if (ring_.empty())
    {
        throw std::logic_error("Excitation buffer size is zero.");
    }
    const double period = pulses_.GetPeriod();
    if (bandWeightsHold_)
    {
        if (!amountsReady_)
        {
            for (uint64_t i = 0; i < kBands; ++i)
            {
                if (soft_)
                {
                    const double w = BandWeight(i, bandValues[i]);
                    noiseAmounts_[i] = (1.0 - w) * voicedNoiseWeight_;
                    pulseAmounts_[i] = w * pulseWeight_;
                }
                else
                {
                    const bool voiced = bandValues[i] > thresholds_[i];
                    noiseAmounts_[i] = voiced ? 0.0 : voicedNoiseWeight_;
                    pulseAmounts_[i] = voiced ? pulseWeight_ : 0.0;
                }
            }
            amountsReady_ = true;
            delaysReady_ = false;
        }
        // With the delay fractions holding too, the delays only change once the period has moved
        // by the slack.
        if (!delaysReady_ || !delayFractionsHold_ || !(std::fabs(period - delaysPeriod_) < delaysSlack_))
        {
            delaysSlack_ = ComputeDelays(bandValues, period, true);
            delaysPeriod_ = period;
            delaysReady_ = true;
        }
        if (ExciteThroughCombinedFilter(noise, pulse))
        {
            return;
        }
        bandWeightsHold_ = false;
    }
    std::array<double, kBands> byBand;
    GlidingBandValues(noise, pulse, bandValues, byBand.data());
    AddGlidingBands(0, byBand.data(), delays_.data());
}

void MixedExcitation::GlidingBandValues(double noise, double pulse, const double* bandValues, double* byBand)
{
    const double period = pulses_.GetPeriod();
    // The weights glide; with the delay fractions holding, the delays still only change once the
    // period has moved by the slack.
    if (!delayFractionsHold_)
    {
        ComputeDelays(bandValues, period, false);
    }
    else if (!delaysReady_ || !(std::fabs(period - delaysPeriod_) < delaysSlack_))
    {
        delaysSlack_ = ComputeDelays(bandValues, period, true);
        delaysPeriod_ = period;
        delaysReady_ = true;
    }
    if (soft_)
    {
        std::array<double, kBands> weights;
        BandWeights(bandValues, weights.data());
        MixBands(weights.data(), noise, voicedNoiseWeight_, pulse, pulseWeight_, byBand);
        return;
    }
    for (uint64_t i = 0; i < kBands; ++i)
    {
        byBand[i] = bandValues[i] > thresholds_[i] ? pulse * pulseWeight_ : noise * voicedNoiseWeight_;
    }
}

void MixedExcitation::AddGlidingBands(uint64_t offset, const double* byBand, const uint64_t* bandDelays)
{
    const auto& filters = GetMixedExcitationBandFilters();
    std::array<double, kBands> values;
    std::array<const double*, kBands> taps;
    std::array<uint64_t, kBands> delays;
    std::array<uint64_t, kBands> bands;
    // Whether the active bands share one delay.
    bool oneDelay = true;
    uint64_t active = 0;
    for (uint64_t i = 0; i < kBands; ++i)
    {
        if (byBand[i] != 0.0)
        {
            values[active] = byBand[i];
            taps[active] = filters[i].data();
            delays[active] = offset + bandDelays[i];
            bands[active] = i;
            oneDelay = oneDelay && delays[active] == delays[0];
            ++active;
        }
    }
    const bool reference = referenceArithmetic.load(std::memory_order_relaxed);
    if (!reference && oneDelay && active >= kFewestBandsThroughSines)
    {
        const uint64_t start = RingIndex(delays[0]);
        double* ring = ring_.data();
        AddAllBandTaps(ring + start, std::min(kTaps, ring_.size() - start), ring, byBand);
        return;
    }
    // Neighbouring bands of one delay in one pass over the ring, in band order.
    for (uint64_t first = 0; first < active;)
    {
        uint64_t last = first + 1;
        while (last < active && delays[last] == delays[first])
        {
            ++last;
        }
        if (last - first == 1)
        {
            AddToRing(delays[first], values[first], taps[first], kTaps);
        }
        else if (!reference && last - first >= kFewestBandsThroughSines)
        {
            std::array<double, kBands> group = {};
            for (uint64_t k = first; k < last; ++k)
            {
                const uint64_t band = bands[k];
                group[band] = byBand[band];
            }
            const uint64_t start = RingIndex(delays[first]);
            double* ring = ring_.data();
            AddAllBandTaps(ring + start, std::min(kTaps, ring_.size() - start), ring, group.data());
        }
        else
        {
            AddBandsToRing(delays[first], values.data() + first, taps.data() + first, last - first);
        }
        first = last;
    }
}

uint64_t MixedExcitation::RingIndex(uint64_t offset) const
{
    const uint64_t size = ring_.size();
    uint64_t start = position_ + offset;
    if (start >= size)
    {
        start = start - size < size ? start - size : start % size;
    }
    return start;
}

void MixedExcitation::AddBandsToRing(uint64_t offset, const double* values, const double* const* taps, uint64_t bands)
{
    const uint64_t size = ring_.size();
    uint64_t start = position_ + offset;
    if (start >= size)
    {
        start = start - size < size ? start - size : start % size;
    }
    double* ring = ring_.data();
    const uint64_t first = std::min(kTaps, size - start);
    if (!referenceArithmetic.load(std::memory_order_relaxed))
    {
        AddSymmetricBandTaps(ring + start, first, ring, taps, values, bands);
        return;
    }
    AddScaledBandTaps(ring + start, taps, values, bands, 0, first);
    if (first < kTaps)
    {
        AddScaledBandTaps(ring, taps, values, bands, first, kTaps - first);
    }
}

bool MixedExcitation::ExciteThroughCombinedFilter(double noise, double pulse)
{
    const std::array<double, kBands>& noiseAmounts = noiseAmounts_;
    const std::array<double, kBands>& pulseAmounts = pulseAmounts_;
    const std::array<uint64_t, kBands>& delays = delays_;
    const auto& filters = GetMixedExcitationBandFilters();
    if (!combinedValid_ || noiseAmounts != combinedAmounts_ || delays != combinedDelays_)
    {
        if (combinedRebuilds_ == kMostCombinedRebuilds)
        {
            return false;
        }
        ++combinedRebuilds_;
        uint64_t first = std::numeric_limits<uint64_t>::max();
        uint64_t last = 0;
        for (uint64_t i = 0; i < kBands; ++i)
        {
            if (noiseAmounts[i] != 0.0)
            {
                first = std::min(first, delays[i]);
                last = std::max(last, delays[i]);
            }
        }
        combinedLength_ = 0;
        if (first <= last)
        {
            // At most the longest delay plus the taps: the ring's size, which the buffer has.
            combinedOffset_ = first;
            combinedLength_ = last - first + kTaps;
            std::fill_n(combined_.begin(), combinedLength_, 0.0);
            for (uint64_t i = 0; i < kBands; ++i)
            {
                if (noiseAmounts[i] != 0.0)
                {
                    AddScaledTaps(combined_.data() + (delays[i] - first), filters[i].data(), noiseAmounts[i], kTaps);
                }
            }
        }
        combinedAmounts_ = noiseAmounts;
        combinedDelays_ = delays;
        combinedValid_ = true;
    }
    if (noise != 0.0 && combinedLength_ != 0)
    {
        AddToRing(combinedOffset_, noise, combined_.data(), combinedLength_);
    }
    if (pulse != 0.0)
    {
        // Once a pitch period: each band's filter on its own.
        for (uint64_t i = 0; i < kBands; ++i)
        {
            if (pulseAmounts[i] != 0.0)
            {
                AddToRing(delays[i], pulse * pulseAmounts[i], filters[i].data(), kTaps);
            }
        }
    }
    return true;
}

void MixedExcitation::Reset()
{
    std::fill(ring_.begin(), ring_.end(), 0.0);
    position_ = 0;
    pulses_.Reset();
    bandValues_.clear();
    bandIncrements_.clear();
    bandWeightsHold_ = false;
    amountsReady_ = false;
    combinedValid_ = false;
    glideChain_ = -1;
    noise_->Reset();
    noiseNext_ = noiseBlock_.size();
}

} // namespace hvsinger2
