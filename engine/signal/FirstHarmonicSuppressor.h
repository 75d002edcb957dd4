#pragma once
// Lowers the mel-cepstral spectrum near the first harmonic when its log amplitude stands out above
// the second harmonic's by more than a threshold: a share of the excess is taken away, in full from
// the margin on and in proportion below it. Factor 1.0 leaves every frame as it is and reads
// nothing from the log F0 and alpha sources.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class FirstHarmonicSuppressor : public IRandomAccessParameter<double>
{
public:
    // No source is owned; std::invalid_argument for a null one. M coefficients per frame; the log F0
    // and alpha sources have frames of one value.
    FirstHarmonicSuppressor(IRandomAccessParameter<double>* melCepstrum, IRandomAccessParameter<double>* logF0,
                            IRandomAccessParameter<double>* alpha, uint64_t coefficients, uint64_t samplingFrequency);

    // The share of the excess that remains, within [0, 1].
    void SetFactor(double factor);
    // Decibels, kept in nepers; negative values become 0.
    void SetThreshold(double decibels);
    void SetMargin(double decibels);
    double GetFactor() const { return factor_; }
    double GetThreshold() const { return threshold_; }
    double GetMargin() const { return margin_; }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return melCepstrum_->Seek(offset, origin); }
    int64_t GetPosition() override { return melCepstrum_->GetPosition(); }
    // StreamException when the log F0 or alpha source cannot follow; SynthesizerException for frames
    // narrower than M.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    // One frame, c[0 .. M - 1], with its log F0 and all-pass constant.
    void Suppress(double* coefficients, double logF0, double alpha);

private:
    IRandomAccessParameter<double>* melCepstrum_;
    IRandomAccessParameter<double>* logF0_;
    IRandomAccessParameter<double>* alpha_;
    uint64_t coefficients_;
    uint64_t nyquist_;
    std::vector<double> first_;
    std::vector<double> second_;
    double factor_ = 1.0;
    double threshold_;
    double margin_;
    GeneratedParameters<double> logF0Buffer_;
    GeneratedParameters<double> alphaBuffer_;
};

} // namespace hvsinger2
