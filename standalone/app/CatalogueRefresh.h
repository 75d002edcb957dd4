#pragma once
// The program's voice catalogue fetch: one request at a time on a thread of its own, which asks the
// web service for the catalogue (CatalogueService::fetch keeps a signed reply as the settings'
// "voice_catalogue.json") and then reads the merged list (the kept catalogue and the installed voices)
// from disk, so that the message thread only swaps lists. A refused or failed fetch still delivers the
// merged list of what is kept. Destroying the refresh drops an answer not yet delivered; a fetch still
// running is cancelled through the client and waited for.

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class CorvelApiClient;

class CatalogueRefresh
{
public:
    // The client's result code (CorvelApiClient::Code) and the merged list.
    using Delivery = std::function<void(int code, std::vector<SpeakerInformation_V2> speakers)>;

    // `client` outlives the refresh. Message thread.
    CatalogueRefresh(CorvelApiClient& client, juce::File settingsFolder, VoiceFolders folders);
    // Message thread.
    ~CatalogueRefresh();

    // Message thread. Starts a fetch unless one runs (then false); `deliver` runs later on the message
    // thread unless the refresh was destroyed first.
    bool start(Delivery deliver);
    // Message thread: a fetch started and its answer not yet delivered.
    bool isRunning() const { return running; }

private:
    struct Shared;
    void join();

    CorvelApiClient& client;
    const juce::File settingsFolder;
    const VoiceFolders folders;
    std::shared_ptr<Shared> shared;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE(CatalogueRefresh)
};
