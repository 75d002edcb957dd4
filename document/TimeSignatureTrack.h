#pragma once
// The time signatures of a song: "Time" events {Clock, Beats, BeatType} in a "Beat" tree. Every
// time signature starts a measure and the first lies at Clock 0: each edit lists the measure number
// of every event before it changes anything, then moves the events back onto the starts of their
// measures. A measure lasts Beats x 3840 / BeatType clocks (integer division); measures are
// numbered from 0.
//
// Message thread only.

#include "document/EventTrack.h"
#include "document/MusicalTime.h"

class TimeSignatureTrack : public EventTrack
{
public:
    // Starts with {Clock 0, Beats 4, BeatType 4}.
    TimeSignatureTrack();

    // Exactly Clock, Beats and BeatType, all ints, with Beats 1-999, BeatType at least 1 and a
    // measure at least one clock long: the measure arithmetic divides by the measure length.
    bool IsValidEvent(const juce::ValueTree& event) const override;
    void Clear(juce::UndoManager* undo) override;
    bool ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo) override;
    bool ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                      juce::UndoManager* undo) override;
    bool AddEvent(const juce::ValueTree& event, juce::UndoManager* undo) override;
    bool RemoveEvent(int index, juce::UndoManager* undo) override;

    // The time signature in force at the clock; 4/4 when none is.
    void GetTimeSignature(int clock, int& beats, int& beatType) const;
    // Clocks per measure of the time signature in force at the clock.
    int GetMeasureLength(int clock) const;
    // The measure position of a clock; negative before clock 0.
    MeasurePosition ClockToMeasure(Clock clock) const;
    // The clock at which the measure starts: 0 for measures at or below 0, clamped to the 32-bit
    // clock range.
    Clock MeasureToClock(MeasureNumber measure) const;

    // Moves each event onto the start of its listed measure (one entry per event).
    static void RealignToMeasures(juce::ValueTree& trackTree, const std::vector<int>& measures,
                                  juce::UndoManager* undo);
    // Of events listed in the same measure, removes all but the last (with their entries).
    static void RemoveSameMeasureDuplicates(juce::ValueTree& trackTree, std::vector<int>& measures,
                                            juce::UndoManager* undo);

private:
    // floor(ClockToMeasure(clock)) as an int.
    int MeasureOf(int clock) const;
    std::vector<int> ListMeasures() const;
    void RemoveEventsAtClock(int clock, std::vector<int>& measures, juce::UndoManager* undo);
    void InsertAndRealign(const juce::ValueTree& event, int measure, std::vector<int>& measures,
                          juce::UndoManager* undo);
};
