#pragma once
// The program's queue of voice downloads, one at a time. Song-track processors and track headers only
// hold it and pass it on to their editors and voice boxes. Message thread, every operation.

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_core/juce_core.h>

class SpeakerDataDownloadManager
{
public:
    virtual ~SpeakerDataDownloadManager() = default;

    // Unless the voice's files are already queued or downloading, records the voice as pending and
    // starts the download of its files into its folder; returns at once.
    virtual void downloadVoice(const VoiceInformation_V2& voice) = 0;
    // Unless the speaker's newest voice is already queued or downloading, records the speaker as
    // pending and queues the file at `address` into the speaker's folder.
    virtual void downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker) = 0;
    // The voice's file is queued or being downloaded.
    virtual bool isDownloading(const VoiceInformation_V2& voice) = 0;
    // Percent done (0 to 100) of the running download when it is this voice's file, otherwise 0.
    virtual int getDownloadProgress(const VoiceInformation_V2& voice) = 0;
};
