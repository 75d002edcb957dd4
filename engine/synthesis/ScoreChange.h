#pragma once
// What a new score may keep of the network outputs made for the score before it. The labels are
// grouped into phrases: runs of pitched labels between runs of unpitched ones (the rests). A
// pitched label's network input is made from its own context and its own timing only; an unpitched
// one's also from the pitch of the nearest pitched labels on either side, which the rest's log F0
// runs between. So a label's frames keep their network input when the same label (context and
// language) lies at the same frames with the same state lengths, and, for a rest, when the pitched
// labels around it are the same too. A phrase is kept when all of its labels are. The frames whose
// input changed are then widened by each model's windows (ModelReach) by the synthesizer.

#include <cstdint>
#include <functional>
#include <vector>

namespace hvsinger2
{

struct FrameRange
{
    uint64_t begin = 0;
    uint64_t end = 0; // exclusive

    bool operator==(const FrameRange& other) const = default;
};

// One label's place in the timing.
struct TimedLabel
{
    bool pitched = true;
    uint64_t begin = 0;
    // Frames of each state, in order.
    std::vector<uint64_t> states;

    uint64_t End() const;
};

struct ScoreChange
{
    // Per phrase of the new score (runs of pitched labels, in order): true when all of its labels
    // keep their input.
    std::vector<bool> keptPhrases;
    // Per label of the new score: its frames keep their network input.
    std::vector<bool> keptLabels;
    // Frames of the new score (and of the old one, where it reached further) whose network input
    // changed, sorted and merged.
    std::vector<FrameRange> changedFrames;
};

// `sameLabel(oldIndex, newIndex)`: equal context and language.
ScoreChange CompareScores(const std::vector<TimedLabel>& before, const std::vector<TimedLabel>& after,
                          const std::function<bool(uint64_t, uint64_t)>& sameLabel);

// The output frames of a model read in blocks of `hop` frames, each run with `overlap` / 2 frames
// more on either side and blended with its neighbours (the crossfader), that an input change over
// `changed` reaches: every frame made from a block whose window reads a changed frame. Sorted and
// merged.
std::vector<FrameRange> ModelReach(const std::vector<FrameRange>& changed, uint64_t hop, uint64_t overlap);

// Sorts and merges touching or overlapping ranges; drops empty ones.
std::vector<FrameRange> MergeRanges(std::vector<FrameRange> ranges);

} // namespace hvsinger2
