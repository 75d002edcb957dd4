#pragma once
// Turns per-frame log F0 and band aperiodicity into excitation samples: one row of samples per frame,
// as long as the caller's rows. Log F0 is the natural log of F0 in Hz, the unset marker for an
// unvoiced frame (pitch period 0); F0 is held within 20 Hz .. 20 kHz.

#include "engine/signal/IExcitation.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/IStateCarrier.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class ExcitationGenerator : public IRandomAccessParameter<double>, public IStateCarrier
{
public:
    // Excitation types 0 simple, 1 mixed (soft when `flag` is set), 2 fast mixed, 3 MLSA-filter-based
    // over `bandCount` values; any other type raises std::logic_error
    // "ExcitationGenerator() Unknown excitation type.". The sources are not owned; a null one raises
    // std::invalid_argument.
    ExcitationGenerator(IRandomAccessParameter<double>* logF0, IRandomAccessParameter<double>* aperiodicity,
                        uint64_t samplingFrequency, int excitationType, bool flag, int randomAlgorithm,
                        uint64_t bandCount);

    // False when a source refuses; the labels stay kept.
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    void SetWeights(double pulseWeight, double voicedNoiseWeight, double unvoicedNoiseWeight)
    {
        excitation_->SetWeights(pulseWeight, voicedNoiseWeight, unvoicedNoiseWeight);
    }
    void SetBandThresholds(const std::vector<double>& thresholds) { excitation_->SetBandThresholds(thresholds); }
    void SetBandSigmoidGains(const std::vector<double>& gains) { excitation_->SetBandSigmoidGains(gains); }
    void ResetExcitation() { excitation_->Reset(); }

    // The excitation's noise, pulse phase and filter rings; null for an excitation that cannot be
    // copied. The reader's thread.
    std::unique_ptr<StageState> SaveState() const override;
    void RestoreState(const StageState& state) override;

    // Samples of one pitch period for a log F0 (0 for the unset marker).
    double PitchPeriodOf(double logF0) const;

private:
    std::unique_ptr<IExcitation> excitation_;
    IRandomAccessParameter<double>* logF0_;
    IRandomAccessParameter<double>* aperiodicity_;
    uint64_t samplingFrequency_;
    uint64_t bandCount_;
    double longestPeriod_;
    double shortestPeriod_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    std::vector<double> logF0Buffer_;
    std::vector<double> periods_;
    std::vector<double> aperiodicityBuffer_;
};

} // namespace hvsinger2
