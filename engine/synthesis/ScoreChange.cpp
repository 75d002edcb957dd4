/*
 * Compares two timed label lists to find which frames of the new one can keep their network input,
 * and widens changed frames to the model output they affect. CompareScores pairs labels by start
 * frame, decides pitched labels singly and rests as whole runs, then derives the changed frames
 * and the kept phrases from those decisions. ModelReach takes such frames and applies a model's
 * block layout. Both pass their ranges through MergeRanges, so results come out sorted and
 * disjoint.
 */
#include "engine/synthesis/ScoreChange.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace hvsinger2
{

uint64_t TimedLabel::End() const
{
    return std::accumulate(states.begin(), states.end(), begin);
}

std::vector<FrameRange> MergeRanges(std::vector<FrameRange> ranges)
{
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [](const FrameRange& r) { return r.end <= r.begin; }),
                 ranges.end());
    std::sort(ranges.begin(), ranges.end(), [](const FrameRange& a, const FrameRange& b) { return a.begin < b.begin; });
    std::vector<FrameRange> merged;
    for (const FrameRange& range : ranges)
    {
        // Ranges are sorted by begin, so only the last merged one can meet the next: {0, 5} and
        // {5, 8} become {0, 8}. The maximum matters when the next range lies inside the last, as
        // {2, 3} in {0, 5}.
        if (!merged.empty() && range.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    return merged;
}

ScoreChange CompareScores(const std::vector<TimedLabel>& before, const std::vector<TimedLabel>& after,
                          const std::function<bool(uint64_t, uint64_t)>& sameLabel)
{
    constexpr uint64_t kNone = UINT64_MAX;
    // The old label at the same frames with the same states and context, by new label.
    std::map<uint64_t, uint64_t> oldAt;
    // When several old labels begin at the same frame, emplace keeps the first and the later ones
    // are never matched.
    for (uint64_t j = 0; j < before.size(); ++j)
        oldAt.emplace(before[j].begin, j);
    std::vector<uint64_t> match(after.size(), kNone);
    for (uint64_t i = 0; i < after.size(); ++i)
    {
        const auto found = oldAt.find(after[i].begin);
        if (found == oldAt.end())
            continue;
        const uint64_t j = found->second;
        // The cheap comparisons come first, so the callback runs only for pairs whose timing
        // already agrees.
        if (before[j].pitched == after[i].pitched && before[j].states == after[i].states && sameLabel(j, i))
            match[i] = j;
    }

    ScoreChange change;
    change.keptLabels.assign(after.size(), false);
    for (uint64_t i = 0; i < after.size();)
    {
        uint64_t end = i + 1;
        while (end < after.size() && after[end].pitched == after[i].pitched)
            ++end;
        if (after[i].pitched)
        {
            for (uint64_t k = i; k < end; ++k)
                change.keptLabels[k] = match[k] != kNone;
        }
        else
        {
            // A rest keeps its input when the old one was the same run of labels between the same
            // pitched labels.
            bool kept = true;
            // Matches must be consecutive old labels: 4, 5, 6 keeps the rest, while 4, 6 means a
            // label between them has gone.
            for (uint64_t k = i; k < end && kept; ++k)
                kept = match[k] != kNone && (k == i || match[k] == match[k - 1] + 1);
            if (kept)
            {
                const uint64_t oldFirst = match[i];
                const uint64_t oldLast = match[end - 1];
                const bool hasPrevious = i > 0;
                const bool hadPrevious = oldFirst > 0;
                // Both runs must have a neighbour on this side or both must lack one. The old
                // neighbour must be pitched, or the old rest would have begun earlier. Only its
                // label is compared, not its timing, as its own frames are judged separately.
                kept = hasPrevious == hadPrevious &&
                       (!hasPrevious || (before[oldFirst - 1].pitched && sameLabel(oldFirst - 1, i - 1)));
                const bool hasNext = end < after.size();
                const bool hadNext = oldLast + 1 < before.size();
                kept = kept && hasNext == hadNext &&
                       (!hasNext || (before[oldLast + 1].pitched && sameLabel(oldLast + 1, end)));
            }
            for (uint64_t k = i; k < end; ++k)
                change.keptLabels[k] = kept;
        }
        i = end;
    }

    std::vector<bool> oldKept(before.size(), false);
    std::vector<FrameRange> changed;
    for (uint64_t i = 0; i < after.size(); ++i)
    {
        // A kept label always has a match, so the index is valid here.
        if (change.keptLabels[i])
            oldKept[match[i]] = true;
        else
            changed.push_back({after[i].begin, after[i].End()});
    }
    // Old labels that were not carried over count as well, which covers frames the new score
    // leaves empty or no longer reaches.
    for (uint64_t j = 0; j < before.size(); ++j)
    {
        if (!oldKept[j])
            changed.push_back({before[j].begin, before[j].End()});
    }
    change.changedFrames = MergeRanges(std::move(changed));

    for (uint64_t i = 0; i < after.size();)
    {
        if (!after[i].pitched)
        {
            ++i;
            continue;
        }
        // One changed label makes the whole phrase changed, though its other labels may still be
        // marked kept.
        bool kept = true;
        for (; i < after.size() && after[i].pitched; ++i)
            kept = kept && change.keptLabels[i];
        change.keptPhrases.push_back(kept);
    }
    return change;
}

std::vector<FrameRange> ModelReach(const std::vector<FrameRange>& changed, uint64_t hop, uint64_t overlap)
{
    // Without a block length there is nothing to divide by, so the whole sequence counts as
    // reached.
    if (hop == 0)
        return {{0, UINT64_MAX}};
    const uint64_t half = overlap / 2;
    std::vector<FrameRange> reach;
    for (const FrameRange& range : changed)
    {
        if (range.end <= range.begin)
            continue;
        // Block k is made from its window [k hop - half, (k + 1) hop + half); a frame of block k is
        // its own block's, blended with block k - 1 within `half` of its start and with block k + 1
        // within `half` of its end.
        const uint64_t first = range.begin > half ? (range.begin - half) / hop : 0;
        // With hop 100 and overlap 20, a change over [305, 308) is read by blocks 2 and 3: (305 -
        // 10) / 100 = 2 and (308 + 10 - 1) / 100 = 3. The output reached is then [190, 410), ten
        // frames of blending beyond those blocks on either side. An end too close to the 64-bit
        // limit takes the highest block number instead of wrapping.
        const uint64_t last = range.end > UINT64_MAX - half ? UINT64_MAX / hop : (range.end + half - 1) / hop;
        const uint64_t begin = first == 0 ? 0 : (first - 1) * hop + (half >= hop ? 0 : hop - half);
        // Near the top of the range the end becomes UINT64_MAX, since the multiplication could
        // overflow.
        const uint64_t end = last >= UINT64_MAX / hop - 2 ? UINT64_MAX : (last + 1) * hop + std::min(half, hop);
        reach.push_back({begin, end});
    }
    return MergeRanges(std::move(reach));
}

} // namespace hvsinger2
