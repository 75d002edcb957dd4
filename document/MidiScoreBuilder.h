#pragma once
// Collects the notes, tempo marks and time signatures of MIDI events in a private song of its own
// (clocks, 960 per quarter note), and snaps the notes to a grid, before a caller copies the result
// into a document. Monophonic: a note-on while another note is pending drops the earlier one.
//
// Message thread (the tracks are document tracks).

#include "document/NoteTrack.h"
#include "document/TempoTrack.h"
#include "document/TimeSignatureTrack.h"

#include <juce_core/juce_core.h>

#include <vector>

class Score;

class MidiScoreBuilder
{
public:
    // `score` gives the key for key-relative solfege; not owned.
    explicit MidiScoreBuilder(Score& score);

    void Reset(double grid, bool keyRelativeSolfege, const juce::String& defaultLyric);
    void NoteOn(double clock, int noteNumber);
    // Closes the pending note of this number; `language` is the lyric language of the solfege.
    void AddNote(double endClock, int noteNumber, int language);
    void AddTempo(int clock, double bpm);
    void AddTimeSignature(int clock, int beats, int beatType);
    void QuantizeNotes();

    TempoTrack& GetTempoTrack() { return tempoTrack_; }
    TimeSignatureTrack& GetTimeSignatureTrack() { return timeSignatureTrack_; }
    NoteTrack& GetNoteTrack() { return noteTrack_; }
    double GetGrid() const { return grid_; }

private:
    struct Record
    {
        int start = 0, end = 0, snappedStart = 0, snappedEnd = 0;
        bool merged = false;
    };

    Score* score_;
    int earliestRecordedClock_ = 0;
    bool notePending_ = false;
    int pendingStart_ = 0;
    int pendingNote_ = 0;
    TempoTrack tempoTrack_;
    TimeSignatureTrack timeSignatureTrack_;
    NoteTrack noteTrack_;
    double grid_ = 40.0;
    bool recordingFirst_ = true, recordingSecond_ = true;
    bool keyRelativeSolfege_ = false;
    juce::String defaultLyric_;
    std::vector<Record> records_;
};
