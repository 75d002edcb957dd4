#pragma once
// One speaker of the voice catalogue: whether the record is usable, its kind (1 a singer), its name,
// language and picture, its voices in catalogue order, its texts per language and the tempo and note
// ranges it is recommended for. Plain data, copied as a value; any thread.

#include "services/catalogue/VoiceInformation_V2.h"

#include <juce_core/juce_core.h>

#include <vector>

struct SpeakerInformation_V2
{
    struct Text
    {
        juce::String language;
        juce::String name;
        juce::String description;
    };

    bool is_valid = false;
    int kind = 0;
    juce::String name;
    juce::String languageName;
    juce::String image; // the address of the speaker's picture
    std::vector<VoiceInformation_V2> voices;
    std::vector<Text> speakerinformations;
    // Whole beats per minute and note numbers; 0 when the catalogue gives none.
    int lower_bpm = 0;
    int upper_bpm = 0;
    int lower_note_number = 0;
    int upper_note_number = 0;
};
