/*
 * Turns sparse label times into fixed end frames for the last state of each segment. Open cuts the
 * labels into segments and stores their anchors; DecideTiming then has Decide settle starts and
 * ends from the first segment onwards, because Limit measures each boundary from the start decided
 * for the segment before it. Decided times stay in the segments until ReleaseCache resets them to
 * -1, the mark for undecided, while the anchors remain.
 */
#include "engine/synthesis/TimingAligner.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

TimingAligner::TimingAligner(uint64_t statesPerPhoneme, uint64_t minimumFrames, IRandomAccessParameter<double>* shift)
    : states_(statesPerPhoneme), minimumFrames_(minimumFrames), shift_(shift)
{
}

bool TimingAligner::SetMaxDurationRate(double rate)
{
    // Written as a negated comparison so that NaN is refused along with negative rates.
    if (!(rate >= 0.0))
        return false;
    maxDurationRate_ = rate;
    return true;
}

bool TimingAligner::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
    {
        ReleaseCache();
        segments_.clear();
        labels_ = nullptr;
    }
    if (!OpenUpper(labels, shift_))
        return false;
    labels_ = &labels;
    // Labels without times answer -1 throughout, which yields a single segment with no anchors.
    const auto* timed = dynamic_cast<const ILabelWithTime*>(&labels);
    const uint64_t count = labels.GetSize();
    for (uint64_t i = 0; i < count; ++i)
    {
        const double begin = timed != nullptr ? timed->GetBeginTime(i) : -1.0;
        const double end = timed != nullptr ? timed->GetEndTime(i) : -1.0;
        // Label 0 opens a segment even without a time, so segments_.back() below is valid. Begins
        // 0, -1, 40, -1 with ends -1, 40, -1, 90 give phonemes [0, 2) anchored at 0 to 40 and [2,
        // 4) at 40 to 90.
        if (i == 0 || begin > 0)
        {
            if (!segments_.empty())
                segments_.back().endPhoneme = i;
            Segment segment;
            segment.firstPhoneme = i;
            segment.anchorStart = begin;
            segments_.push_back(segment);
        }
        if (i + 1 == count || end > 0)
        {
            segments_.back().endPhoneme = i + 1;
            segments_.back().anchorEnd = end;
        }
    }
    return true;
}

void TimingAligner::Close()
{
    ReleaseCache();
    segments_.clear();
    labels_ = nullptr;
    CloseUpper(shift_);
}

void TimingAligner::ReleaseCache()
{
    for (Segment& segment : segments_)
        segment.decidedStart = segment.decidedEnd = -1.0;
}

// Needs a shift source; Decide tests for one before calling. A gap of -3 on a base of 40 gives 37.
double TimingAligner::ApplyDifference(uint64_t phoneme, double base)
{
    if (!SeekToFrame(*shift_, phoneme))
        throw SynthesizerException("TimingAligner::ApplyDifference() Failed to seek realignment model parameters.");
    if (shift_->Read(1, gap_) != 1)
        throw SynthesizerException("TimingAligner::ApplyDifference() Failed to read realignment model parameters.");
    return std::max(0.0, gap_.GetVector(0)[0] + base);
}

// Checks the minimum first, then the stretch limit. With a start of 100 and a minimum of 15, a
// prediction of 110 becomes 115. With a rate of 1.5 and anchors 40 frames apart, a prediction of
// 170 becomes 160.
double TimingAligner::Limit(const Segment& previous, double predicted, bool always) const
{
    const double start = previous.decidedStart;
    const double minimum = MinimumLength(previous);
    if ((always || start >= 0) && predicted < start + minimum)
        return start + minimum;
    // The limit is never below the minimum, so a small rate cannot squeeze out frames the states
    // need.
    const double longest = std::max(maxDurationRate_ * (previous.anchorEnd - previous.anchorStart), minimum);
    if (maxDurationRate_ > 0 && predicted - start > longest)
        return start + longest;
    return predicted;
}

void TimingAligner::Decide(size_t index)
{
    Segment& segment = segments_[index];
    if (segment.decidedStart < 0)
    {
        if (index == 0 || shift_ == nullptr)
            segment.decidedStart = segment.anchorStart;
        else
            segment.decidedStart =
                Limit(segments_[index - 1], ApplyDifference(segment.firstPhoneme, segment.anchorStart), true);
        if (index > 0)
            segments_[index - 1].decidedEnd = segment.decidedStart;
    }
    if (segment.decidedEnd >= 0)
        return;
    // The last segment has no successor to supply a boundary, so its end comes from its own
    // anchor, unshifted.
    if (index + 1 == segments_.size())
    {
        segment.decidedEnd = segment.anchorEnd;
        const double minimum = MinimumLength(segment);
        if (index > 0 && segment.decidedStart >= 0 && segment.decidedEnd < segment.decidedStart + minimum)
            segment.decidedEnd = segment.decidedStart + minimum;
        return;
    }
    // The next segment's start and this one's end are one frame.
    Segment& next = segments_[index + 1];
    const double boundary = shift_ == nullptr
                                ? next.anchorStart
                                : Limit(segment, ApplyDifference(next.firstPhoneme, next.anchorStart), false);
    next.decidedStart = boundary;
    segment.decidedEnd = boundary;
}

bool TimingAligner::DecideTiming(uint64_t first, uint64_t count, std::vector<uint64_t>& out)
{
    RequireOpen(labels_ != nullptr, "TiomingAligner::Read() Timing realigner is not opened.");
    out.assign(count, kUnfixed);
    // Segments before the range are visited too, since later boundaries build on their starts;
    // those already decided return early.
    for (size_t a = 0; a < segments_.size() && first + count >= segments_[a].firstPhoneme * states_; ++a)
        Decide(a);
    for (const Segment& segment : segments_)
    {
        // With 5 states, a segment of phonemes [0, 2) ends at state 9, so a query for [0, 10)
        // fills out[9] alone.
        const uint64_t last = segment.endPhoneme * states_ - 1;
        if (last < first)
            continue;
        if (last >= first + count)
            break;
        // Adding 0.5 before the cast rounds to the nearest frame: 12.5 becomes 13.
        out[last - first] = segment.decidedEnd < 0 ? kUnfixed : static_cast<uint64_t>(segment.decidedEnd + 0.5);
    }
    return true;
}

} // namespace hvsinger2
