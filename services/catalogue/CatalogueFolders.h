#pragma once
// Where the catalogue's records live under a voices folder: a voice in
// <voices>/<voice name before its last ".">/<version>, its file and library there under their names, and the speaker's
// picture in <voices>/<its last voice's name before the last ".">/<last segment of its address>.
// The names come from the web service, so every part must be one plain path segment and the folder
// must lie strictly inside the voices folder once links are resolved; a record that fails has no
// folder (never installed, never in use, never deleted, no picture). Any thread; reads the disk only to
// resolve links.

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace CatalogueFolders
{
// Not empty, not "." or "..", and no "/", "\\" or control character.
bool isSingleSegment(const juce::String& part);
// `file` lies below `folder` (not equal to it) once both have their links resolved.
bool liesStrictlyInside(const juce::File& file, const juce::File& folder);

std::optional<juce::File> voiceFolder(const VoiceInformation_V2& voice, const juce::File& voicesFolder);
std::optional<juce::File> voiceFile(const VoiceInformation_V2& voice, const juce::File& voicesFolder);
// The library's file beside the voice's; nothing when the voice has no library or no folder.
std::optional<juce::File> libraryFile(const VoiceInformation_V2& voice, const juce::File& voicesFolder);
// Every name of the voice (file, folder, version, library, its vocoders' files and libraries) is one
// plain segment, the voice's folder and files land strictly inside `voicesFolder`, and no library is
// given by a digest or version without its name.
bool isInstallable(const VoiceInformation_V2& voice, const juce::File& voicesFolder);
// Nothing when the speaker has no voice or its last voice has no folder.
std::optional<juce::File> speakerFolder(const SpeakerInformation_V2& speaker, const juce::File& voicesFolder);
// The picture's file name is the address's last segment without its query, percent-decoded; it must be
// a single segment ending in .png, .jpg, .jpeg or .svg.
std::optional<juce::File> speakerPictureFile(const SpeakerInformation_V2& speaker, const juce::File& voicesFolder);
} // namespace CatalogueFolders
