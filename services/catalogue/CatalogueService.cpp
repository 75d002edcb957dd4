/*
 * Fetches the speaker list, keeps it in a file and builds the program's list from that file. fetch
 * stores the reply's raw bytes, so readCache parses them again under the same size limit.
 * loadSpeakers does not use the network, so a fetched catalogue takes effect at the next load.
 */
#include "services/catalogue/CatalogueService.h"

#include "services/catalogue/VoiceCatalog.h"
#include "services/web/BoundedJson.h"
#include "services/web/CorvelApiClient.h"

namespace CatalogueService
{

int fetch(CorvelApiClient& client, const juce::File& settingsFolder)
{
    const auto reply = client.signedRequest("GET", {"speakers", "HVSinger"}, true, {}, false);
    if (reply.code != CorvelApiClient::success)
        return reply.code;
    const auto parsed = boundedjson::parse(reply.body, maxCatalogueBytes);
    if (!parsed || !parsed->isArray())
        return CorvelApiClient::notJson;
    if (!settingsFolder.createDirectory())
        return CorvelApiClient::readFailed;
    // A crash or a full disk midway leaves the former copy whole.
    const juce::File target = settingsFolder.getChildFile(cacheFileName);
    // Deletes its file on destruction, which covers the early returns below.
    juce::TemporaryFile temporary(target);
    {
        // The inner scope closes the stream before the file replaces the target.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk() || !out.write(reply.body.getData(), reply.body.getSize()))
            return CorvelApiClient::readFailed;
        out.flush();
        // A write may only have filled the buffer, so a full disk can first show after the flush.
        if (out.getStatus().failed())
            return CorvelApiClient::readFailed;
    }
    return temporary.overwriteTargetFileWithTemporary() ? CorvelApiClient::success : CorvelApiClient::readFailed;
}

std::optional<juce::var> readCache(const juce::File& settingsFolder)
{
    const juce::File file = settingsFolder.getChildFile(cacheFileName);
    // The size is tested before loading, so an oversized file is not read into memory.
    if (!file.existsAsFile() || file.getSize() > static_cast<juce::int64>(maxCatalogueBytes))
        return std::nullopt;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return std::nullopt;
    auto parsed = boundedjson::parse(bytes, maxCatalogueBytes);
    if (!parsed || !parsed->isArray())
        return std::nullopt;
    return parsed;
}

std::vector<SpeakerInformation_V2> loadSpeakers(const juce::File& settingsFolder, const VoiceFolders& folders)
{
    std::vector<SpeakerInformation_V2> listed;
    // Without a usable copy the list stays empty and the installed voices alone make up the
    // result.
    if (const auto cached = readCache(settingsFolder))
        listed = readCatalogueReply(*cached, folders);
    return mergeSpeakers(std::move(listed), readInstalledSpeakers(folders));
}

} // namespace CatalogueService
