#pragma once
// The texts of marks as the user sees and types them: tempo values, time signatures "n/d", key
// names and dynamics names. Each works on one event tree, usually a copy from
// EventTrack::GetEvent; the setters change that tree directly, without undo, leave it unchanged
// when the text is not acceptable, and send the property-change message only when a value changed.
//
// Message thread only.

#include <juce_data_structures/juce_data_structures.h>

// The text read as a decimal number (0 when it is none), rounded to 0.001, accepted from 20 to 400.
bool SetTempoValue(juce::ValueTree& tempoEvent, const juce::String& text);
// "beats/beatType": beats 1-99 (read like atoi), beat type one of 1, 2, 4, 8, 16, 32.
bool SetTimeSignatureByText(juce::ValueTree& timeSignatureEvent, const juce::String& text);
// Enharmonic spellings that the name tables do not use, as the tables spell them ("A#" is "Bb").
juce::String NormaliseKeyName(const juce::String& name);
// A major name ("C", "F#") or a minor name ("Am", "C#m").
bool SetKeyByName(juce::ValueTree& keyEvent, const juce::String& name);
// "pppp" to "ffff" and "N"; "ff ff" and "pp pp" read as "ffff" and "pppp".
bool SetDynamicsByName(juce::ValueTree& dynamicsEvent, const juce::String& name);

// "" when the values are missing, of another type or out of the tables.
juce::String GetTempoText(const juce::ValueTree& tempoEvent);
juce::String GetTimeSignatureText(const juce::ValueTree& timeSignatureEvent);
juce::String GetKeyName(const juce::ValueTree& keyEvent);
juce::String GetKeyNameFromFifths(int mode, int fifths);
juce::String GetDynamicsName(const juce::ValueTree& dynamicsEvent);
