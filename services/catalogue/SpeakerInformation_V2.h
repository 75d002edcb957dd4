#pragma once
// One speaker of the voice catalogue: its kind (1 a singer, 2 a talker), name, language and picture
// address, its voices in catalogue order, its texts per language and the note and tempo ranges it is
// recommended for. Plain data, copied as a value; any thread.

#include "services/catalogue/LanguageDescription.h"
#include "services/catalogue/VoiceInformation_V2.h"

#include <juce_core/juce_core.h>

#include <vector>

class SpeakerInformation_V2
{
public:
    SpeakerInformation_V2() = default;
    SpeakerInformation_V2(const SpeakerInformation_V2&) = default;
    SpeakerInformation_V2(SpeakerInformation_V2&&) = default;
    SpeakerInformation_V2& operator=(const SpeakerInformation_V2&) = default;
    SpeakerInformation_V2& operator=(SpeakerInformation_V2&&) = default;
    virtual ~SpeakerInformation_V2() = default;

    // One speaker entry of the service's catalogue; every voice read from it carries a copy of
    // `folders`. Never fails: an entry without a "voices" object whose "speaker" has a "name" gives a
    // speaker with every field at its default. Any thread.
    static SpeakerInformation_V2 readFromJson(const juce::var& entry, const VoiceFolders& folders);

    int type = 0;
    juce::String name;
    juce::String language;
    juce::String image; // the address of the speaker's picture
    std::vector<VoiceInformation_V2> voices;
    std::vector<LanguageDescription> descriptions;
    // Note numbers and whole beats per minute, end never below start; (0, 0) when not given.
    juce::Range<int> noteRange;
    juce::Range<int> tempoRange;
};
