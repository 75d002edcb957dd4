/*
 * Supplies the event check and default mark for dynamics and leaves the editing to the shared
 * one-per-clock helpers of the base class. Those helpers call back into IsValidEvent and AddEvent
 * here.
 */
#include "document/DynamicsTrack.h"

#include "document/EventTrees.h"
#include "document/SongTreeIds.h"

namespace ids = SongTreeIds;

DynamicsTrack::DynamicsTrack() : EventTrack(ids::Score)
{
    // No undo manager is passed, so the starting mark can't be undone away.
    tree_.addChild(CreateDynamicsTree(0, 5), 0, nullptr);
}

bool DynamicsTrack::IsValidEvent(const juce::ValueTree& event) const
{
    // The exact property count refuses an event that carries anything besides the two ints.
    return event.hasType(ids::Dynamics) && event.getNumProperties() == 2 && HasIntProperty(event, ids::Clock) &&
           HasIntProperty(event, ids::Value);
}

void DynamicsTrack::Clear(juce::UndoManager* undo)
{
    ClearToDefault(CreateDynamicsTree(0, 5), undo);
}

bool DynamicsTrack::ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo)
{
    return ChangeOnePerClock(index, newEvent, undo);
}

bool DynamicsTrack::ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                                 juce::UndoManager* undo)
{
    return ChangeSeveralOnePerClock(indices, newEvents, undo);
}

bool DynamicsTrack::AddEvent(const juce::ValueTree& event, juce::UndoManager* undo)
{
    return AddOnePerClock(event, undo);
}

bool DynamicsTrack::RemoveEvent(int index, juce::UndoManager* undo)
{
    return RemoveAt(index, undo);
}
