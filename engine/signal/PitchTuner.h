#pragma once
// Scales every frame's deviation from the written note's log F0 by one ratio: 1 keeps the predicted
// curve, 0 flattens it onto the note. Frames of phonemes without a note and unset values pass
// unchanged; so does everything when the tone extractor has no field.

#include "engine/score/LabelContextExtractor.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>

namespace hvsinger2
{

class PitchTuner : public IRandomAccessParameter<double>
{
public:
    // Not owned; std::invalid_argument for a null source or timing.
    PitchTuner(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing,
               const LabelContextExtractor& toneExtractor);
    ~PitchTuner() override { Reset(); }

    // False, keeping the ratio, outside [0, 1].
    bool SetRatio(double ratio);
    double GetRatio() const { return ratio_; }
    void Reset()
    {
        ratio_ = 1.0;
        labels_ = nullptr;
    }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return source_->Seek(offset, origin); }
    int64_t GetPosition() override { return source_->GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* source_;
    ITimingInfoGetter* timing_;
    LabelContextExtractor toneExtractor_;
    uint64_t dimension_ = 0;
    double ratio_ = 1.0;
    const ILabel* labels_ = nullptr;
};

// The log F0 of the written note of a phoneme; false when its tone field holds no note (or one
// below C0, which the score cannot hold).
bool NoteLogF0OfPhoneme(const ILabel& labels, const LabelContextExtractor& toneExtractor, uint64_t phoneme,
                        double& logF0);

} // namespace hvsinger2
