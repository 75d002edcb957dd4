#pragma once
// The mobile edition's project (.hvmsln) as the controller exchanges it: one song track's saved state
// and, optionally, one piece of audio carried as FLAC inside the tree. AudioController's
// ExportMobileProjectData and ImportMobileProjectData (MobileProject.cpp) build and read it; the
// helpers below are the parts that stand alone.
//
// Message thread, except the helpers, which any thread may call.

#include <juce_core/juce_core.h>

namespace mobile_project
{
// The identifiers, spelled as the mobile edition writes them.
inline constexpr const char* kRoot = "MobileSongEditor";
inline constexpr const char* kSinger = "MobileSinger";
inline constexpr const char* kSingerData = "ModileSingerData";
inline constexpr const char* kAudio = "MobileAudio";
inline constexpr const char* kOffset = "ModileOffset";
inline constexpr const char* kVolume = "ModileVolume";
inline constexpr const char* kAudioData = "ModileAudioData";

// The whole of a readable audio file as 16-bit FLAC (quality option 0) at the file's rate and
// channel count; false when no basic format reads the file or not every sample was written.
bool EncodeFlac(const juce::File& source, juce::MemoryBlock& flac);

// The property-tree library's base-64 text ("count.characters") back into bytes. The stated count
// must be a plain decimal from 1 to three quarters of the characters after the dot plus 3, so that
// a forged count cannot make the decoder reserve more than the text could fill.
bool DecodeAudioText(const juce::String& text, juce::MemoryBlock& bytes);
} // namespace mobile_project
