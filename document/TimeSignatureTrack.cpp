/*
 * Turns clocks into measure positions and back by walking the track's events in order, and edits
 * the track without changing the measure numbers of the events that stay. An edit first takes one
 * measure number per event, next removes or inserts in the tree and in that list at the same
 * index, and then recomputes the clocks from the list. The list and the tree's children must
 * therefore match one to one throughout an edit, and measure numbers must be read before the first
 * change to the tree.
 */
#include "document/TimeSignatureTrack.h"

#include "document/EventTrees.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ids = SongTreeIds;

namespace
{
constexpr int kMaxBeats = 999;

int BeatsOf(const juce::ValueTree& event)
{
    return event.getProperty(ids::Beats);
}

int BeatTypeOf(const juce::ValueTree& event)
{
    return event.getProperty(ids::BeatType);
}

// Integer measure length in clocks. The track only holds events whose length is at least 1; a tree
// changed behind its back with a shorter one counts as 4/4 instead of dividing by zero.
std::int64_t MeasureLengthOf(int beats, int beatType)
{
    // The integer division drops any remainder: 3/4 gives 11520 / 4 = 2880 clocks, and 5/7 gives
    // 19200 / 7 = 2742.
    if (beatType < 1)
        return 3840;
    const std::int64_t length = static_cast<std::int64_t>(beats) * 3840 / beatType;
    return length >= 1 ? length : 3840;
}

std::int64_t MeasureLengthOf(const juce::ValueTree& event)
{
    return MeasureLengthOf(BeatsOf(event), BeatTypeOf(event));
}

// The same length as a 64-bit float, for measure positions.
double FractionalMeasureLengthOf(const juce::ValueTree& event)
{
    // Tests the integer length, not the fraction, so that both length functions fall back to 4/4
    // for the same events.
    const int beats = BeatsOf(event);
    const int beatType = BeatTypeOf(event);
    if (beatType < 1 || static_cast<std::int64_t>(beats) * 3840 / beatType < 1)
        return 3840.0;
    return beats * 3840.0 / beatType;
}
} // namespace

TimeSignatureTrack::TimeSignatureTrack() : EventTrack(ids::Beat)
{
    tree_.addChild(CreateTimeSignatureTree(0, 4, 4), 0, nullptr);
}

bool TimeSignatureTrack::IsValidEvent(const juce::ValueTree& event) const
{
    if (!event.hasType(ids::Time) || event.getNumProperties() != 3 || !HasIntProperty(event, ids::Clock) ||
        !HasIntProperty(event, ids::Beats) || !HasIntProperty(event, ids::BeatType))
        return false;
    // BeatType need not be a power of two, but it is bounded through the length: 1/4000 gives 3840
    // / 4000 = 0 and is refused, while 2/4000 gives 1 and passes.
    const int beats = BeatsOf(event);
    const int beatType = BeatTypeOf(event);
    return beats >= 1 && beats <= kMaxBeats && beatType >= 1 && static_cast<std::int64_t>(beats) * 3840 / beatType >= 1;
}

void TimeSignatureTrack::Clear(juce::UndoManager* undo)
{
    ClearToDefault(CreateTimeSignatureTree(0, 4, 4), undo);
}

void TimeSignatureTrack::GetTimeSignature(int clock, int& beats, int& beatType) const
{
    // Stops at the first event past the clock, so it relies on the children being in clock order.
    // An event exactly at the clock is already in force.
    int index = -1;
    for (int i = 0; i < tree_.getNumChildren() && ClockOf(tree_.getChild(i)) <= clock; ++i)
        index = i;
    if (index < 0)
    {
        beats = beatType = 4;
        return;
    }
    beats = BeatsOf(tree_.getChild(index));
    beatType = BeatTypeOf(tree_.getChild(index));
}

int TimeSignatureTrack::GetMeasureLength(int clock) const
{
    int beats = 4;
    int beatType = 4;
    GetTimeSignature(clock, beats, beatType);
    // Fits an int for valid events: the longest, 999/1, lasts 3836160 clocks.
    return static_cast<int>(MeasureLengthOf(beats, beatType));
}

