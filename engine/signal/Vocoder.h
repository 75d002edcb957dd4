#pragma once
// The first waveform stage of the classic vocoder: per frame it pulls the excitation samples, the
// mel-cepstrum and the all-pass constant from its three upper stages, which it keeps on one frame
// position, and runs the excitation through the synthesis filter. Frames are one frame period of
// samples on a 16-bit full scale; the level comes from the cepstrum's c(0).

#include "engine/signal/IVocoderFilter.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/IStateCarrier.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class Vocoder : public IRandomAccessParameter<double>, public IStateCarrier
{
public:
    // None of the five is owned; std::invalid_argument for a null one.
    Vocoder(IVocoderFilter* filter, IRandomAccessParameter<double>* excitation, IRandomAccessParameter<double>* mgc,
            IRandomAccessParameter<double>* alpha, uint64_t mgcDimension);
    ~Vocoder() override;

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    // Filters `count` excitation samples of the caller in place with the parameters of frame
    // `frameIndex`, continuing the interpolation while the caller stays in that frame; a new frame
    // starts its glide `offsetInFrame` samples in. 0 when the frame is out of reach.
    uint64_t ReadPartOfFrame(uint64_t frameIndex, uint64_t offsetInFrame, uint64_t count, uint64_t framePeriod,
                             double* samples);

    // The filter's state and the frame ReadPartOfFrame stands in; null when the filter cannot keep
    // its state. The reader's thread.
    std::unique_ptr<StageState> SaveState() const override;
    void RestoreState(const StageState& state) override;

private:
    struct State
    {
        std::unique_ptr<StageState> filter;
        int64_t partFrame;
        std::vector<double> partMgc;
        double partAlpha;
    };

    uint64_t ReadParameters(uint64_t count, IParameters<double>* excitation);

    IVocoderFilter* filter_;
    IRandomAccessParameter<double>* excitation_;
    IRandomAccessParameter<double>* mgc_;
    IRandomAccessParameter<double>* alpha_;
    uint64_t mgcDimension_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    GeneratedParameters<double> mgcBuffer_;
    GeneratedParameters<double> alphaBuffer_;
    int64_t partFrame_ = -1;
    std::vector<double> partMgc_;
    double partAlpha_ = 0.0;
};

} // namespace hvsinger2
