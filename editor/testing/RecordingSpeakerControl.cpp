/*
 * selectVoice and deleteVoice log the voice before acting on it, so a test can compare what was
 * asked with what came of it: a refused deletion still stands in deletionRequests but adds nothing
 * to deletedFolders.
 */
#include "editor/testing/RecordingSpeakerControl.h"

#include "services/catalogue/CatalogueFolders.h"

#include <algorithm>

namespace editor_testing
{

bool RecordingSpeakerControl::selectVoice(const VoiceInformation_V2& voice)
{
    selectedRequests.push_back(voice);
    return selectResult;
}

bool RecordingSpeakerControl::isVoiceDownloading(const VoiceInformation_V2& voice)
{
    return std::find(downloadingNames.begin(), downloadingNames.end(), voice.name) != downloadingNames.end();
}

void RecordingSpeakerControl::deleteVoice(const VoiceInformation_V2& voice)
{
    deletionRequests.push_back(voice);
    const auto folder = CatalogueFolders::voiceFolder(voice, voicesFolder);
    const auto file = CatalogueFolders::voiceFile(voice, voicesFolder);
    bool inUse = ownVoice && *ownVoice == voice;
    for (const auto& [id, path] : selectedVoices)
        inUse = inUse || (file && path == file->getFullPathName());
    // deleteRecursively comes last in the chain, so nothing on disk is touched until every other
    // check has passed.
    if (folder && file && !inUse && folder->isDirectory() && folder->deleteRecursively())
        deletedFolders.push_back(*folder);
    // Runs after a refused deletion too.
    if (afterDeletion)
        afterDeletion();
}

} // namespace editor_testing
