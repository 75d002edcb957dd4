#pragma once
// The record of a voice as the build lays it out in a voices folder, for tests that sing with it.

#include <juce_data_structures/juce_data_structures.h>

namespace editor_testing
{

// The "VoiceInformation" tree of voice `character` at `version` under `voices`; invalid when missing.
juce::ValueTree installedVoiceRecord(const juce::File& voices, const juce::String& character,
                                     const juce::String& version);

} // namespace editor_testing
