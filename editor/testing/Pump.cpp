// Before Xlib's macros (None, Bool), which clash with it.
#include <gtest/gtest.h>

// The display is JUCE's own X11 object, declared only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/testing/Pump.h"
#include "editor/widgets/QueuedWindowEventPump.h"

#include <memory>

namespace editor_testing
{

bool dispatchQueuedWindowEvents()
{
    return QueuedWindowEventPump::dispatchQueuedEvents();
}

bool pumpUntil(const std::function<bool()>& done, const char* what, juce::RelativeTime timeout)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeout.inMilliseconds();
    // The condition is asked before the deadline, so one that already holds returns true without
    // dispatching anything, and one that comes true in the last slice still passes.
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
        {
            // Records the failure without ending the test; the caller gets false and carries on.
            ADD_FAILURE() << "timed out after " << timeout.inMilliseconds() << " ms waiting for " << what;
            return false;
        }
        dispatchQueuedWindowEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

void pumpFor(juce::RelativeTime time)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + time.inMilliseconds();
    // Runs at least one round, even for a time of zero.
    do
    {
        dispatchQueuedWindowEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    } while (juce::Time::getMillisecondCounterHiRes() < end);
}

bool pumpPosted(int generations)
{
    // Each marker is posted only after the one before has arrived. If A posts B and B posts C, the
    // first marker follows A, the second follows B and the third follows C, so three generations
    // cover the chain.
    for (int k = 0; k < generations; ++k)
    {
        // The queue is first in, first out: the marker arrives after everything posted before it.
        auto delivered = std::make_shared<bool>(false);
        // The flag is shared because after a timeout the callback may still run once this function
        // has returned.
        juce::MessageManager::callAsync([delivered] { *delivered = true; });
        if (!pumpUntil([&] { return *delivered; }, "the posted messages"))
            return false;
    }
    return true;
}

bool pumpDisplayEvents(int generations)
{
    // Does not open a display connection just for this; without one, only the posted messages are
    // waited for.
    if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
        if (auto* display = system->getDisplay())
        {
            {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                // False keeps the events that arrive in the queue; True would throw them away
                // before they could be dispatched.
                juce::X11Symbols::getInstance()->xSync(display, False);
            }
            dispatchQueuedWindowEvents();
        }
    return pumpPosted(generations);
}

bool pumpTimerRound(int periodMilliseconds)
{
    struct Marker : juce::Timer
    {
        void timerCallback() override { ++fired; }
        int fired = 0;
    } marker;
    // The marker is a local, and its callbacks run on this thread inside pumpUntil, so the counter
    // needs no lock.
    marker.startTimer(periodMilliseconds);
    const bool fired = pumpUntil([&] { return marker.fired >= 2; }, "a round of the running timers");
    marker.stopTimer();
    return fired && pumpPosted(1);
}

bool pumpRepaintRound()
{
    // Slower than any display's refresh timer (100 Hz when the display names no rate).
    constexpr int slowerThanARefresh = 20;
    // At 100 Hz a refresh falls due every 10 ms, well within the 20 ms marker's two periods. The
    // first step that fails ends the wait.
    for (int k = 0; k < 2; ++k)
        if (!pumpDisplayEvents(1) || !pumpTimerRound(slowerThanARefresh))
            return false;
    return true;
}

namespace
{

bool anyLoading(juce::Component& component, const std::function<bool(juce::Component&)>& loading)
{
    // A component that isn't showing is skipped with its whole subtree, so a root that is off
    // screen counts as not loading.
    if (!component.isShowing())
        return false;
    if (loading(component))
        return true;
    for (auto* child : component.getChildren())
        if (anyLoading(*child, loading))
            return true;
    return false;
}

} // namespace

bool pumpUntilPaintLoadsNothing(juce::Component& root, const std::function<bool(juce::Component&)>& loading,
                                const char* what, juce::RelativeTime timeout)
{
    return pumpUntil(
        [&]
        {
            if (anyLoading(root, loading))
                return false;
            // Painting is what may start a load, so the image is discarded and the tree is asked
            // again. If the paint started something, the next polls wait for it before painting
            // anew.
            root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
            return !anyLoading(root, loading);
        },
        what, timeout);
}

} // namespace editor_testing