// Adds up the measures of each signature that ends before the clock, then the part within the
// current one. With 4/4 at 0 and 3/4 at 7680, clock 10560 gives 7680 / 3840 = 2, plus 2880 / 2880
// = 1, so 3.0.
MeasurePosition TimeSignatureTrack::ClockToMeasure(Clock clock) const
{
    const int count = tree_.getNumChildren();
    // The loop ends only at the last child or at a later event, so an empty track has to be
    // answered here.
    if (count == 0)
        return MeasurePosition{0.0};
    const double x = clock.value;
    double sum = 0.0;
    for (int i = 0;; ++i)
    {
        const juce::ValueTree event = tree_.getChild(i);
        const double c = ClockOf(event);
        const double length = FractionalMeasureLengthOf(event);
        if (i == count - 1)
            return MeasurePosition{(x - c) / length + sum};
        const double f = ClockOf(tree_.getChild(i + 1));
        // A clock exactly on the next event is still measured with the earlier signature, which
        // counts the full span up to it. A clock before the first event gives a negative position
        // here.
        if (f >= x)
            return MeasurePosition{(x - c) / length + sum};
        sum += (f - c) / length;
    }
}

// The inverse walk in whole measures: b is the measure at which event i starts. With 4/4 at 0 and
// 3/4 at 7680, measure 3 passes the first event (f = 2) and gives 7680 + 2880 * (3 - 2) = 10560.
Clock TimeSignatureTrack::MeasureToClock(MeasureNumber measure) const
{
    const int count = tree_.getNumChildren();
    if (measure.value <= 0 || count == 0)
        return Clock{0};
    // In 64 bits: a large measure number or a late signature would overflow 32.
    const std::int64_t m = measure.value;
    std::int64_t b = 0;
    for (int i = 0;; ++i)
    {
        const juce::ValueTree event = tree_.getChild(i);
        const std::int64_t d = ClockOf(event);
        const std::int64_t length = MeasureLengthOf(event);
        if (i == count - 1)
            return Clock{ClampToClockRange(d + length * (m - b))};
        const std::int64_t f = (ClockOf(tree_.getChild(i + 1)) - d) / length + b;
        if (m <= f)
            return Clock{ClampToClockRange(d + length * (m - b))};
        b = f;
    }
}

int TimeSignatureTrack::MeasureOf(int clock) const
{
    // Floor, not truncation: in 4/4 clock -1 lies in measure -1, not 0.
    return ClampToClockRange(std::floor(ClockToMeasure(Clock{clock}).value));
}

// Entry i belongs to child i. The numbers hold only for the present layout, since each depends on
// the signatures before it.
std::vector<int> TimeSignatureTrack::ListMeasures() const
{
    std::vector<int> measures;
    measures.reserve(static_cast<size_t>(tree_.getNumChildren()));
    for (const auto& event : tree_)
        measures.push_back(MeasureOf(ClockOf(event)));
    return measures;
}

// Rebuilds the clocks from the front, using only the differences between neighbouring entries. The
// first event goes to 0 whatever its entry. Measures {0, 2, 4} with 4/4 then 3/4 give clocks 0,
// 7680 and 7680 + 2 * 2880 = 13440.
void TimeSignatureTrack::RealignToMeasures(juce::ValueTree& trackTree, const std::vector<int>& measures,
                                           juce::UndoManager* undo)
{
    const int count = std::min(trackTree.getNumChildren(), static_cast<int>(measures.size()));
    if (count == 0)
        return;
    std::int64_t a = 0;
    for (int i = 0; i < count; ++i)
    {
        juce::ValueTree event = trackTree.getChild(i);
        const int clock = ClampToClockRange(a);
        if (ClockOf(event) != clock)
            event.setProperty(ids::Clock, clock, undo);
        if (i == count - 1)
            break;
        const std::int64_t d =
            static_cast<std::int64_t>(measures[static_cast<size_t>(i) + 1]) - measures[static_cast<size_t>(i)];
        // An entry that is not above the one before leaves the clock where it is, so both events
        // share it. The sum stops at the largest 32-bit clock.
        if (d >= 1)
            a = std::min<std::int64_t>(a + MeasureLengthOf(event) * d, std::numeric_limits<std::int32_t>::max());
    }
}

