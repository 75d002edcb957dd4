// An event that a round trip outside JUCE's own reading has put in the display connection's queue
// leaves the socket empty: JUCE's loop never wakes for it. The pump hands it on.
// gtest before the X11 headers, whose macros (None, Bool) its names would meet.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/testing/Pump.h"
#include "editor/widgets/QueuedWindowEventPump.h"

namespace
{

struct Target : juce::Component
{
    int presses = 0;
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
};

// A button press sent by the program to its own window, then a sync: the server's answer comes after
// the event, so the sync reads the event into the queue while JUCE's reader is not running.
void queuePress(juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto handle = reinterpret_cast<::Window>(window.getPeer()->getNativeHandle());
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    for (const int type : {ButtonPress, ButtonRelease})
    {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = handle;
        event.xbutton.root = x->xRootWindow(display, x->xDefaultScreen(display));
        event.xbutton.x = 20;
        event.xbutton.y = 20;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        x->xSendEvent(display, handle, False, NoEventMask, &event);
    }
    x->xSync(display, False);
}

int queuedEvents()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
}

struct Shown
{
    Target target;
    Shown()
    {
        target.setBounds(100, 100, 200, 150);
        target.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        target.setVisible(true);
        // Whatever the new window brings (exposure, configure) is handled first: the server has sent it
        // once a sync returns, and the sync has read it into the queue, which the pump then empties.
        editor_testing::pumpUntil([this] { return target.isShowing() && target.getPeer() != nullptr; }, "the window");
        {
            auto* display = juce::XWindowSystem::getInstance()->getDisplay();
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync(display, False);
        }
        editor_testing::pumpUntil([] { return queuedEvents() == 0; }, "the window's first events");
        editor_testing::pumpPosted();
    }
};

} // namespace

TEST(QueuedWindowEventPump, HandsOnAnEventThatWaitsInTheQueue)
{
    Shown shown;
    queuePress(shown.target);
    ASSERT_GT(queuedEvents(), 0) << "the sync left nothing in the queue";
    EXPECT_EQ(shown.target.presses, 0);

    EXPECT_TRUE(QueuedWindowEventPump::dispatchQueuedEvents());
    EXPECT_EQ(shown.target.presses, 1);
    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_FALSE(QueuedWindowEventPump::dispatchQueuedEvents()) << "nothing left, nothing handed on";
}

TEST(QueuedWindowEventPump, ItsTimerReachesTheEventWithoutAnotherArriving)
{
    Shown shown;
    const QueuedWindowEventPump pump;
    queuePress(shown.target);
    EXPECT_TRUE(editor_testing::pumpUntil([&shown] { return shown.target.presses == 1; }, "the queued press",
                                          juce::RelativeTime::seconds(5)));
}
