/*
 * Appends requests to lists and answers status queries from fields the test fills, so asking for a
 * voice does not by itself make it count as downloading.
 */
#include "editor/testing/RecordingDownloadManager.h"

#include <algorithm>

namespace editor_testing
{

void RecordingDownloadManager::downloadVoice(const VoiceInformation_V2& voice)
{
    voiceRequests.push_back(voice);
}

void RecordingDownloadManager::downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker)
{
    speakerFileRequests.emplace_back(address, speaker.name);
}

bool RecordingDownloadManager::isDownloading(const VoiceInformation_V2& voice)
{
    return std::find(downloading.begin(), downloading.end(), voice) != downloading.end();
}

int RecordingDownloadManager::getDownloadProgress(const VoiceInformation_V2& voice)
{
    // Only the front entry has progress: with A and B listed and progress 40, A gives 40 and B
    // gives 0.
    return !downloading.empty() && downloading.front() == voice ? progress : 0;
}

} // namespace editor_testing
