// The driver's gestures reach components through JUCE's own event handling: hit-testing picks the
// component under the pointer, JUCE detects drags and double clicks, and keys go to the focused one.
#include "editor/testing/Pump.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace editor_testing
{
namespace
{

struct Probe : juce::Component
{
    Probe() { setWantsKeyboardFocus(true); }
    void mouseDown(const juce::MouseEvent& e) override
    {
        events.add("down" + suffix(e));
        if (e.mods.isPopupMenu())
            events.add("popup");
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (e.mouseWasDraggedSinceMouseDown())
            lastDrag = e.getOffsetFromDragStart();
    }
    void mouseUp(const juce::MouseEvent& e) override { events.add("up" + suffix(e)); }
    void mouseDoubleClick(const juce::MouseEvent&) override { events.add("double"); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        events.add("wheel " + juce::String(wheel.deltaY, 2));
    }
    void mouseMagnify(const juce::MouseEvent&, float scale) override
    {
        events.add("magnify " + juce::String(scale, 2));
    }
    bool keyPressed(const juce::KeyPress& key) override
    {
        events.add("key " + key.getTextDescription());
        return true;
    }
    void modifierKeysChanged(const juce::ModifierKeys& mods) override
    {
        events.add(juce::String("modifiers") + (mods.isCtrlDown() ? " ctrl" : "") +
                   (mods.isShiftDown() ? " shift" : ""));
    }
    static juce::String suffix(const juce::MouseEvent& e)
    {
        return juce::String(" ") + juce::String(e.getNumberOfClicks()) + (e.mods.isShiftDown() ? " shift" : "");
    }
    juce::StringArray events;
    juce::Point<int> lastDrag;
};

struct TwoProbes : juce::Component
{
    TwoProbes()
    {
        addAndMakeVisible(left);
        addAndMakeVisible(right);
        setSize(300, 200);
    }
    void resized() override
    {
        left.setBounds(0, 0, 150, 200);
        right.setBounds(150, 0, 150, 200);
    }
    Probe left, right;
};

class WindowDriverTest : public ::testing::Test
{
protected:
    TwoProbes content;
    WindowDriver driver{content};
};

TEST_F(WindowDriverTest, MouseGesturesReachTheComponentUnderThePointer)
{
    const auto right = driver.centreOf(content.right);
    driver.click(right, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(content.right.events.joinIntoString(","), "down 1 shift,up 1 shift");
    EXPECT_TRUE(content.left.events.isEmpty());

    // A second click nearby and soon after makes it a double click, by JUCE's own counting.
    content.right.events.clear();
    driver.doubleClick(right + juce::Point<float>(0, 40));
    EXPECT_EQ(content.right.events.joinIntoString(","), "down 1,up 1,down 2,up 2,double");

    const auto left = driver.centreOf(content.left);
    driver.rightClick(left);
    EXPECT_EQ(content.left.events.joinIntoString(","), "down 1,popup,up 1");

    // A drag stays with the component it started on, even when it leaves it.
    content.left.events.clear();
    content.right.events.clear();
    driver.drag(left, left + juce::Point<float>(120, 30));
    EXPECT_EQ(content.left.lastDrag, juce::Point<int>(120, 30));
    EXPECT_EQ(content.left.events.joinIntoString(","), "down 1,up 1");
    EXPECT_TRUE(content.right.events.isEmpty());

    driver.wheel(right, 0.0f, -0.5f);
    driver.magnify(right, 1.25f);
    EXPECT_TRUE(content.right.events.contains("wheel -0.50"));
    EXPECT_TRUE(content.right.events.contains("magnify 1.25"));
}

TEST_F(WindowDriverTest, KeysGoToTheFocusedComponentWithTheHeldModifiers)
{
    driver.click(driver.centreOf(content.left));
    ASSERT_TRUE(content.left.hasKeyboardFocus(false));
    content.left.events.clear();

    driver.holdKeys(juce::ModifierKeys::ctrlModifier);
    driver.type("z");
    driver.holdKeys({});
    EXPECT_EQ(content.left.events.joinIntoString(","), "modifiers ctrl,key ctrl + Z,modifiers");
    EXPECT_TRUE(content.right.events.isEmpty());
}

// A menu is a window of its own on the desktop: found there and driven through its own peer.
TEST_F(WindowDriverTest, AMenuIsFoundOnTheDesktopAndClicked)
{
    int chosen = -1;
    juce::PopupMenu menu;
    menu.addItem(1, "Copy");
    menu.addItem(2, "Paste");
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&content.left),
                       [&chosen](int result) { chosen = result; });

    juce::Component* paste = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&paste]
        {
            paste = findOnDesktop<juce::Component>(
                [](juce::Component& c)
                {
                    auto* accessible = c.getAccessibilityHandler();
                    return c.isShowing() && accessible != nullptr && accessible->getTitle() == "Paste";
                });
            return paste != nullptr;
        },
        "the menu item"));
    auto menuDriver = WindowDriver::forDesktopWindow(*paste->getTopLevelComponent());
    // The pointer comes onto the item, and the click comes once the menu takes clicks.
    menuDriver->moveTo(menuDriver->centreOf(*paste));
    waitUntilMenuTakesClicks();
    menuDriver->click(menuDriver->centreOf(*paste));
    ASSERT_TRUE(pumpUntil([&chosen] { return chosen != -1; }, "the menu's reply"));
    EXPECT_EQ(chosen, 2);
}

TEST_F(WindowDriverTest, PassingTheDoubleClickTimeMakesTheNextClickOneOfItsOwn)
{
    const auto right = driver.centreOf(content.right);
    driver.click(right);
    driver.passDoubleClickTime();
    driver.click(right);
    EXPECT_EQ(content.right.events.joinIntoString(","), "down 1,up 1,down 1,up 1");
    // Without it, the same two clicks are a double click.
    content.right.events.clear();
    driver.passDoubleClickTime();
    driver.click(right);
    driver.click(right);
    EXPECT_EQ(content.right.events.joinIntoString(","), "down 1,up 1,down 2,up 2,double");
}

// The first click into each new window is taken, with no second try: the window's focus-in, which a
// round trip can leave in the display queue, has been handled before the press.
TEST(WindowDriver, EveryFirstClickIntoANewWindowIsTaken)
{
    for (int k = 0; k < 12; ++k)
    {
        SCOPED_TRACE(k);
        juce::TextButton button("OK");
        int clicks = 0;
        button.onClick = [&clicks] { ++clicks; };
        button.setSize(120, 40);
        WindowDriver window(button);
        // A round trip that reads whatever the display sent meanwhile into the client library's queue.
        window.peer().isFocused();
        window.click(window.centreOf(button));
        EXPECT_EQ(clicks, 1);
    }
}

TEST(Pump, TimeoutFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(pumpUntil([] { return false; }, "nothing", juce::RelativeTime::milliseconds(30)),
                            "timed out after 30 ms waiting for nothing");
}

TEST(Pump, ARoundOfTimersHasFiredEveryRunningTimerAsFastOrFaster)
{
    struct Counting : juce::Timer
    {
        void timerCallback() override { ++fired; }
        int fired = 0;
    };
    // period of the running timer -> period of the round
    for (const auto& [running, round] : {std::pair{10, 10}, std::pair{20, 50}, std::pair{50, 50}})
    {
        SCOPED_TRACE(juce::String(running) + " " + juce::String(round));
        Counting timer;
        timer.startTimer(running);
        EXPECT_TRUE(pumpTimerRound(round));
        EXPECT_GE(timer.fired, 1);
    }
}

} // namespace
} // namespace editor_testing
