#pragma once
// Fades the last frames before the end of the timed material linearly to silence: with a fade of
// L frames, a frame d frames before the end starts at gain (d + 1) / L, and the gain falls sample by
// sample to reach 0 at the end. Only the part of the fade inside the block just read is touched.

#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>

namespace hvsinger2
{

class FadeOutMaker : public IRandomAccessParameter<double>
{
public:
    // Neither is owned; std::invalid_argument for a null one. fadeFrames 0 leaves samples as they are.
    FadeOutMaker(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing, uint64_t fadeFrames);

    // Frames after a frame whose timing its gain reads: where the timed material ends.
    uint64_t GetLookAhead() const { return fadeFrames_; }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return source_->Seek(offset, origin); }
    int64_t GetPosition() override { return source_->GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* source_;
    ITimingInfoGetter* timing_;
    uint64_t fadeFrames_;
    const ILabel* labels_ = nullptr;
};

} // namespace hvsinger2
