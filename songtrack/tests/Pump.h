#pragma once
// The message loop for the song-track core's tests, which run without a window: the process's message
// thread (MessageThreadMain.cpp) and waits on conditions through it. Message thread.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace songtrack_testing
{

// Dispatches messages until `done` holds or `timeout` has passed; the timeout fails the running test,
// naming `what`. Returns whether `done` held.
inline bool pumpUntil(const std::function<bool()>& done, const char* what,
                      juce::RelativeTime timeout = juce::RelativeTime::seconds(10))
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeout.inMilliseconds();
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
        {
            ADD_FAILURE() << "timed out after " << timeout.inMilliseconds() << " ms waiting for " << what;
            return false;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// Dispatches messages until those posted before the call have been delivered, and the ones they
// posted in turn, `generations` deep (timers are not waited for).
inline bool pumpPosted(int generations = 3)
{
    for (int k = 0; k < generations; ++k)
    {
        // The queue is first in, first out: the marker arrives after everything posted before it.
        auto delivered = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([delivered] { *delivered = true; });
        if (!pumpUntil([&] { return *delivered; }, "the posted messages"))
            return false;
    }
    return true;
}

} // namespace songtrack_testing
