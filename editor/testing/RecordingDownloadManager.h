#pragma once
// A download manager for tests: records every request and answers from its fields; it downloads
// nothing. Message thread.

#include "services/catalogue/SpeakerDataDownloadManager.h"

#include <utility>
#include <vector>

namespace editor_testing
{
class RecordingDownloadManager : public SpeakerDataDownloadManager
{
public:
    void downloadVoice(const VoiceInformation_V2& voice) override;
    void downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker) override;
    bool isDownloading(const VoiceInformation_V2& voice) override;
    int getDownloadProgress(const VoiceInformation_V2& voice) override;

    // Answers: the voices reported as queued or downloading, and the progress of the running one.
    std::vector<VoiceInformation_V2> downloading;
    int progress = 0;

    // Requests, in order.
    std::vector<VoiceInformation_V2> voiceRequests;
    std::vector<std::pair<juce::URL, juce::String>> speakerFileRequests; // address, speaker name
};
} // namespace editor_testing
