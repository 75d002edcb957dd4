#pragma once
// The dynamics marks of a song: "Dynamics" events {Clock, Value} in a "Score" tree, at most one per
// Clock. Value indexes "pppp", "ppp", "pp", "p", "mp", "N", "mf", "f", "ff", "fff", "ffff".
//
// Message thread only.

#include "document/EventTrack.h"

class DynamicsTrack : public EventTrack
{
public:
    // Starts with {Clock 0, Value 5} ("N").
    DynamicsTrack();

    // Exactly Clock and Value, both ints; no ranges.
    bool IsValidEvent(const juce::ValueTree& event) const override;
    void Clear(juce::UndoManager* undo) override;
    bool ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo) override;
    bool ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                      juce::UndoManager* undo) override;
    bool AddEvent(const juce::ValueTree& event, juce::UndoManager* undo) override;
    bool RemoveEvent(int index, juce::UndoManager* undo) override;
};
