#pragma once
// The cache behind conversions between clocks and seconds: one entry per tempo event in track
// order (tempo, start clock, start seconds), searched by binary search. Empty lists mean "not
// built". Every member takes the map's own recursive lock, so the map can be used from the audio
// thread and the message thread at once.

#include "document/MusicalTime.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class TempoMap
{
public:
    // One tempo event as the map reads it: "Clock" and "Tempo", missing properties as 0.
    struct Event
    {
        int clock = 0;
        double tempo = 0.0;
    };

    TempoMap() = default;
    TempoMap(const TempoMap&) = delete;
    TempoMap& operator=(const TempoMap&) = delete;

    // Message thread (it reads the tree): rebuilds from the "Sound" children of a "Tempo" tree.
    void Rebuild(const juce::ValueTree& tempoEvents);

    // Any thread.
    void Rebuild(const std::vector<Event>& events);
    void Clear();
    bool IsEmpty() const;
    int GetNumEntries() const;
    // The entry at the index; the last entry for an index outside the lists; 120.0, clock 0 and
    // 0.0 s when the map is empty.
    double GetTempo(int index) const;
    Clock GetClock(int index) const;
    Seconds GetSeconds(int index) const;
    // 0 s for clocks at or before 0. The entry in force is the last whose start clock is not above
    // the clock; a tempo of 0 stands still. Before the first entry the time runs at 120 BPM.
    Seconds ClockToSeconds(Clock clock) const;
    // Clock 0 for 0 s, negative or NaN seconds; otherwise rounded half away from zero and clamped
    // to the 32-bit clock range. Before the first entry's start the time runs at 120 BPM.
    Clock SecondsToClock(Seconds seconds) const;

    // The events of a "Tempo" tree as the map reads them. Message thread (it reads the tree).
    static std::vector<Event> ReadEvents(const juce::ValueTree& tempoEvents);

private:
    // Index of the last entry whose key is not above x (0 before the first); call under lock_.
    template <typename Key>
    int Search(const std::vector<Key>& keys, Key x) const;
    double TempoAt(int index) const;
    double ClockAt(int index) const;
    double SecondsAt(int index) const;

    mutable juce::CriticalSection lock_;
    std::vector<double> tempos_;
    std::vector<int> clocks_;
    std::vector<double> seconds_;
};
