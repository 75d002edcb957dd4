#pragma once
// Writes the score pitch of each frame into column 0 of the inner stage's rows: the log F0 of the
// note in the tone field of the frame's label. Frames of labels without a note (rests, silences) get
// a straight line from the previous note towards the next one, the one neighbour's value when there
// is only one, and the unset marker when the score has no note at all.

#include "engine/score/LabelContextExtractor.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace hvsinger2
{

class LabelLogF0Generator : public IRandomAccessParameter<double>
{
public:
    // Not owned; std::invalid_argument for a null stage or timing.
    LabelLogF0Generator(IRandomAccessParameter<double>* inner, ITimingInfoGetter* timing,
                        const LabelContextExtractor& toneExtractor);

    // False when the extractor has no tone field or the inner stage refuses.
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return inner_->Seek(offset, origin); }
    int64_t GetPosition() override { return inner_->GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    // The log F0 of a tone field, held within ln 20 .. ln 20000; the unset marker without a note.
    static double ToneToLogF0(std::string_view tone);

private:
    // The unpitched run around label `label` (whose first frame is `labelStart`).
    struct Run
    {
        uint64_t label = UINT64_MAX;
        bool hasPrevious = false;
        bool hasNext = false;
        double previous = 0.0;
        double next = 0.0;
        uint64_t first = 0; // first frame of the run
        uint64_t end = 0;   // first frame of the next pitched label
    };
    void FindRun(uint64_t label, uint64_t labelStart, Run& run);

    IRandomAccessParameter<double>* inner_;
    ITimingInfoGetter* timing_;
    LabelContextExtractor toneExtractor_;
    const ILabel* labels_ = nullptr;
    std::vector<double> labelLogF0_;
};

} // namespace hvsinger2
