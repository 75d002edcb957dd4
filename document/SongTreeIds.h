#pragma once
// The node types and property names of the "Song" tree and of the track trees inside a `Score`.

#include <juce_data_structures/juce_data_structures.h>

namespace SongTreeIds
{
// Node types.
inline const juce::Identifier Song{"Song"};
inline const juce::Identifier Tempo{"Tempo"}; // the tempo container, and a tempo event's property
inline const juce::Identifier Sound{"Sound"};
inline const juce::Identifier Beat{"Beat"};
inline const juce::Identifier Time{"Time"};
inline const juce::Identifier Score{"Score"};
inline const juce::Identifier Key{"Key"};
inline const juce::Identifier Dynamics{"Dynamics"};
inline const juce::Identifier Note{"Note"};

// Properties.
inline const juce::Identifier Clock{"Clock"};
inline const juce::Identifier Beats{"Beats"};
inline const juce::Identifier BeatType{"BeatType"};
inline const juce::Identifier Fifths{"Fifths"};
inline const juce::Identifier Mode{"Mode"};
inline const juce::Identifier Value{"Value"};
inline const juce::Identifier Duration{"Duration"};
inline const juce::Identifier PitchStep{"PitchStep"};
inline const juce::Identifier PitchOctave{"PitchOctave"};
inline const juce::Identifier Lyric{"Lyric"};
inline const juce::Identifier Syllabic{"Syllabic"};
inline const juce::Identifier Accent{"Accent"};
inline const juce::Identifier Staccato{"Staccato"};
inline const juce::Identifier Breath{"Breath"};
inline const juce::Identifier SlurStart{"SlurStart"};
inline const juce::Identifier SlurStop{"SlurStop"};
inline const juce::Identifier DoReMi{"DoReMi"};
inline const juce::Identifier Phoneme{"Phoneme"};
inline const juce::Identifier DefaultPhoneme{"DefaultPhoneme"};
inline const juce::Identifier PastAnalyzedPhoneme{"PastAnalyzedPhoneme"};
} // namespace SongTreeIds
