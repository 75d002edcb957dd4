#pragma once
// The voice operations of a voice selection box's owner (a song track's header, the plug-in's panel
// controller). The box itself downloads, deletes and loads nothing; it asks through this. Message
// thread, every operation.

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_core/juce_core.h>

#include <map>

class ISpeakerControl
{
public:
    virtual ~ISpeakerControl() = default;

    // Starts the download of the voice's files unless it already runs; returns at once.
    virtual void downloadVoice(const VoiceInformation_V2& voice) = 0;
    // Loads the voice into the owner's track; false when it is not installed or fails to load (the
    // owner tells the user why).
    virtual bool selectVoice(const VoiceInformation_V2& voice) = 0;
    // Whether the voice's files are queued or being downloaded.
    virtual bool isVoiceDownloading(const VoiceInformation_V2& voice) = 0;
    // Percent done, 0 to 100, of the running download of that voice; 0 for any other.
    virtual int getDownloadProgress(const VoiceInformation_V2& voice) = 0;
    // Downloads the speaker's picture from `address` to its picture file
    // (CatalogueFolders::speakerPictureFile) unless that download already runs; nothing when the
    // speaker has no picture file.
    virtual void downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker) = 0;
    // Deletes the voice's folder (CatalogueFolders::voiceFolder, nothing when it has none) with
    // everything in it, unless the voice is the owner's own or any track has selected it (a value of
    // getSelectedVoices names its voice file); then refreshes the box with updateSpeakerList.
    virtual void deleteVoice(const VoiceInformation_V2& voice) = 0;
    // A copy, taken under the map's own lock, of the voice file paths every song track has selected,
    // keyed by each track's engine wrapper id.
    virtual std::map<juce::Uuid, juce::String> getSelectedVoices() = 0;
};
