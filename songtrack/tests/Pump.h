#pragma once
// The message loop for the song-track core's tests, which run without a window: the process's message
// thread (MessageThreadMain.cpp) and waits on conditions through it. Message thread.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>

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

// Dispatches whatever messages are waiting, for about `time`.
inline void pumpFor(juce::RelativeTime time)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + time.inMilliseconds();
    do
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    while (juce::Time::getMillisecondCounterHiRes() < end);
}

} // namespace songtrack_testing
