#pragma once
// Pulls each frame's log F0 towards the exact pitch of its written note by a per-frame weight: the
// pull is strong where the curve is locally steady and fades where it moves (glides, vibrato), from
// the variance of the 40 frames around the frame. Weight 0 keeps the frame, weight 1 puts it on the
// note, a negative weight pushes it away. Frames of phonemes without a note pass unchanged.

#include "engine/score/LabelContextExtractor.h"
#include "engine/signal/PastParameterCache.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class TunelessController : public IRandomAccessParameter<double>, public IParameterCacheReleaser
{
public:
    // Frames after a frame whose source values its output reads.
    static constexpr uint64_t kLookAhead = 20;

    // Frames of `vectorLength` values, log F0 at `dimension`; the weight generator gives one value
    // per frame. Nothing is owned; std::invalid_argument for a null pointer.
    TunelessController(IRandomAccessParameter<double>* source, IRandomAccessParameter<double>* weight,
                       ITimingInfoGetter* timing, const LabelContextExtractor& toneExtractor, uint64_t vectorLength,
                       uint64_t dimension);

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return past_.Seek(offset, origin); }
    int64_t GetPosition() override { return past_.GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    void ReleaseCache() override { past_.ReleaseCache(); }

private:
    double Tune(uint64_t row, uint64_t frame, uint64_t count, uint64_t ahead, double weight, double note) const;

    PastParameterCache past_;
    IRandomAccessParameter<double>* weight_;
    ITimingInfoGetter* timing_;
    LabelContextExtractor toneExtractor_;
    uint64_t vectorLength_;
    uint64_t dimension_;
    double varianceFloor_ = 0.0001;
    const ILabel* labels_ = nullptr;
    std::vector<double> sourceBuffer_;
    std::vector<double> weightBuffer_;
};

} // namespace hvsinger2
