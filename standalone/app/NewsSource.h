#pragma once
// Where the control panel's news comes from, and the one request that asks it on a thread of its own so
// that nothing on the message thread waits for the web service. The program asks the web service when
// the deployment configures one and answers with an empty list otherwise; tests give a source that
// answers when they say.

#include "services/news/NewsList.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class NewsSource
{
public:
    virtual ~NewsSource() = default;
    // News thread: the service's current news, empty on any failure. May block until it has them or
    // until `cancel` is called.
    virtual NewsList fetchNews() = 0;
    // Message thread: asks a running fetchNews to give up soon (the panel is going away).
    virtual void cancel() {}
};

// No service address is configured in this build, so there is no news to fetch.
class EmptyNewsSource : public NewsSource
{
public:
    NewsList fetchNews() override { return {}; }
};

// The web service's news for the engine type "HVSinger", within the request's deadlines.
class ServiceNewsSource : public NewsSource
{
public:
    // `apiBase` is the service's base address followed by "/api/v1".
    ServiceNewsSource(juce::String apiBase, NewsFetchOptions options);
    // News thread.
    NewsList fetchNews() override;
    // Any thread: ends a running request at once, and every later one.
    void cancel() override;

private:
    const juce::String apiBase;
    const NewsFetchOptions options;
    std::atomic<bool> cancelled{false};
    std::mutex runningLock;
    HttpsRequest* running = nullptr;
};

// One news request: the constructor starts the thread and returns at once; the list is handed to
// `onArrival` on the message thread (unless the request was cancelled first). `onArrival` must hold
// only weak references to whatever it updates: it may run after this object is gone.
class NewsRequest
{
public:
    // Message thread.
    NewsRequest(std::shared_ptr<NewsSource> source, std::function<void(const NewsList&)> onArrival);
    // Message thread: cancels the source and waits for the thread, so no request outlives its owner.
    ~NewsRequest();
    NewsRequest(const NewsRequest&) = delete;
    NewsRequest& operator=(const NewsRequest&) = delete;

    // Any thread: the answer is on its way to the message thread (posted, perhaps not yet delivered).
    bool isHandedOn() const { return handedOn.load(); }

private:
    std::shared_ptr<NewsSource> source;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> handedOn{false};
    std::thread thread;
};
