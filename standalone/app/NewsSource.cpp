/*
 * Fetches the news list on a worker thread and delivers it on the message thread. NewsRequest's
 * constructor starts a thread that blocks in the source's fetchNews and then posts the list; its
 * destructor cancels the source and joins. ServiceNewsSource shares the pointer to the running
 * request between both threads under a lock.
 */
#include "standalone/app/NewsSource.h"

#include "services/web/HttpsRequest.h"

#include <juce_events/juce_events.h>

ServiceNewsSource::ServiceNewsSource(juce::String base, NewsFetchOptions given)
    : apiBase(std::move(base)), options(std::move(given))
{
}

NewsList ServiceNewsSource::fetchNews()
{
    NewsList list;
    if (cancelled)
        return list;
    auto withCancel = options;
    withCancel.running = [this](HttpsRequest* request)
    {
        // cancel sets the flag before it takes this lock, so either it finds the request here and
        // cancels it, or this call sees the flag and does. Neither order misses the request.
        const std::lock_guard<std::mutex> guard(runningLock);
        running = request;
        if (request != nullptr && cancelled)
            request->cancel();
    };
    list.fetch(apiBase, "HVSinger", withCancel);
    return list;
}

void ServiceNewsSource::cancel()
{
    cancelled = true;
    const std::lock_guard<std::mutex> guard(runningLock);
    if (running != nullptr)
        running->cancel();
}

NewsRequest::NewsRequest(std::shared_ptr<NewsSource> given, std::function<void(const NewsList&)> onArrival)
    : source(std::move(given))
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (source == nullptr)
        return;
    thread = std::thread(
        [this, deliver = std::move(onArrival)]() mutable
        {
            juce::Thread::setCurrentThreadName("news");
            auto list = std::make_shared<NewsList>(source->fetchNews());
            if (cancelled.load())
                return;
            juce::MessageManager::callAsync([deliver = std::move(deliver), list] { deliver(*list); });
            handedOn.store(true);
        });
}

NewsRequest::~NewsRequest()
{
    JUCE_ASSERT_MESSAGE_THREAD
    cancelled.store(true);
    if (source != nullptr)
        source->cancel();
    if (thread.joinable())
        thread.join();
}
