#pragma once
// Decides the frame at which every state ends, one phoneme per position: user timings first, then
// the anchors behind them, and the duration model for every state between two fixed ends (fitted
// to the gap) and after the last (at its natural length). Decisions are made lazily, one gap at a
// time, and kept until the cache is released.

#include "engine/score/LabelContextExtractor.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/synthesis/ConverterFromDurationToTime.h"
#include "engine/synthesis/TimingOverwriter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class TimingDecider : public IRandomAccessParameter<uint64_t>, public IParameterCacheReleaser
{
public:
    // Decider and overwriter (which may be absent) must outlive this object.
    TimingDecider(IDurationDecider* durations, uint64_t statesPerPhoneme, bool allowSkippingStates,
                  TimingOverwriter* overwriter);

    // A first or last label whose current phoneme is "sil" may then have empty states.
    void EnableShortenedSilence(const LabelContextExtractor& currentPhoneme);

    bool Open(const ILabel& labels) override;
    void Close() override;
    void ReleaseCache() override { boundaries_.clear(); }
    // Positions are phonemes. Raises SynthesizerException before Open.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // Vector j: the start frame of phoneme position + j, then the end frames of its N states.
    uint64_t Read(uint64_t count, IParameters<uint64_t>& out) override;

    // State end frames decided so far: entry 0 is frame 0, entry k the end of state position k - 1.
    const std::vector<uint64_t>& GetBoundaries() const { return boundaries_; }

private:
    void BuildBoundaries();
    // Raises user ends that leave the states before them less than their minimum frames.
    void ApplyMinimumLengths(std::vector<uint64_t>& ends) const;
    bool MayBeEmpty(uint64_t phoneme) const;
    // Decides states first .. first + count - 1 starting at `start` over `length` frames (or free).
    bool DecideRun(uint64_t first, uint64_t count, uint64_t length);

    ConverterFromDurationToTime converter_;
    TimingOverwriter* overwriter_;
    uint64_t states_;
    bool allowSkippingStates_;
    std::vector<uint64_t> boundaries_;
    std::vector<uint64_t> decided_;
    bool shortenedSilence_ = false;
    LabelContextExtractor currentPhoneme_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
};

} // namespace hvsinger2
