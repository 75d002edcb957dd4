#pragma once
// The timing in which every state of every phoneme lasts exactly one frame, so that
// frame = phoneme x N + state: the time line of the models that answer per state.
// Records are written only by Open and Clear; any number of threads may read them in between.

#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class PdfSequenceInfoGenerator : public ITimingGenerator
{
public:
    explicit PdfSequenceInfoGenerator(uint64_t statesPerPhoneme) : statesPerPhoneme_(statesPerPhoneme) {}

    // False for 0 states per phoneme. The labels are not kept.
    bool Open(const ILabel& labels) override;
    void Close() override { Clear(); }
    virtual void Clear() { records_.clear(); }

    const TimingInfo* GetTimingInfo(uint64_t frame) override;
    // 1, whatever the arguments.
    uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) override { return 1; }

    uint64_t GetStatesPerPhoneme() const { return statesPerPhoneme_; }
    uint64_t GetFrameCount() const { return records_.size(); }

private:
    uint64_t statesPerPhoneme_;
    std::vector<TimingInfo> records_;
};

} // namespace hvsinger2
