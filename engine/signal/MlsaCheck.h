#pragma once
// Runs the MLSA filter stability check on every mel-cepstrum frame and keeps the corrected
// coefficients of the frames whose filter would be unstable; a frame the check cannot take (another
// length, or a check whose settings are invalid) passes unchanged.

#include "engine/dsp/MlsaStabilityCheck.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class MlsaCheck : public IRandomAccessParameter<double>
{
public:
    static constexpr double kThreshold = 6.0;
    static constexpr size_t kFftLength = 256;

    // The source is not owned; std::invalid_argument for a null source. Threshold 6.0, FFT length
    // 256, no fast mode, corrections by scaling.
    MlsaCheck(IRandomAccessParameter<double>* source, uint64_t order, double alpha);

    bool Open(const ILabel& labels) override { return source_->Open(labels); }
    void Close() override { source_->Close(); }
    int64_t Seek(int32_t offset, int32_t origin) override { return source_->Seek(offset, origin); }
    int64_t GetPosition() override { return source_->GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* source_;
    MlsaStabilityCheck check_;
    std::vector<double> work_;
};

} // namespace hvsinger2
