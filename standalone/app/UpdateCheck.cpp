/*
 * Decides what an update check shows, and runs the blocking service calls away from the message
 * thread. A fetch wraps its reply in a request and queues it; the worker thread runs the request,
 * which returns a closure holding the answer, and that closure is posted back to the message
 * thread. Worker, thread and posted closures share one state block, so it lives until the last of
 * them lets go.
 */
#include "standalone/app/UpdateCheck.h"

#include "document/ParameterTrees.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

bool isNewerEditorVersion(const juce::String& latest, const juce::String& current)
{
    // An empty text would count as newer than anything in the plain comparison.
    const auto firstField = latest.upToFirstOccurrenceOf(".", false, false);
    // "v2.0" and ".5" stop here: the first field must begin with a digit before the versions are
    // compared.
    if (firstField.isEmpty() || !juce::CharacterFunctions::isDigit(firstField[0]))
        return false;
    return CompareVersionStrings(latest.toStdString(), current.toStdString()) > 0;
}

UpdateAnswer decideUpdateAnswer(const std::optional<juce::String>& latest, const juce::String& current, bool automatic,
                                const juce::String& ignored)
{
    if (!latest || !isNewerEditorVersion(*latest, current))
        return automatic ? UpdateAnswer::silent : UpdateAnswer::upToDate;
    // An ignored version silences itself and anything older. With "2.0" ignored, an announced
    // "2.0" stays silent and "3.0" is offered.
    if (automatic && ignored.isNotEmpty() && CompareVersionStrings(ignored.toStdString(), latest->toStdString()) >= 0)
        return UpdateAnswer::silent;
    return UpdateAnswer::offer;
}

struct UpdateWorker::Shared
{
    explicit Shared(UpdateService& s) : service(s) {}

    UpdateService& service;
    std::mutex lock;
    std::condition_variable wake;
    // The outer function runs on the worker thread and makes the blocking call; the function it
    // returns runs on the message thread and calls the reply. The queue and both flags below are
    // touched only under the lock once the thread runs.
    std::deque<std::function<std::function<void()>(UpdateService&)>> requests;
    bool stopping = false;
    bool exited = false;
    // Message thread only: false once the worker is destroyed, so that late answers are dropped.
    bool delivering = true;
    // Started by the first post. The destructor must join or detach it, since destroying a
    // joinable std::thread terminates the program.
    std::thread thread;
};

UpdateWorker::UpdateWorker(UpdateService& service) : shared(std::make_shared<Shared>(service)) {}

UpdateWorker::~UpdateWorker()
{
    JUCE_ASSERT_MESSAGE_THREAD
    shared->delivering = false;
    {
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->stopping = true;
        // Requests still waiting are dropped, so only the one already running can hold up the end.
        shared->requests.clear();
    }
    shared->service.cancel();
    shared->wake.notify_all();
    if (!shared->thread.joinable())
        return;
    std::unique_lock<std::mutex> held(shared->lock);
    // The wait tests a flag because std::thread has no timed join. Once it is set, the thread has
    // only its unlock and last notify left, so the join is short.
    const bool ended = shared->wake.wait_for(held, std::chrono::milliseconds(shutdownWaitMilliseconds),
                                             [this] { return shared->exited; });
    held.unlock();
    // A service that ignores its cancel keeps the thread; it only holds the shared state then.
    if (ended)
        shared->thread.join();
    else
        shared->thread.detach();
}

void UpdateWorker::fetchLatestVersion(std::function<void(std::optional<juce::String>)> reply)
{
    post(
        [reply = std::move(reply)](UpdateService& service) mutable -> std::function<void()>
        {
            auto answer = service.fetchLatestVersion();
            return [reply = std::move(reply), answer = std::move(answer)] { reply(answer); };
        });
}

void UpdateWorker::fetchInstallerAddress(std::function<void(std::optional<InstallerAddress>)> reply)
{
    post(
        [reply = std::move(reply)](UpdateService& service) mutable -> std::function<void()>
        {
            auto answer = service.fetchInstallerAddress();
            return [reply = std::move(reply), answer = std::move(answer)] { reply(answer); };
        });
}

void UpdateWorker::post(std::function<std::function<void()>(UpdateService&)> request)
{
    JUCE_ASSERT_MESSAGE_THREAD
    {
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->requests.push_back(std::move(request));
    }
    shared->wake.notify_all();
    // The thread stays joinable until the destructor, so later posts only queue and wake it.
    if (shared->thread.joinable())
        return;
    // Captures the shared state and not `this`, because a detached thread can outlive the worker.
    shared->thread = std::thread(
        [state = shared]
        {
            juce::Thread::setCurrentThreadName("Update requests");
            std::unique_lock<std::mutex> held(state->lock);
            for (;;)
            {
                state->wake.wait(held, [&] { return state->stopping || !state->requests.empty(); });
                if (state->stopping)
                    break;
                auto next = std::move(state->requests.front());
                state->requests.pop_front();
                // The lock is released during the blocking call, so that post() and the destructor
                // never wait for the network to get it.
                held.unlock();
                auto deliver = next(state->service);
                juce::MessageManager::callAsync(
                    [state, deliver = std::move(deliver)]
                    {
                        // Read here and cleared in the destructor, both on the message thread, so
                        // the flag needs no lock and no reply can start after destruction.
                        if (state->delivering)
                            deliver();
                    });
                held.lock();
            }
            state->exited = true;
            held.unlock();
            state->wake.notify_all();
        });
}
