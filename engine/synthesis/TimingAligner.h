#pragma once
// Groups the phonemes into segments that start at anchored phonemes (a label start time above 0),
// moves every segment start by a predicted gap when a shift source is given, keeps each segment at
// least as long as its states need, optionally limits how far a segment stretches, and fixes the
// end frame of each segment's last state.

#include "engine/analysis/ILabel.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IParameterCache.h"
#include "engine/synthesis/ITimingDecider.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class TimingAligner : public ITimingDecider, public IParameterCacheReleaser
{
public:
    struct Segment
    {
        uint64_t firstPhoneme = 0;
        uint64_t endPhoneme = 0; // exclusive
        double anchorStart = -1.0;
        double anchorEnd = -1.0;
        double decidedStart = -1.0;
        double decidedEnd = -1.0;
    };

    // `minimumFrames` per phoneme: 1 when states may be skipped, else N. The shift source (two
    // values per phoneme, the first the gap in frames) may be absent; it is not owned.
    TimingAligner(uint64_t statesPerPhoneme, uint64_t minimumFrames, IRandomAccessParameter<double>* shift);

    // 0 means no limit; a negative rate is refused.
    bool SetMaxDurationRate(double rate);

    bool Open(const ILabel& labels) override;
    void Close() override;
    // Forgets every decided start and end.
    void ReleaseCache() override;
    // Fixes the ends of the segments whose last state lies in [first, first + count). Raises
    // SynthesizerException before Open.
    bool DecideTiming(uint64_t first, uint64_t count, std::vector<uint64_t>& out) override;
    // The predicted start of a phoneme anchored at `base`: base plus its gap, not below 0.
    double ApplyDifference(uint64_t phoneme, double base);

    const std::vector<Segment>& GetSegments() const { return segments_; }

private:
    double MinimumLength(const Segment& segment) const
    {
        return static_cast<double>((segment.endPhoneme - segment.firstPhoneme) * minimumFrames_);
    }
    // Where the segment after `previous` starts, `predicted` being its shifted anchor. The minimum
    // length of `previous` is kept when its start is decided, or always with `always`.
    double Limit(const Segment& previous, double predicted, bool always) const;
    void Decide(size_t index);

    uint64_t states_;
    uint64_t minimumFrames_;
    IRandomAccessParameter<double>* shift_;
    double maxDurationRate_ = 0.0;
    const ILabel* labels_ = nullptr;
    std::vector<Segment> segments_;
    GeneratedParameters<double> gap_{1, 2};
};

} // namespace hvsinger2
