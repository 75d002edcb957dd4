#pragma once
// One neural vocoder a voice needs: its file's name, version and digest, its label, and the native
// library it may come with (all three library texts empty when it has none). Plain data, copied as a
// value; any thread.

#include <juce_core/juce_core.h>

class VocoderInformation_V2
{
public:
    VocoderInformation_V2() = default;
    VocoderInformation_V2(const VocoderInformation_V2&) = default;
    VocoderInformation_V2(VocoderInformation_V2&&) = default;
    VocoderInformation_V2& operator=(const VocoderInformation_V2&) = default;
    VocoderInformation_V2& operator=(VocoderInformation_V2&&) = default;
    virtual ~VocoderInformation_V2() = default;

    // One element of a voice's "vocoderfiles"; never fails. Any thread.
    static VocoderInformation_V2 readFromJson(const juce::var& entry);

    juce::String name;
    juce::String version;
    juce::String hash;
    juce::String label;
    juce::String libraryName;
    juce::String libraryVersion;
    juce::String libraryHash;
};
