#pragma once
// The key signatures of a song: "Key" events {Clock, Fifths, Mode} in a "Score" tree, at most one
// per Clock. Fifths counts sharps (positive) or flats (negative); Mode 0 is major, 1 minor.
//
// Message thread only.

#include "document/EventTrack.h"

class KeyTrack : public EventTrack
{
public:
    // Starts with {Clock 0, Fifths 0, Mode 0} (C major).
    KeyTrack();

    // Exactly Clock, Fifths and Mode, all ints; no ranges.
    bool IsValidEvent(const juce::ValueTree& event) const override;
    void Clear(juce::UndoManager* undo) override;
    bool ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo) override;
    bool ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                      juce::UndoManager* undo) override;
    bool AddEvent(const juce::ValueTree& event, juce::UndoManager* undo) override;
    bool RemoveEvent(int index, juce::UndoManager* undo) override;

    // The key event at the index. With no events everything is 0 and the result false; an index
    // before the first or past the last reports that end's event and gives false.
    bool GetKey(int index, int& clock, int& mode, int& fifths) const;
};
