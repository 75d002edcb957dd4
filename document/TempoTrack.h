#pragma once
// The tempo marks of a song ("Sound" events {Clock, Tempo in beats per minute} in a "Tempo" tree)
// and the conversions between clocks and seconds, which any thread may make. Conversions use the
// cached `TempoMap`; every change of the tree clears it (also one made by undo or redo, or a
// property set directly on an event), and the next conversion rebuilds it.
//
// Locks: the track lock, held for a whole edit and a whole conversion, then the map's lock; both
// recursive. Conversions never read the tree, which undo and redo change without the track lock:
// they rebuild the map from a copy of the events that each change of the tree refreshes on the
// message thread, under the track lock.

#include "document/EventTrack.h"
#include "document/MusicalTime.h"
#include "document/TempoMap.h"

class TempoTrack : public EventTrack, private juce::ValueTree::Listener
{
public:
    // Message thread: starts with {Clock 0, Tempo 120.0}.
    TempoTrack();
    ~TempoTrack() override;

    // Message thread. Refuses all but "Sound" events of exactly Clock (int) and Tempo (a 64-bit
    // float that is finite and above 0).
    bool IsValidEvent(const juce::ValueTree& event) const override;
    void Clear(juce::UndoManager* undo) override;
    bool ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo) override;
    bool ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                      juce::UndoManager* undo) override;
    bool AddEvent(const juce::ValueTree& event, juce::UndoManager* undo) override;
    bool RemoveEvent(int index, juce::UndoManager* undo) override;
    // Message thread: the tempo in force at the clock, 120.0 before the first mark.
    void GetTempo(int clock, double& tempo) const;

    // Any thread.
    Seconds ClockToSeconds(Clock clock) const;
    Clock SecondsToClock(Seconds seconds) const;
    // Any thread; the map as the last conversion left it (empty after a change until the next one).
    const TempoMap& GetTempoMap() const { return map_; }

private:
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { TreeChanged(); }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { TreeChanged(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { TreeChanged(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { TreeChanged(); }
    void TreeChanged();
    // Under the track lock.
    void RebuildIfEmpty() const;

    mutable juce::CriticalSection trackLock_;
    mutable TempoMap map_;
    std::vector<TempoMap::Event> events_; // guarded by trackLock_
};
