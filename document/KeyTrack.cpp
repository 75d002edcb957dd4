/*
 * Keeps a song's key events in one value tree, checking their form and reading them by index,
 * while the edits go to shared helpers of EventTrack. Adding and changing pass through the
 * one-per-clock helpers, so calls that write to the tree directly would bypass that rule. The
 * caller's undo manager is handed on with each edit.
 */
#include "document/KeyTrack.h"

#include "document/EventTrees.h"
#include "document/SongTreeIds.h"

#include <algorithm>

namespace ids = SongTreeIds;

KeyTrack::KeyTrack() : EventTrack(ids::Score)
{
    // Added with a null undo manager, so undo can't take the starting event away.
    tree_.addChild(CreateKeyTree(0, 0, 0), 0, nullptr);
}

bool KeyTrack::IsValidEvent(const juce::ValueTree& event) const
{
    // The exact property count rejects an event that carries anything beyond the three ints.
    return event.hasType(ids::Key) && event.getNumProperties() == 3 && HasIntProperty(event, ids::Clock) &&
           HasIntProperty(event, ids::Fifths) && HasIntProperty(event, ids::Mode);
}

void KeyTrack::Clear(juce::UndoManager* undo)
{
    ClearToDefault(CreateKeyTree(0, 0, 0), undo);
}

bool KeyTrack::ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo)
{
    return ChangeOnePerClock(index, newEvent, undo);
}

bool KeyTrack::ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                            juce::UndoManager* undo)
{
    return ChangeSeveralOnePerClock(indices, newEvents, undo);
}

bool KeyTrack::AddEvent(const juce::ValueTree& event, juce::UndoManager* undo)
{
    return AddOnePerClock(event, undo);
}

bool KeyTrack::RemoveEvent(int index, juce::UndoManager* undo)
{
    return RemoveAt(index, undo);
}

bool KeyTrack::GetKey(int index, int& clock, int& mode, int& fifths) const
{
    const int count = GetNumEvents();
    // Must come before the clamp, whose upper bound would be -1 for an empty track.
    if (count == 0)
    {
        clock = mode = fifths = 0;
        return false;
    }
    const int reported = std::clamp(index, 0, count - 1);
    const juce::ValueTree event = tree_.getChild(reported);
    clock = event.getProperty(ids::Clock);
    mode = event.getProperty(ids::Mode);
    fifths = event.getProperty(ids::Fifths);
    return reported == index;
}
