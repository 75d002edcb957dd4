#pragma once
// Reshapes every mel-cepstrum frame by one fixed linear transform built at construction: the log
// spectrum on a warped 2048-bin half axis is averaged within bands from 100 Hz up to half the
// sampling frequency (K steps, linear or logarithmic) and pulled above 500 Hz toward its mean by the
// averaging rate. At run time it is one D x D product per frame; K = 0 with rate 1 passes frames
// through untouched.

#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/Matrix.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class SpectrumChanger : public IRandomAccessParameter<double>
{
public:
    static constexpr uint64_t kBinCount = 2048;

    // The source is not owned. std::invalid_argument for a null source or D = 0.
    SpectrumChanger(IRandomAccessParameter<double>* source, uint64_t vectorLength, double samplingFrequency,
                    uint64_t steps, bool logScaleSteps, double averagingRate);

    bool Open(const ILabel& labels) override { return source_->Open(labels); }
    void Close() override { source_->Close(); }
    int64_t Seek(int32_t offset, int32_t origin) override { return source_->Seek(offset, origin); }
    int64_t GetPosition() override { return source_->GetPosition(); }
    // Frames of another length than D are not reported (0).
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    // D x D, or 0 x 0 when the changer passes frames through. New cepstrum = T x old cepstrum.
    const Matrix<double>& GetTransform() const { return transform_; }

    // The nearest warped bin of a frequency (all-pass constant 0.55), within [0, 2048].
    static uint64_t NearestBin(double frequency, double samplingFrequency);
    // The first bins of the K bands; edges strictly increase and stay below 2048, so a step count
    // too large for the bins gives fewer bands. Empty when 100 Hz is not below half the rate.
    static std::vector<uint64_t> BandEdges(double samplingFrequency, uint64_t steps, bool logScaleSteps);

private:
    void BuildTransform(double samplingFrequency, uint64_t steps, bool logScaleSteps, double averagingRate);

    IRandomAccessParameter<double>* source_;
    uint64_t vectorLength_;
    Matrix<double> transform_;
    std::vector<double> work_;
};

} // namespace hvsinger2
