#pragma once
// A voice selection box's owner for tests: records every request, answers from its fields, and
// deletes as an owner must: only a voice with a folder under its voices folder that is neither its own
// voice nor selected by any track. Message thread.

#include "editor/widgets/ISpeakerControl.h"

#include <functional>
#include <optional>
#include <vector>

namespace editor_testing
{
class RecordingSpeakerControl : public ISpeakerControl
{
public:
    explicit RecordingSpeakerControl(juce::File voicesFolder) : voicesFolder(std::move(voicesFolder)) {}

    void downloadVoice(const VoiceInformation_V2& voice) override { downloadedVoices.push_back(voice); }
    bool selectVoice(const VoiceInformation_V2& voice) override;
    bool isVoiceDownloading(const VoiceInformation_V2& voice) override;
    int getDownloadProgress(const VoiceInformation_V2&) override { return progress; }
    void downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker) override
    {
        speakerDownloads.emplace_back(address, speaker.name);
    }
    void deleteVoice(const VoiceInformation_V2& voice) override;
    std::map<juce::Uuid, juce::String> getSelectedVoices() override { return selectedVoices; }

    juce::File voicesFolder;
    // Answers.
    bool selectResult = true;
    int progress = 0;
    std::vector<juce::String> downloadingNames; // voice names reported as downloading
    std::optional<VoiceInformation_V2> ownVoice;
    std::map<juce::Uuid, juce::String> selectedVoices;
    // Called after each deletion attempt, as the owner refreshes its box then.
    std::function<void()> afterDeletion;

    // Requests.
    std::vector<VoiceInformation_V2> downloadedVoices;
    std::vector<VoiceInformation_V2> selectedRequests;
    std::vector<std::pair<juce::URL, juce::String>> speakerDownloads;
    std::vector<VoiceInformation_V2> deletionRequests;
    std::vector<juce::File> deletedFolders;
};
} // namespace editor_testing
