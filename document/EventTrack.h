#pragma once
// One list of timed events of the song document, kept as the children of one property tree in
// ascending Clock order. Each subclass decides which events it accepts and what an edit does to
// the neighbouring events. Every edit takes the caller's undo manager (or null) and makes all its
// tree changes through it, so that it joins the caller's transaction.
//
// Message thread only, except where `TempoTrack` says otherwise.

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class EventTrack
{
public:
    explicit EventTrack(const juce::Identifier& treeType);
    virtual ~EventTrack();
    EventTrack(const EventTrack&) = delete;
    EventTrack& operator=(const EventTrack&) = delete;

    // Whether the track accepts the event: its node type, property count and exact value types.
    virtual bool IsValidEvent(const juce::ValueTree& event) const = 0;
    // Removes every event and puts the default event back, if the track has one. Leaves the
    // modified flag alone.
    virtual void Clear(juce::UndoManager* undo) = 0;
    virtual bool ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo) = 0;
    // `indices` must be distinct and as many as `newEvents`; a repeated index is refused.
    virtual bool ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                              juce::UndoManager* undo) = 0;
    // Inserts a copy: the caller keeps its tree.
    virtual bool AddEvent(const juce::ValueTree& event, juce::UndoManager* undo) = 0;
    virtual bool RemoveEvent(int index, juce::UndoManager* undo) = 0;

    int GetNumEvents() const;
    // Deep copies, or an invalid tree when there is no such event; changes go back through
    // ChangeEvent or ChangeEvents.
    juce::ValueTree GetEvent(int index) const;
    juce::ValueTree GetLastEvent() const;
    // The event in force at the clock (the last with Clock <= clock) and its index; index -1 and an
    // invalid tree before the first event.
    juce::ValueTree GetEventAt(int clock, int& index) const;
    // The first event whose Clock equals the clock.
    juce::ValueTree FindEventAtClock(int clock) const;

    // Set by every AddEvent, ChangeEvent, ChangeEvents and RemoveEvent, refused or not (the note
    // track's ChangeEvent excepted); never cleared.
    bool IsModified() const { return modified_; }

    // The track's own tree, to listen to and to write out. Edit it only through the operations
    // above: a change made directly bypasses the track's rules.
    juce::ValueTree GetTree() const { return tree_; }

    // The Clock of an event as an int (0 when it is missing).
    static int ClockOf(const juce::ValueTree& event);

protected:
    // The edits of the tracks that keep at most one event per Clock (tempo, key, dynamics).
    bool AddOnePerClock(const juce::ValueTree& event, juce::UndoManager* undo);
    bool ChangeOnePerClock(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo);
    bool ChangeSeveralOnePerClock(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                                  juce::UndoManager* undo);
    bool RemoveAt(int index, juce::UndoManager* undo);
    void ClearToDefault(const juce::ValueTree& defaultEvent, juce::UndoManager* undo);

    // Positions 0..n-1 of an index list, highest index first; empty when the lists do not match,
    // are empty, or repeat an index.
    static std::vector<size_t> PositionsByDescendingIndex(const std::vector<int>& indices, size_t newEventCount);

    juce::ValueTree tree_;
    bool modified_ = false;
};

// Inserts a copy of the event after every event with an equal or smaller Clock. Returns the index
// of the event just before the copy, -1 when the copy became the first event.
int InsertEventByClock(juce::ValueTree& trackTree, const juce::ValueTree& event, juce::UndoManager* undo);

// Whether the property exists and holds exactly a 32-bit int (not a 64-bit int, bool or double).
bool HasIntProperty(const juce::ValueTree& event, const juce::Identifier& name);
