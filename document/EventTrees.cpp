/*
 * Builds the property trees of notes, tempo marks, time signatures, keys and dynamics marks, one
 * free function for each kind. The functions share no state: each fills a fresh node without an
 * undo manager, since nobody else holds the node yet, and returns it for a track to copy in.
 */
#include "document/EventTrees.h"

#include "document/SongTreeIds.h"

#include <algorithm>

namespace ids = SongTreeIds;

juce::ValueTree CreateNoteTree(int clock, int duration, const std::string& lyricUtf8, int noteNumber, int slur,
                               int syllabic, bool accent, bool staccato, bool breath, bool doReMi)
{
    juce::ValueTree note(ids::Note);
    note.setProperty(ids::Clock, std::max(clock, 0), nullptr);
    note.setProperty(ids::Duration, std::max(duration, 0), nullptr);
    // Note number 59 gives step 11 and octave 4, and 60 gives step 0 and octave 5. C++ division
    // truncates toward zero, so -1 gives step -1 in octave 0.
    note.setProperty(ids::PitchStep, noteNumber % 12, nullptr);
    note.setProperty(ids::PitchOctave, noteNumber / 12, nullptr);
    const juce::String lyric = juce::String::fromUTF8(lyricUtf8.data(), static_cast<int>(lyricUtf8.size()));
    note.setProperty(ids::Lyric, syllabic == 2 || syllabic == 3 ? "-" + lyric : lyric, nullptr);
    note.setProperty(ids::Syllabic, syllabic, nullptr);
    // A note without marks carries six properties and each mark adds one, which matters to a track
    // that checks the property count.
    if (accent)
        note.setProperty(ids::Accent, true, nullptr);
    if (staccato)
        note.setProperty(ids::Staccato, true, nullptr);
    if (breath)
        note.setProperty(ids::Breath, true, nullptr);
    // One code selects start or stop, so a note built here never carries both; any other code adds
    // neither.
    if (slur == kSlurStart)
        note.setProperty(ids::SlurStart, true, nullptr);
    if (slur == kSlurStop)
        note.setProperty(ids::SlurStop, true, nullptr);
    if (doReMi)
        note.setProperty(ids::DoReMi, true, nullptr);
    return note;
}

juce::ValueTree CreateTempoTree(int clock, double bpm)
{
    juce::ValueTree tempo(ids::Sound);
    tempo.setProperty(ids::Clock, std::max(clock, 0), nullptr);
    // A double even for whole tempos (120 goes in as 120.0), because tracks check exact value
    // types.
    tempo.setProperty(ids::Tempo, bpm, nullptr);
    return tempo;
}

juce::ValueTree CreateTimeSignatureTree(int clock, int beats, int beatType)
{
    juce::ValueTree time(ids::Time);
    time.setProperty(ids::Clock, std::max(clock, 0), nullptr);
    time.setProperty(ids::Beats, beats, nullptr);
    time.setProperty(ids::BeatType, beatType, nullptr);
    return time;
}

juce::ValueTree CreateKeyTree(int clock, int mode, int fifths)
{
    juce::ValueTree key(ids::Key);
    key.setProperty(ids::Clock, std::max(clock, 0), nullptr);
    key.setProperty(ids::Fifths, fifths, nullptr);
    key.setProperty(ids::Mode, mode, nullptr);
    return key;
}

juce::ValueTree CreateDynamicsTree(int clock, int value)
{
    juce::ValueTree dynamics(ids::Dynamics);
    dynamics.setProperty(ids::Clock, std::max(clock, 0), nullptr);
    dynamics.setProperty(ids::Value, value, nullptr);
    return dynamics;
}
