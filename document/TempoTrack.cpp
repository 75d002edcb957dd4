/*
 * Keeps a song's tempo marks in a tree and answers time conversions from a cached map. Edits go
 * through the one-per-clock helpers of the base class; the tree's listener calls then copy the
 * marks into events_ and empty the map, and the next conversion refills it from that copy.
 */
#include "document/TempoTrack.h"

#include "document/EventTrees.h"
#include "document/SongTreeIds.h"

#include <cmath>

TempoTrack::TempoTrack() : EventTrack(SongTreeIds::Tempo)
{
    const juce::ScopedLock lock(trackLock_);
    // The listener is added only after this first mark, so the copy in events_ has to be filled by
    // hand below.
    tree_.addChild(CreateTempoTree(0, 120.0), 0, nullptr);
    map_.Clear();
    events_ = TempoMap::ReadEvents(tree_);
    tree_.addListener(this);
}

TempoTrack::~TempoTrack()
{
    // The tree may outlive the track inside an undo history.
    tree_.removeListener(this);
}

bool TempoTrack::IsValidEvent(const juce::ValueTree& event) const
{
    if (!event.hasType(SongTreeIds::Sound) || event.getNumProperties() != 2 ||
        !HasIntProperty(event, SongTreeIds::Clock))
        return false;
    const juce::var* tempo = event.getPropertyPointer(SongTreeIds::Tempo);
    if (tempo == nullptr || !tempo->isDouble())
        return false;
    // NaN, infinite, zero or negative tempos would make every later second NaN, stand still or run
    // backwards.
    const double bpm = *tempo;
    return std::isfinite(bpm) && bpm > 0.0;
}

void TempoTrack::Clear(juce::UndoManager* undo)
{
    const juce::ScopedLock lock(trackLock_);
    ClearToDefault(CreateTempoTree(0, 120.0), undo);
    map_.Clear();
}

bool TempoTrack::ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo)
{
    const juce::ScopedLock lock(trackLock_);
    // The lock stays held through the edit, so no conversion can refill the map from the old
    // events in between.
    map_.Clear();
    return ChangeOnePerClock(index, newEvent, undo);
}

bool TempoTrack::ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                              juce::UndoManager* undo)
{
    const juce::ScopedLock lock(trackLock_);
    map_.Clear();
    return ChangeSeveralOnePerClock(indices, newEvents, undo);
}

bool TempoTrack::AddEvent(const juce::ValueTree& event, juce::UndoManager* undo)
{
    const juce::ScopedLock lock(trackLock_);
    map_.Clear();
    return AddOnePerClock(event, undo);
}

bool TempoTrack::RemoveEvent(int index, juce::UndoManager* undo)
{
    const juce::ScopedLock lock(trackLock_);
    map_.Clear();
    return RemoveAt(index, undo);
}

void TempoTrack::GetTempo(int clock, double& tempo) const
{
    int index = -1;
    // Relies on marks sorted by clock: the walk stops at the first one past the clock.
    for (int i = 0; i < tree_.getNumChildren() && ClockOf(tree_.getChild(i)) <= clock; ++i)
        index = i;
    tempo = index >= 0 ? static_cast<double>(tree_.getChild(index).getProperty(SongTreeIds::Tempo)) : 120.0;
}

void TempoTrack::TreeChanged()
{
    const juce::ScopedLock lock(trackLock_);
    // Copy and clearing share one lock; otherwise a conversion could rebuild from old marks and
    // keep them cached.
    events_ = TempoMap::ReadEvents(tree_);
    map_.Clear();
}

void TempoTrack::RebuildIfEmpty() const
{
    if (map_.IsEmpty())
        map_.Rebuild(events_);
}

Seconds TempoTrack::ClockToSeconds(Clock clock) const
{
    // Covers rebuild and lookup together, so a change cannot empty the map between the two.
    const juce::ScopedLock lock(trackLock_);
    RebuildIfEmpty();
    return map_.ClockToSeconds(clock);
}

Clock TempoTrack::SecondsToClock(Seconds seconds) const
{
    const juce::ScopedLock lock(trackLock_);
    RebuildIfEmpty();
    return map_.SecondsToClock(seconds);
}
