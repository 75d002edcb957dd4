#pragma once
// Puts the default voice into the user's song-voice folder on a fresh machine: "Default" / version /
// "Default.voice" with its "VoiceInformation.xml" record, copied from the installation's data folder.
// Each file is written under a temporary name and then linked into place, so that a half-written
// voice is never seen and an existing file is never replaced.
//
// Message thread (start-up), before the voice catalogue is read.

#include <juce_core/juce_core.h>

namespace DefaultVoiceInstaller
{
// `installedVoices` holds Default/<version>/...; `voicesFolder` is the user's song-voice folder.
// Returns the number of files copied; 0 when everything was already there or nothing could be copied.
int install(const juce::File& installedVoices, const juce::File& voicesFolder, const juce::String& version);

// The installation's voices folder (an installed program's own, else the build's) and the default
// voice's version.
juce::File installationVoicesFolder();
juce::String defaultVoiceVersion();
} // namespace DefaultVoiceInstaller
