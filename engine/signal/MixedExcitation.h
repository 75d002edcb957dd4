#pragma once
// Eleven-band mixed excitation: per band, noise, pulses or a sigmoid blend of both (steered by the
// band's aperiodicity against its threshold) pass through that band's 161-tap filter into a ring,
// each band's pulse shifted by its own delay. Frames carry 22 band values: 11 aperiodicities, then
// 11 pulse delays as fractions of the pitch period. The output lags by the filters' centre, 80
// samples. Nothing is allocated after the first frame. Where a frame's aperiodicities hold still,
// the noise goes through one filter summed from the weighted bands and only the pulses, one a
// period, go band by band: the same sums to within their rounding. Where they glide, each band's
// sigmoid follows from the sample before; four or more bands of one delay are summed through the
// sines of the band edges and fewer share one pass over half their (symmetric) taps: again the same
// sums to within rounding. GetExcitations takes up to 16 gliding samples together, each band's
// samples of one delay through its filter in one pass.

#include "engine/signal/IExcitation.h"
#include "engine/signal/IRandomGenerator.h"
#include "engine/signal/PulseTrain.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class MixedExcitation : public IExcitation
{
public:
    // Pitch period of the lowest F0 the excitation stage lets through (48 kHz / 20 Hz).
    static constexpr double kDefaultLongestPitchPeriod = 2400.0;

    // randomAlgorithm 0 Gaussian, 1 M-sequence, otherwise std::invalid_argument "Unknown random
    // algorithm."; soft blends the bands, otherwise each band is all pulse or all noise. The ring
    // holds a pulse delayed by up to longestPitchPeriod samples plus the filter (at least 1024).
    MixedExcitation(int randomAlgorithm, bool soft, double longestPitchPeriod = kDefaultLongestPitchPeriod);

    // For the tests that compare a run with a reference run (any thread, before the runs start):
    // every band's sigmoid by its own tanh and the bands of one delay summed tap by tap in band
    // order, as the generator did before it took the shorter ways; off by default.
    static void UseReferenceArithmetic(bool on);

    void SetWeights(double pulseWeight, double voicedNoiseWeight, double unvoicedNoiseWeight) override;
    // The first min(size, 11) values replace the defaults (0.4 for bands 0-5, 0.9 above).
    void SetBandThresholds(const std::vector<double>& thresholds) override;
    // The first min(size, 11) values replace the defaults (14.0).
    void SetBandSigmoidGains(const std::vector<double>& gains) override;
    // Refuses a frame length of 0 and a band count IsValidBandCount rejects (std::runtime_error),
    // leaving the previous state.
    void StartFrame(double pitchPeriod, const double* bandValues, uint64_t bandCount, uint64_t frameLength) override;
    void FinishFrame(double pitchPeriod) override { pulses_.FinishFrame(pitchPeriod); }
    // std::runtime_error "MixedExcitation::GetExcitation() Not started." before the first frame.
    double GetExcitation() override;
    // Voiced samples whose band values glide are worked out up to 16 at a time: a band's samples
    // on one delay go through its filter together (the same samples to within rounding).
    void GetExcitations(double* out, uint64_t count) override;
    void Reset() override;
    std::unique_ptr<IExcitation> Clone() const override { return std::make_unique<MixedExcitation>(*this); }
    uint64_t GetStateBytes() const override { return sizeof(*this) + HeapBytes(); }

    uint64_t GetRingSize() const { return ring_.size(); }

protected:
    // The ring's, the filters' and the band values' memory.
    uint64_t HeapBytes() const
    {
        return (ring_.size() + bandValues_.size() + bandIncrements_.size() + combined_.size() + preparedSums_.size()) *
               sizeof(double);
    }
    virtual bool IsValidBandCount(uint64_t count) const { return count == 22; }
    // Whether GetExcitations may take voiced samples together (they go through the eleven band
    // filters rather than through an ExciteVoicedFrame of a derived generator).
    virtual bool TakesVoicedSamplesTogether() const { return true; }
    virtual void ExciteVoicedFrame(double noise, double pulse, const double* bandValues);
    virtual void ExciteUnvoicedFrame(double noise);

    // Adds `taps` weighted by `value` into the ring from `offset` samples ahead on.
    void AddToRing(uint64_t offset, double value, const double* taps, uint64_t count);

    std::vector<double> ring_;
    uint64_t position_ = 0;
    double pulseWeight_ = 1.0;
    double voicedNoiseWeight_ = 1.0;
    double unvoicedNoiseWeight_ = 1.0;

private:
    // For a sample whose band weights are those of the sample before: the noise through one filter
    // that sums the bands' filters, each weighted and delayed, and the pulse (when there is one)
    // through each band's own. False, leaving the ring as it was, when the delays changed too often
    // in this frame to sum the filter again.
    bool ExciteThroughCombinedFilter(double noise, double pulse);
    // Fills delays_ for this sample; with `withSlack`, returns how far the period may move with the
    // delay fractions unchanged before any of them could differ.
    double ComputeDelays(const double* bandValues, double period, bool withSlack);
    // Adds the bands' taps, each weighted by its value, into the ring from `offset` samples ahead
    // on, in one pass.
    void AddBandsToRing(uint64_t offset, const double* values, const double* const* taps, uint64_t bands);
    // The next noise value, drawn ahead in blocks.
    double NextNoise();
    // Delivers the ring's sample and moves on by one.
    double TakeRingSample();
    void AdvanceBandValues();
    // For a sample whose band weights glide: its delays (into delays_) and each band's value (0
    // where it adds nothing) by band number.
    void GlidingBandValues(double noise, double pulse, const double* bandValues, double* byBand);
    // Adds a gliding sample's bands, delayed by `delays`, into the ring from `offset` samples ahead.
    void AddGlidingBands(uint64_t offset, const double* byBand, const uint64_t* delays);
    // Up to `count` (at most 16) voiced samples of gliding bands at once into `out`; returns how
    // many.
    uint64_t ExciteGlidingSamples(double* out, uint64_t count);
    // Adds the first `count` prepared samples, sample s from s samples ahead on.
    void AddPreparedSamples(uint64_t count);
    // The ring's index `offset` samples ahead.
    uint64_t RingIndex(uint64_t offset) const;
    // The sigmoid weight of the pulse in a band (soft mixing).
    double BandWeight(uint64_t band, double value);
    // BandWeight of every band at once, to within rounding: inside a frame each band's argument
    // glides linearly, so exp(-2 argument), and with it the weight 1 / (1 + exp(-2 argument)),
    // follows from the sample before by one product (a fresh exp per band every 64 samples).
    void BandWeights(const double* bandValues, double* weights);
    // The weights of the reference arithmetic: a tanh wherever a band's argument moved.
    void ReferenceBandWeights(const double* bandValues, double* weights);
    // Starts the products of BandWeights from the current band values; false where an exponent
    // could leave the range of doubles within the chain (those samples take full tanhs).
    bool StartWeightGlide(const double* bandValues);
    // The weights of the clamped ends of each band, for its thresholds and gains.
    void ComputeClampedWeights();

    bool soft_;
    std::array<double, 11> thresholds_ = {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.9, 0.9, 0.9, 0.9, 0.9};
    std::array<double, 11> sigmoidGains_ = {14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0};
    // The last sigmoid argument of each band and its weight (NaN: none yet).
    std::array<double, 11> sigmoidArguments_;
    std::array<double, 11> sigmoidWeights_ = {};
    // BandWeights' chain: exp(-2 argument) of the band values at step glideStep_ (counted by
    // AdvanceBandValues), its factor per step, how many products it has taken (-1: none started);
    // the weights at band values 0 and 1.
    std::array<double, 11> glideExponentials_ = {};
    std::array<double, 11> glideFactors_ = {};
    uint64_t glideStep_ = 0;
    uint64_t bandStep_ = 0;
    int glideChain_ = -1;
    bool glideInRange_ = false;
    std::array<double, 11> clampedLowWeights_ = {};
    std::array<double, 11> clampedHighWeights_ = {};
    PulseTrain pulses_;
    std::vector<double> bandValues_;
    std::vector<double> bandIncrements_;
    // The frame's aperiodicities hold still, so its band weights do too: its noise and pulse
    // amounts per band, taken at its first voiced sample. The delays of this sample, taken at
    // delaysPeriod_ and good within delaysSlack_ of it while the delay fractions hold.
    bool bandWeightsHold_ = false;
    bool delayFractionsHold_ = false;
    bool amountsReady_ = false;
    std::array<double, 11> noiseAmounts_ = {};
    std::array<double, 11> pulseAmounts_ = {};
    std::array<uint64_t, 11> delays_ = {};
    bool delaysReady_ = false;
    double delaysPeriod_ = 0.0;
    double delaysSlack_ = 0.0;
    // The combined noise filter (taps from combinedOffset_ samples ahead on) and the band noise
    // amounts and delays it was summed for; its rebuilds in this frame.
    std::vector<double> combined_;
    uint64_t combinedLength_ = 0;
    uint64_t combinedOffset_ = 0;
    bool combinedValid_ = false;
    std::array<double, 11> combinedAmounts_ = {};
    std::array<uint64_t, 11> combinedDelays_ = {};
    int combinedRebuilds_ = 0;
    OwnedRandomGenerator noise_;
    // The noise drawn ahead in blocks, one value a sample; the next one to use (the block's size:
    // none left).
    std::array<double, 256> noiseBlock_ = {};
    size_t noiseNext_ = 256;
    // Samples prepared to be added together: their band values and delays; the sums of their
    // bands' filters from the ring's position on.
    std::array<std::array<double, 11>, 16> preparedValues_ = {};
    std::array<std::array<uint64_t, 11>, 16> preparedDelays_ = {};
    std::vector<double> preparedSums_;
};

} // namespace hvsinger2
