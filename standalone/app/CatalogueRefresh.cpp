#include "standalone/app/CatalogueRefresh.h"

#include "services/catalogue/CatalogueService.h"
#include "services/web/CorvelApiClient.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

struct CatalogueRefresh::Shared
{
    // Message thread only: false once the refresh is destroyed, so that a late answer is dropped.
    bool delivering = true;
    std::atomic<bool> finished{false};
    std::thread thread;
};

CatalogueRefresh::CatalogueRefresh(CorvelApiClient& webClient, juce::File folder, VoiceFolders voiceFolders)
    : client(webClient), settingsFolder(std::move(folder)), folders(std::move(voiceFolders))
{
}

CatalogueRefresh::~CatalogueRefresh()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (shared == nullptr)
        return;
    shared->delivering = false;
    // The client ends a running transfer at once; after that the thread only reads two small files.
    if (!shared->finished.load())
        client.cancel();
    join();
}

void CatalogueRefresh::join()
{
    if (shared != nullptr && shared->thread.joinable())
        shared->thread.join();
}

bool CatalogueRefresh::start(Delivery deliver)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (running)
        return false;
    // The previous thread has delivered, so it has ended or is about to.
    join();
    running = true;
    shared = std::make_shared<Shared>();
    shared->thread = std::thread(
        [this, state = shared, deliver = std::move(deliver)]() mutable
        {
            juce::Thread::setCurrentThreadName("Voice catalogue");
            const int code = CatalogueService::fetch(client, settingsFolder);
            auto speakers = CatalogueService::loadSpeakers(settingsFolder, folders);
            state->finished = true;
            juce::MessageManager::callAsync(
                [this, state, deliver = std::move(deliver), code, speakers = std::move(speakers)]() mutable
                {
                    if (!state->delivering)
                        return;
                    running = false;
                    deliver(code, std::move(speakers));
                });
        });
    return true;
}
