#pragma once
// One voice of a speaker, as the catalogue lists it: the voice file's name and version, its digest,
// the lowest program version that may use it (empty for any) and the singing expressions it
// supports. Plain data, copied as a value; any thread.

#include "services/catalogue/SpecialSymbolInformation.h"

#include <juce_core/juce_core.h>

#include <vector>

struct VoiceInformation_V2
{
    juce::String name; // the voice file name, such as "Voice.voice"
    juce::String version;
    juce::String hash;
    juce::String active_after_this_version;
    std::vector<SpecialSymbolInformation> specialSymbols;
};
