// The display and the client library's queue are JUCE's own X11 objects, declared only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "editor/widgets/QueuedWindowEventPump.h"

namespace
{
// A waiting event is handled within this time; the check reads a counter and costs no round trip.
constexpr int kIntervalMilliseconds = 20;
} // namespace

QueuedWindowEventPump::QueuedWindowEventPump()
{
    startTimer(kIntervalMilliseconds);
}

QueuedWindowEventPump::~QueuedWindowEventPump()
{
    stopTimer();
}

bool QueuedWindowEventPump::dispatchQueuedEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
    }
    if (queued <= 0)
        return false;
    // JUCE's reader for the display connection takes everything queued, then returns.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(
        juce::X11Symbols::getInstance()->xConnectionNumber(display));
    return true;
}

void QueuedWindowEventPump::timerCallback()
{
    dispatchQueuedEvents();
}
