#pragma once
// Turns a statistical model into a stage: for each frame of its time line it asks the model for the
// PDF of the frame's phoneme and state and delivers its values as a vector of V = 2 x D x W (+1 for a
// multi-space stream) doubles: the means, the variances and, for a multi-space stream, the weight.

#include "engine/hmm/IPdfSelector.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/stages/PdfInfo.h"

#include <cstdint>

namespace hvsinger2
{

class ConverterFromPdfToParameter : public IRandomAccessParameter<double>
{
public:
    // Nothing is owned; std::invalid_argument for a null model or timing.
    ConverterFromPdfToParameter(const IPdfSelector* model, ITimingInfoGetter* timing, uint32_t vectorLength,
                                bool multiSpace);

    uint64_t GetParameterDimension() const { return 2ull * vectorLength_ * windows_ + (multiSpace_ ? 1 : 0); }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Ends early at a frame without timing or a state the model has no PDF for.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    const IPdfSelector* model_;
    ITimingInfoGetter* timing_;
    uint32_t vectorLength_;
    uint32_t windows_ = 1;
    bool multiSpace_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    PdfInfo query_;
};

} // namespace hvsinger2
