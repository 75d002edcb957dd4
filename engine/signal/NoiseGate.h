#pragma once
// Pulls the energy term C0 of silences, and of pauses quieter than a threshold, down to a floor of
// -3.0, with 20-frame ramps from every open frame. A read looks up to 20 frames beyond the request
// on either side through runs of silence and pause, so that the ramps see the open frame they start
// from and a read in the middle of a stretch gives what a read of the whole stretch gives.

#include "engine/score/LabelContextExtractor.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/stages/ParameterCache.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class NoiseGate : public IRandomAccessParameter<double>, public IParameterCacheReleaser
{
public:
    static constexpr uint64_t kRampLength = 20;
    static constexpr double kFloor = -3.0;

    // Nothing is owned; std::invalid_argument for a null source or timing. The extractor picks the
    // current phoneme of a label.
    NoiseGate(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing,
              const LabelContextExtractor& phonemeExtractor, double threshold);
    ~NoiseGate() override;

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // Frames of one value; SynthesizerException for another width.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    // Empties the cache; position and buffers stay.
    void ReleaseCache() override { cache_.ReleaseCache(); }
    // Releases the cache and forgets labels, position and buffers; the source stays open.
    void Reset();

private:
    // True for frames of a "sil" or "pau" phoneme; false also for frames without timing.
    bool IsQuiet(const TimingInfo& timing) const;
    bool IsSilence(const TimingInfo& timing) const;
    uint64_t WindowStart(uint64_t position);
    uint64_t WindowEnd(uint64_t position, uint64_t count);
    void Weigh(uint64_t start);

    IRandomAccessParameter<double>* source_;
    ITimingInfoGetter* timing_;
    LabelContextExtractor phonemeExtractor_;
    double threshold_;
    ParameterCache<double> cache_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    std::vector<double> values_;
    std::vector<double> weights_;
};

} // namespace hvsinger2