void TimeSignatureTrack::RemoveSameMeasureDuplicates(juce::ValueTree& trackTree, std::vector<int>& measures,
                                                     juce::UndoManager* undo)
{
    size_t j = 1;
    while (j < measures.size())
    {
        // Removes the earlier of two equal neighbours and keeps j, as the next pair has moved into
        // place: {0, 2, 2, 3} becomes {0, 2, 3}. Clocks stay right after a realign, because equal
        // entries already share a clock and the later signature set the distance to what follows.
        if (measures[j] == measures[j - 1])
        {
            trackTree.removeChild(static_cast<int>(j - 1), undo);
            measures.erase(measures.begin() + static_cast<std::ptrdiff_t>(j - 1));
        }
        else
        {
            ++j;
        }
    }
}

void TimeSignatureTrack::RemoveEventsAtClock(int clock, std::vector<int>& measures, juce::UndoManager* undo)
{
    // Runs backwards so that a removal does not shift the indices still to be visited.
    for (int i = tree_.getNumChildren() - 1; i >= 0; --i)
    {
        if (ClockOf(tree_.getChild(i)) == clock)
        {
            tree_.removeChild(i, undo);
            measures.erase(measures.begin() + i);
        }
    }
}

void TimeSignatureTrack::InsertAndRealign(const juce::ValueTree& event, int measure, std::vector<int>& measures,
                                          juce::UndoManager* undo)
{
    // The result is taken as the index of the event in front of the new one, so its entry goes one
    // further, at the new event's own index.
    const int before = InsertEventByClock(tree_, event, undo);
    measures.insert(measures.begin() + (before + 1), measure);
    RealignToMeasures(tree_, measures, undo);
}

bool TimeSignatureTrack::AddEvent(const juce::ValueTree& event, juce::UndoManager* undo)
{
    modified_ = true;
    if (!IsValidEvent(event))
        return false;
    std::vector<int> measures = ListMeasures();
    const int clock = ClockOf(event);
    // Read before anything is removed, since a removal changes the measure lengths behind this
    // number. In plain 4/4, an event given at clock 5000 is in measure 1 and ends up at 3840.
    const int measure = MeasureOf(clock);
    RemoveEventsAtClock(clock, measures, undo);
    InsertAndRealign(event, measure, measures, undo);
    return true;
}

bool TimeSignatureTrack::ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo)
{
    modified_ = true;
    if (!IsValidEvent(newEvent))
        return false;
    const int clock = ClockOf(newEvent);
    // Measured with the old event still in place, so the new clock is read in the layout the
    // caller sees.
    const int measure = MeasureOf(clock);
    if (index < 0 || index >= tree_.getNumChildren())
        return false;
    std::vector<int> measures = ListMeasures();
    tree_.removeChild(index, undo);
    measures.erase(measures.begin() + index);
    RemoveEventsAtClock(clock, measures, undo);
    InsertAndRealign(newEvent, measure, measures, undo);
    return true;
}

bool TimeSignatureTrack::RemoveEvent(int index, juce::UndoManager* undo)
{
    modified_ = true;
    if (index < 0 || index >= tree_.getNumChildren())
        return false;
    std::vector<int> measures = ListMeasures();
    tree_.removeChild(index, undo);
    measures.erase(measures.begin() + index);
    // When the first event goes, the next one moves to clock 0 and the rest keep their distance
    // from it in measures. Removing the sole event leaves an empty track, which reads as 4/4.
    RealignToMeasures(tree_, measures, undo);
    return true;
}

bool TimeSignatureTrack::ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                                      juce::UndoManager* undo)
{
    modified_ = true;
    const auto positions = PositionsByDescendingIndex(indices, newEvents.size());
    if (positions.empty())
        return false;
    std::vector<int> measures = ListMeasures();
    // Goes from the highest index down, so the caller's remaining indices still name the same
    // events.
    for (size_t position : positions)
    {
        const int index = indices[position];
        if (!IsValidEvent(newEvents[position]) || index < 0 || index >= tree_.getNumChildren())
            return false;
        tree_.removeChild(index, undo);
        measures.erase(measures.begin() + index);
    }
    RealignToMeasures(tree_, measures, undo);
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    {
        const juce::ValueTree& event = newEvents[*it];
        // Unlike in ChangeEvent, the measure is read from the layout as it stands after the
        // removals and the earlier insertions, so the order of insertion matters.
        InsertAndRealign(event, MeasureOf(ClockOf(event)), measures, undo);
        RemoveSameMeasureDuplicates(tree_, measures, undo);
    }
    return true;
}
