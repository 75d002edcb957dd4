#pragma once
// A JUCE message thread for tests: the thread that creates it becomes the message thread until it
// is destroyed, and pumps the message loop on demand.

#include <juce_events/juce_events.h>

#include <functional>

class TestMessageThread
{
public:
    TestMessageThread();
    ~TestMessageThread();
    TestMessageThread(const TestMessageThread&) = delete;
    TestMessageThread& operator=(const TestMessageThread&) = delete;

    // Dispatches messages until `done` holds or `limitMilliseconds` have passed; returns `done`().
    bool PumpUntil(const std::function<bool()>& done, int limitMilliseconds = 60000);
    // Dispatches whatever is posted within the time.
    void PumpFor(int milliseconds);

private:
    juce::ScopedJuceInitialiser_GUI juce_;
};
