/*
 * Runs the JUCE dispatch loop in slices of 5 ms between looks at a condition, so that posted
 * callbacks can make it true on the calling thread.
 */
#include "document/testing/TestMessageThread.h"

TestMessageThread::TestMessageThread() = default;

TestMessageThread::~TestMessageThread() = default;

bool TestMessageThread::PumpUntil(const std::function<bool()>& done, int limitMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMilliseconds);
    while (!done())
    {
        // With a limit of 0 nothing is dispatched.
        if (juce::Time::getMillisecondCounter() >= end)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

void TestMessageThread::PumpFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
