#pragma once
// The notes of a song: "Note" events in a "Score" tree, ascending by Clock and never overlapping
// (a note ends at or before the next note's Clock). Placing a note shortens, moves or removes the
// notes it overlaps.
//
// Message thread only.

#include "document/EventTrack.h"

class NoteTrack : public EventTrack
{
public:
    // Starts empty.
    NoteTrack();

    // More than 5 properties, Clock, Duration, PitchStep, PitchOctave and Syllabic ints, Lyric a
    // text, Duration above 0, and Clock + Duration within the 32-bit clock range.
    bool IsValidEvent(const juce::ValueTree& event) const override;
    // Removes every note; there is no default note.
    void Clear(juce::UndoManager* undo) override;
    // Always false, changes nothing and leaves the modified flag alone: notes change through
    // ChangeEvents.
    bool ChangeEvent(int index, const juce::ValueTree& newEvent, juce::UndoManager* undo) override;
    // Checks every new note and every index first: a refusal changes nothing.
    bool ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                      juce::UndoManager* undo) override;
    bool AddEvent(const juce::ValueTree& event, juce::UndoManager* undo) override;
    bool RemoveEvent(int index, juce::UndoManager* undo) override;

    // Set Phoneme or DefaultPhoneme of the note at the index without undo and without touching the
    // modified flag; an index outside the track does nothing.
    void SetPhoneme(int index, const juce::String& phonemes);
    void SetDefaultPhoneme(int index, const juce::String& phonemes);

    // Places `newNote` in `trackTree`, resolving overlaps. With `replace` (a note inside the tree)
    // that note takes the new note's properties and moves to where the new note belongs; `replace`
    // and the notes in `pending` (about to be replaced themselves) are never cut, moved or removed
    // as overlapping notes.
    static void PlaceNote(juce::ValueTree& trackTree, const juce::ValueTree& newNote, const juce::ValueTree& replace,
                          const std::vector<juce::ValueTree>& pending, juce::UndoManager* undo);
};
