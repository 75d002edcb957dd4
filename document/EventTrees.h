#pragma once
// Builders of single event nodes of the "Song" tree. Each returns a new tree that belongs to no
// parent, with its properties in the order that written songs keep. Clock is clamped to at least
// 0; no other value is range-checked (the tracks decide what they accept).
//
// Message thread (like every tree of the document; a tree that no other thread sees may be built
// anywhere).

#include <juce_data_structures/juce_data_structures.h>

#include <string>

// Slur codes of CreateNoteTree.
enum NoteSlur
{
    kNoSlur = 0,
    kSlurStart = 1,
    kSlurStop = 2,
};

// A "Note": Duration clamped to at least 0, PitchStep and PitchOctave from the note number
// (MIDI number - 12), Lyric prefixed with "-" for the syllabic codes 2 (middle) and 3 (end); the
// booleans only when true.
juce::ValueTree CreateNoteTree(int clock, int duration, const std::string& lyricUtf8, int noteNumber, int slur,
                               int syllabic, bool accent, bool staccato, bool breath, bool doReMi);
// A "Sound" tempo mark in beats per minute.
juce::ValueTree CreateTempoTree(int clock, double bpm);
// A "Time" signature.
juce::ValueTree CreateTimeSignatureTree(int clock, int beats, int beatType);
// A "Key": takes mode before fifths, stores Fifths before Mode.
juce::ValueTree CreateKeyTree(int clock, int mode, int fifths);
// A "Dynamics" mark, Value an index 0-10 into "pppp" ... "ffff".
juce::ValueTree CreateDynamicsTree(int clock, int value);
