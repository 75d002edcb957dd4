#pragma once
// Mixed excitation shaped by two MLSA filters: a frame's band values, read as a cepstrum of order
// n - 1, give a log spectrum L; the noise filter takes the spectrum 1 / (exp(L) + 1), the pulse
// filter its complement, each turned back into a cepstrum by mel-cepstral analysis. The spectral
// work runs once per frame; per sample there are two filter steps. Nothing is allocated after the
// first frame.

#include "engine/dsp/MelCepstralAnalysis.h"
#include "engine/dsp/MelCepstrumToSpectrum.h"
#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/signal/IExcitation.h"
#include "engine/signal/MlsaFilter.h"
#include "engine/signal/PulseTrain.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class MlsaFilterBasedMixedExcitation : public IExcitation
{
public:
    // bandCount: band values per frame, at least 1.
    explicit MlsaFilterBasedMixedExcitation(uint64_t bandCount);

    void SetWeights(double pulseWeight, double voicedNoiseWeight, double unvoicedNoiseWeight) override;
    void SetBandThresholds(const std::vector<double>&) override {}
    void SetBandSigmoidGains(const std::vector<double>&) override {}
    // std::logic_error "mcep2sp" or "sp2mcep" when the spectral conversion or an analysis fails.
    void StartFrame(double pitchPeriod, const double* bandValues, uint64_t bandCount, uint64_t frameLength) override;
    void FinishFrame(double pitchPeriod) override;
    // std::logic_error "MlsaFilter::Filter() No frame started." before the first frame.
    double GetExcitation() override;
    void Reset() override;
    std::unique_ptr<IExcitation> Clone() const override
    {
        return std::make_unique<MlsaFilterBasedMixedExcitation>(*this);
    }
    // The two filters' memory dominates; the spectral work areas are counted by their object size.
    uint64_t GetStateBytes() const override
    {
        return sizeof(*this) + (bands_.size() + logAmplitude_.size() + phase_.size() + ratio_.size() + power_.size() +
                                cepstrum_.size()) *
                                   sizeof(double);
    }

private:
    static constexpr uint64_t kFftLength = 256;

    uint64_t bandCount_;
    double pulseWeight_ = 1.0;
    double voicedNoiseWeight_ = 1.0;
    double unvoicedNoiseWeight_ = 1.0;
    PulseTrain pulses_;
    MelCepstrumToSpectrum toSpectrum_;
    MelCepstralAnalysis analysis_;
    std::vector<double> bands_;
    std::vector<double> logAmplitude_;
    std::vector<double> phase_;
    std::vector<double> ratio_;
    std::vector<double> power_;
    std::vector<double> cepstrum_;
    MlsaFilter noiseFilter_;
    MlsaFilter pulseFilter_;
    GaussianRandomGenerator noise_;
};

} // namespace hvsinger2
