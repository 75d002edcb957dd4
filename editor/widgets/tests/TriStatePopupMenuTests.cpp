// The three-state menu item in a real menu window: chosen by a click or by the menu's keyboard, it
// hands its new state to the callback once and closes the menu.
#include "editor/widgets/TriStatePopupMenuComponent.h"

#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

struct Owner : juce::Component
{
    Owner() { setSize(300, 60); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};

// One row of the click test. leaveOn is passed to the item just when true, so the other rows run
// with the item's own default.
struct MenuCase
{
    TriStatePopupMenuComponent::State initial;
    bool leaveOn;
    TriStatePopupMenuComponent::State expected;
};

// Holds the menu's driver and what its callbacks report. Those callbacks capture the fixture, so
// the destructor must see an open menu fully closed before the members go.
struct TriStateMenu : ::testing::Test
{
    ~TriStateMenu() override
    {
        // The driver works on the menu's window, so it goes before that window does.
        menuDriver.reset();
        if (juce::PopupMenu::dismissAllActiveMenus())
        {
            // Dismissing ends the modal state, but the window and its callbacks finish on the
            // message loop, which has to run here.
            pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                      "the menu to close");
            editor_testing::pumpPosted();
        }
    }

    // Shows a menu with a plain item above the three-state one; returns the three-state item on screen.
    TriStatePopupMenuComponent* open(const MenuCase& c)
    {
        auto item = std::make_unique<TriStatePopupMenuComponent>(c.initial);
        if (c.leaveOn)
            item->setLeavingState(true);
        // Taken before the move into the menu; valid just as long as the menu keeps the item.
        auto* shown = item.get();
        item->onStateChange = [this, shown](TriStatePopupMenuComponent::State s)
        {
            received.push_back(s);
            // Read inside the callback, since afterwards the item may be gone.
            menuWasOpen = shown->isShowing();
        };
        juce::PopupMenu menu;
        menu.addItem(1, "Plain");
        TriStatePopupMenuComponent::addTo(menu, 2, "Accent", std::move(item));
        // Without this, the result of the previous case would end the next wait at once.
        closed.reset();
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&owner),
                           [this](int result) { closed = result; });
        pumpUntil([shown] { return shown->isShowing(); }, "the item on screen");
        editor_testing::waitUntilMenuTakesClicks();
        menuDriver = WindowDriver::forDesktopWindow(*shown->getTopLevelComponent());
        return shown;
    }

    editor_testing::ScopedTheme theme;
    Owner owner;
    WindowDriver driver{owner};
    std::unique_ptr<WindowDriver> menuDriver;
    std::vector<TriStatePopupMenuComponent::State> received;
    bool menuWasOpen = false;
    std::optional<int> closed;
};

// Only a mixed item depends on leaveOn: it goes to off without it and to on with it.
const MenuCase cases[] = {
    {TriStatePopupMenuComponent::off, false, TriStatePopupMenuComponent::on},
    {TriStatePopupMenuComponent::on, false, TriStatePopupMenuComponent::off},
    {TriStatePopupMenuComponent::mixed, false, TriStatePopupMenuComponent::off},
    {TriStatePopupMenuComponent::mixed, true, TriStatePopupMenuComponent::on},
};

TEST_F(TriStateMenu, AClickTurnsTheStateOverCallsBackOnceAndClosesTheMenu)
{
    int k = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(k);
        received.clear();
        auto* item = open(c);
        // True for a single row, so the picture is taken once.
        if (c.initial == TriStatePopupMenuComponent::mixed && !c.leaveOn)
        {
            menuDriver->moveTo(menuDriver->centreOf(*item));
            // The menu highlights what its pointer poll (20 times a second) finds under the pointer.
            editor_testing::pumpTimerRound(50);
            editor_testing::saveScreenshot(
                menuDriver->window().createComponentSnapshot(menuDriver->window().getLocalBounds()), "mixed");
        }
        menuDriver->click(menuDriver->centreOf(*item));
        menuDriver.reset();
        pumpUntil([this] { return closed.has_value(); }, "the menu closed");
        // Lets a late second callback arrive, so that the comparison of the whole list would catch
        // it.
        editor_testing::pumpPosted();
        EXPECT_EQ(received, std::vector<TriStatePopupMenuComponent::State>{c.expected});
        EXPECT_TRUE(menuWasOpen) << "the callback runs before the menu closes";
        // The id given to the three-state item; the plain one has 1.
        EXPECT_EQ(*closed, 2);
        // False means that no menu was left to dismiss.
        EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
        ++k;
    }
}

TEST_F(TriStateMenu, TheMenuKeyboardChoosesItAsAClickDoes)
{
    open(cases[2]);
    // The first press highlights the plain item, the second the three-state one.
    menuDriver->pressKey(juce::KeyPress(juce::KeyPress::downKey));
    menuDriver->pressKey(juce::KeyPress(juce::KeyPress::downKey));
    menuDriver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    menuDriver.reset();
    // Waits for both reports, so the test does not depend on which comes first.
    pumpUntil([this] { return closed.has_value() && !received.empty(); }, "the keyboard choice");
    editor_testing::pumpPosted();
    EXPECT_EQ(received, std::vector<TriStatePopupMenuComponent::State>{TriStatePopupMenuComponent::off});
    EXPECT_EQ(*closed, 2);
}

} // namespace
