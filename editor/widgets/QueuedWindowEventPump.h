#pragma once
// Hands the window system's events that already wait in the client library's queue to JUCE.
//
// JUCE's Linux event loop reads the display connection only when its socket turns readable. Any call
// that waits for the server's reply (a repaint's sync, a pointer query, a focus query) also reads every
// event that came meanwhile into the library's queue; when that happens outside JUCE's own reading,
// the socket is empty again and those events (a key, a click, the close request) wait until the next
// one arrives, for ever on an idle screen. A short timer looks at that queue and lets JUCE read it.
//
// Message thread, every method.

#include <juce_events/juce_events.h>

class QueuedWindowEventPump : private juce::Timer
{
public:
    QueuedWindowEventPump();
    ~QueuedWindowEventPump() override;
    QueuedWindowEventPump(const QueuedWindowEventPump&) = delete;
    QueuedWindowEventPump& operator=(const QueuedWindowEventPump&) = delete;

    // True when events waited and JUCE was handed them.
    static bool dispatchQueuedEvents();

private:
    void timerCallback() override;
};
