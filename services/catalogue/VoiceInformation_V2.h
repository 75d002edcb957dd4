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

    // Whether the voice file lies in its folder under `kindFolder`, the voices folder of `kind` (1 a
    // singer, 2 a talker; any other kind is never installed). A record without a safe folder
    // (CatalogueFolders.h) is never installed. Any thread; reads the disk.
    bool isInstalled(int kind, const juce::File& kindFolder) const;

    // The text fields: name, version, digest and the lowest program version.
    bool operator==(const VoiceInformation_V2& other) const;
};
