/*
 * Stores events as children of one tree in ascending Clock order and hands out copies, so callers
 * can't edit the track through what they read. Edits remove the old event and insert the new one
 * by clock instead of altering it in place. The change helpers insert through the virtual
 * AddEvent, so a subclass's own rules apply there too. Adding, changing and removing set the
 * modified flag first, even when the edit is then refused.
 */
#include "document/EventTrack.h"

#include "document/SongTreeIds.h"

#include <algorithm>
#include <numeric>

EventTrack::EventTrack(const juce::Identifier& treeType) : tree_(treeType) {}

EventTrack::~EventTrack() = default;

int EventTrack::GetNumEvents() const
{
    return tree_.isValid() ? tree_.getNumChildren() : 0;
}

juce::ValueTree EventTrack::GetEvent(int index) const
{
    if (index < 0 || index >= GetNumEvents())
        return {};
    return tree_.getChild(index).createCopy();
}

juce::ValueTree EventTrack::GetLastEvent() const
{
    // For an empty track the index is -1, which GetEvent answers with an invalid tree.
    return GetEvent(GetNumEvents() - 1);
}

// Finds the last event at or before the clock, relying on ascending order. With events at 0, 960
// and 1920, clock 1000 stops the scan at 2 and gives index 1. Before the first event the index is
// -1 and the tree invalid.
juce::ValueTree EventTrack::GetEventAt(int clock, int& index) const
{
    const int count = GetNumEvents();
    int next = 0;
    while (next < count && ClockOf(tree_.getChild(next)) <= clock)
        ++next;
    index = next - 1;
    return index >= 0 ? tree_.getChild(index).createCopy() : juce::ValueTree();
}

juce::ValueTree EventTrack::FindEventAtClock(int clock) const
{
    const int count = GetNumEvents();
    for (int i = 0; i < count; ++i)
        if (ClockOf(tree_.getChild(i)) == clock)
            return tree_.getChild(i).createCopy();
    return {};
}

int EventTrack::ClockOf(const juce::ValueTree& event)
{
    // A missing Clock reads as 0, so validity has to be checked separately.
    return static_cast<int>(event.getProperty(SongTreeIds::Clock));
}

bool EventTrack::AddOnePerClock(const juce::ValueTree& event, juce::UndoManager* undo)
{
    modified_ = true;
    if (!IsValidEvent(event))
        return false;
    const int clock = ClockOf(event);
    for (int i = 0; i < tree_.getNumChildren(); ++i)
    {
        // One removal is enough, as the track holds at most one event per clock.
        if (ClockOf(tree_.getChild(i)) == clock)
        {
            tree_.removeChild(i, undo);
            break;
        }
    }
    InsertEventByClock(tree_, event, undo);
    return true;
}

bool EventTrack::ChangeOnePerClock(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo)
{
    modified_ = true;
    if (!IsValidEvent(newEvent) || index < 0 || index >= tree_.getNumChildren())
        return false;
    // Removing first lets the new event keep its own clock. If it lands on another event's clock,
    // it replaces that one: changing the event at 960 to clock 0 leaves a single event at 0.
    tree_.removeChild(index, undo);
    return AddEvent(newEvent, undo);
}

bool EventTrack::ChangeSeveralOnePerClock(const std::vector<int>& indices,
                                          const std::vector<juce::ValueTree>& newEvents, juce::UndoManager* undo)
{
    modified_ = true;
    const auto positions = PositionsByDescendingIndex(indices, newEvents.size());
    if (positions.empty())
        return false;
    // Validation and removal alternate: a refusal leaves the earlier removals inside the caller's
    // transaction, for it to roll back.
    for (size_t position : positions)
    {
        // Indices come in descending order, so removing 5 doesn't shift a pending 2.
        const int index = indices[position];
        if (!IsValidEvent(newEvents[position]) || index < 0 || index >= tree_.getNumChildren())
            return false;
        tree_.removeChild(index, undo);
    }
    // Insertion waits until all removals are done, since it would shift the indices still to be
    // removed.
    for (size_t position : positions)
        if (!AddEvent(newEvents[position], undo))
            return false;
    return true;
}

bool EventTrack::RemoveAt(int index, juce::UndoManager* undo)
{
    modified_ = true;
    if (index < 0 || index >= tree_.getNumChildren())
        return false;
    tree_.removeChild(index, undo);
    return true;
}

void EventTrack::ClearToDefault(const juce::ValueTree& defaultEvent, juce::UndoManager* undo)
{
    tree_.removeAllChildren(undo);
    tree_.addChild(defaultEvent.createCopy(), 0, undo);
}

// Sorts positions in the argument lists, not the indices themselves: {2, 5, 3} gives {1, 2, 0}. An
// empty result means refusal: no indices, unequal lengths or a repeated index, which sorting has
// made adjacent.
std::vector<size_t> EventTrack::PositionsByDescendingIndex(const std::vector<int>& indices, size_t newEventCount)
{
    if (indices.empty() || indices.size() != newEventCount)
        return {};
    std::vector<size_t> positions(indices.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) { return indices[a] > indices[b]; });
    for (size_t i = 1; i < positions.size(); ++i)
        if (indices[positions[i]] == indices[positions[i - 1]])
            return {};
    return positions;
}

// Returns the index of the event just before the new one, or -1 when the new one comes first. With
// events at 0 and 960, inserting 480 puts it at index 1 and returns 0. Copies are added because a
// tree node can have only one parent.
int InsertEventByClock(juce::ValueTree& trackTree, const juce::ValueTree& event, juce::UndoManager* undo)
{
    const int count = trackTree.getNumChildren();
    const int clock = EventTrack::ClockOf(event);
    if (count == 0 || EventTrack::ClockOf(trackTree.getChild(count - 1)) < clock)
    {
        trackTree.addChild(event.createCopy(), -1, undo);
        return count - 1;
    }
    if (clock < EventTrack::ClockOf(trackTree.getChild(0)))
    {
        trackTree.addChild(event.createCopy(), 0, undo);
        return -1;
    }
    for (int i = 0; i + 1 < count; ++i)
    {
        if (EventTrack::ClockOf(trackTree.getChild(i)) <= clock &&
            clock < EventTrack::ClockOf(trackTree.getChild(i + 1)))
        {
            trackTree.addChild(event.createCopy(), i + 1, undo);
            return i;
        }
    }
    // In an ordered track this is reached when the clock equals that of the last event; the new
    // one goes after it.
    trackTree.addChild(event.createCopy(), -1, undo);
    return count - 1;
}

bool HasIntProperty(const juce::ValueTree& event, const juce::Identifier& name)
{
    const juce::var* value = event.getPropertyPointer(name);
    // Only a 32-bit int passes; a 64-bit, floating-point, bool or text value is refused even if it
    // would convert.
    return value != nullptr && value->isInt();
}
