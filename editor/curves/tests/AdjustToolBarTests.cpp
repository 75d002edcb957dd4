// The adjust tool bars in a real window, over a command manager whose target applies the shared panel
// command rules as a song track's panel controller does: tab, list, arrow and eye clicks arrive through
// the window's peer, and the shared ControlPanelStatus is checked afterwards.
#include "editor/curves/AdjustToolBar.h"
#include "editor/curves/AdjustToolBarLayout.h"
#include "editor/curves/SimplifiedAdjustToolBar.h"

#include "editor/settings/Translations.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/AbstractPanelController.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/PanelCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// A panel controller in miniature: it owns the status, performs the commands with the shared rules and
// counts the panel changes it hears.
struct Controller : juce::Component,
                    AbstractPanelController,
                    juce::ApplicationCommandTarget,
                    juce::ApplicationCommandManagerListener,
                    ControlPanelStatus::DisplayPanelListener
{
    explicit Controller(bool dark, int width = 760, int height = 240) : lookAndFeel(dark)
    {
        // The look-and-feel goes in as JUCE's default as well as on this component, because bars
        // and pop-ups are built later and some tests create them without a parent. The language is
        // set to English since the tests compare texts such as "Edit Timing [2]".
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setDisplayLanguage("en");
        registerSongEditorCommands(commands);
        commands.setFirstCommandTarget(this);
        commands.addListener(this);
        setLookAndFeel(&lookAndFeel);
        status.addDisplayPanelListener(this);
        setSize(width, height);
    }
    // Undoes the process-wide settings, so that the next test starts from JUCE's defaults. The
    // component's own look-and-feel must be cleared too: the member lookAndFeel is destroyed
    // before the Component base, which would otherwise still refer to it.
    ~Controller() override
    {
        status.removeDisplayPanelListener(this);
        commands.removeListener(this);
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::LocalisedStrings::setCurrentMappings(nullptr);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    void playPositionRequested(double) override {}
    void viewChanged() override { ++viewChanges; }
    void displayPanelsChanged(ControlPanelStatus&) override { ++displayNotices; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { getAllSongEditorCommands(ids); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        getSongEditorCommandInfo(id, info);
    }
    // Runs when the command reaches its target, which for an asynchronous invocation is a later
    // message than the click. The command is recorded before the shared rules are applied, both
    // within the same call, so once waitForCommands sees the entry from the pump, the status has
    // been updated as well.
    bool perform(const InvocationInfo& info) override
    {
        performed.push_back(info.commandID);
        return performPanelCommand(info.commandID, status, mainPanelStatus,
                                   {nullptr, nullptr, [this] { viewChanged(); }});
    }
    // JUCE calls this at the moment a command is invoked, before an asynchronous one is delivered
    // to perform. That is why a test can check invoked straight after a click but has to pump
    // messages before it checks performed or the status.
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        invoked.push_back(info.commandID);
    }
    void applicationCommandListChanged() override {}

    // The count is a total since the controller was built, because performed is never cleared. A
    // test that waits for its third command passes 3, not 1.
    void waitForCommands(size_t count)
    {
        pumpUntil([&] { return performed.size() >= count; }, "the asynchronous command");
    }
    // One click, then the target's commands, `count` in all.
    void clickForCommand(WindowDriver& driver, juce::Point<float> position, size_t count)
    {
        driver.click(position);
        waitForCommands(count);
        EXPECT_GE(performed.size(), count);
    }
    // Lists the displayed panel types in tab order, not in numeric order or the order in which
    // they were shown. Volume with alpha beside it therefore gives {7, 6}. The note tool's type -1
    // is left out, so note editing on its own gives an empty list.
    std::vector<int> shownPanels() const
    {
        std::vector<int> shown;
        for (int type : {1, 7, 8, 9, 6, 12})
            if (status.IsPanelDisplayed(type))
                shown.push_back(type);
        return shown;
    }

    LookAndFeel_HV lookAndFeel;
    juce::ApplicationCommandManager commands;
    ControlPanelStatus status;
    MainPanelStatus mainPanelStatus;
    std::vector<juce::CommandID> invoked, performed;
    // Separate counters: viewChanges grows when a command or the bar tells the controller that the
    // view changed, displayNotices when the status tells its listeners. A click that must have no
    // effect is expected to leave both at zero.
    int viewChanges = 0, displayNotices = 0;
};

// A new window receives a few messages of its own first, and JUCE sends no move for a pointer that stays
// where the last window left it: those messages first, then the pointer into the new window.
void settle(WindowDriver& driver, juce::Component& content)
{
    editor_testing::pumpPosted();
    // The two positions differ by a pixel, so the second is a real move even if the pointer
    // already rested on the first. Both lie in the bottom left corner, well below the bar, so no
    // button starts out highlighted.
    driver.moveTo(driver.toWindow(content, {3.0f, static_cast<float>(content.getHeight() - 3)}));
    driver.moveTo(driver.toWindow(content, {4.0f, static_cast<float>(content.getHeight() - 4)}));
}

struct TabBarFixture
{
    // The main panel is set before the bar exists, so the bar has to take its first tab from the
    // status rather than from a change notice. The counters are cleared last, after the window has
    // settled, so that tests count only what their own clicks cause. A mainPanel of -1 means note
    // editing.
    explicit TabBarFixture(bool dark, int barWidth = 700, int mainPanel = -1) : controller(dark)
    {
        controller.status.SetMainDisplayPanel(mainPanel);
        bar = std::make_unique<AdjustToolBar>(controller.status, controller.commands);
        controller.addAndMakeVisible(*bar);
        bar->setBounds(20, 20, barWidth, 26);
        driver = std::make_unique<WindowDriver>(controller);
        settle(*driver, controller);
        controller.viewChanges = 0;
        controller.displayNotices = 0;
    }
    AdjustToolButton& tab(int row) const { return *bar->getToolButton(row); }
    // The middle of a tab's name area, away from its eye.
    juce::Point<float> tabFace(int row) const
    {
        // Half the height serves for both coordinates, so the point does not depend on the tab's
        // width: in a tab 26 high it is (13, 13), while the eye only starts 24 pixels before the
        // right edge.
        auto& t = tab(row);
        return driver->toWindow(t, {static_cast<float>(t.getHeight() / 2), static_cast<float>(t.getHeight() / 2)});
    }
    juce::Point<float> eye(int row) const { return driver->centreOf(tab(row).getEyeButton()); }

    // Declaration order matters: the driver and the bar are destroyed first, while the controller
    // whose status and commands the bar was given is still alive.
    Controller controller;
    std::unique_ptr<AdjustToolBar> bar;
    std::unique_ptr<WindowDriver> driver;
};

const char* theme(bool dark)
{
    return dark ? "dark" : "light";
}

// The number of pixels of `colour` inside `area` of `image`.
int countColour(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt(x, y) == colour ? 1 : 0;
    return count;
}

// An area of `c` in the snapshot of `content`.
juce::Rectangle<int> inImage(const juce::Component& content, const juce::Component& c, juce::Rectangle<int> local)
{
    return content.getLocalArea(&c, local);
}

} // namespace

TEST(AdjustToolTable, HoldsTheSevenToolsInTabOrder)
{
    struct Row
    {
        const char* name;
        int colour, type, command;
        const char* description;
        bool sidePanel, inputExcitation;
    };
    // The rows are in tab order, and other code relies on that order: bit i of the saved SubPanel
    // mask, the tab index and editModePanelTypes[i] all refer to row i. The last column decides
    // which tools stay enabled under the input excitation restriction. Only NOTE has no panel,
    // hence its type -1 and no side panel.
    const Row expected[]{
        {"NOTE", 1, -1, 27, "Edit Score", false, true},    {"TMG", 2, 1, 28, "Edit Timing", true, true},
        {"VOL", 3, 7, 29, "Edit Volume", true, true},      {"PIT", 4, 8, 30, "Edit Pitch", true, false},
        {"VIB", 7, 9, 31, "Edit Vibrato", true, false},    {"ALP", 8, 6, 32, "Edit Alpha Details", true, true},
        {"HUS", 9, 12, 33, "Edit Huskiness", true, false},
    };
    const auto& table = adjustToolTable();
    // Ends the test on a size mismatch, since the loop indexes expected by the table's size and
    // would otherwise read past its end.
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(table[i].shortName, expected[i].name);
        EXPECT_EQ(table[i].colourId, expected[i].colour);
        EXPECT_EQ(table[i].panelType, expected[i].type);
        EXPECT_EQ(table[i].panelType, editModePanelTypes[i]);
        EXPECT_EQ(table[i].command, expected[i].command);
        EXPECT_EQ(table[i].description, expected[i].description);
        // The description has to match the command's registered name, so a renamed command must be
        // changed in both places.
        EXPECT_EQ(table[i].description, findSongEditorCommand(table[i].command)->name);
        EXPECT_EQ(table[i].sidePanel, expected[i].sidePanel);
        EXPECT_EQ(table[i].inputExcitation, expected[i].inputExcitation);
        // Our own artwork, white on nothing.
        const auto xml = juce::parseXML(table[i].icon);
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(xml->hasTagName("svg"));
        EXPECT_TRUE(table[i].icon.containsIgnoreCase("#ffffff"));
    }
    for (const auto* picture : {&AdjustToolPictures::eye(), &AdjustToolPictures::emptySquare()})
    {
        const auto xml = juce::parseXML(*picture);
        ASSERT_NE(xml, nullptr);
        EXPECT_NE(juce::Drawable::createFromSVG(*xml), nullptr);
    }
}

TEST(AdjustToolBarLayout, ChoosesTheBarByTheFreeWidth)
{
    struct Case
    {
        int freeWidth;
        bool tabs;
        int width;
    };
    // Tabs need more than 360 pixels: 361 gives tabs over the full width, 360 gives the small bar.
    // Tabs stop growing at 700, which is 7 tools of 100, and the small bar at 126, which is two
    // arrows of 26 and a button of 74. Below that the bar takes whatever width there is, down to
    // 0.
    const Case cases[]{{361, true, 361}, {360, false, 126}, {900, true, 700}, {100, false, 100}, {0, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.freeWidth);
        const juce::Rectangle<int> free(40, 10, c.freeWidth, 60);
        const auto placement = placeAdjustToolBar(free, 7);
        EXPECT_EQ(placement.tabs, c.tabs);
        EXPECT_EQ(placement.bounds.getWidth(), c.width);
        EXPECT_EQ(placement.bounds.getHeight(), 26);
        EXPECT_LE(std::abs(placement.bounds.getCentreX() - free.getCentreX()), 1);
        // Centred vertically: 10 + (60 - 26) / 2 = 27. The height stays 26 even when no width is
        // free, and the horizontal check allows one pixel for integer rounding.
        EXPECT_EQ(placement.bounds.getY(), 27);
    }
}

TEST(AdjustToolBar, TabClickAsksForTheCommandAndFollowsTheStatus)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        TabBarFixture f(dark);
        EXPECT_EQ(f.bar->getNumTabs(), 7);
        // JUCE's tab layout leaves a pixel between tabs (the look-and-feel's overlap of -1).
        for (int row = 0; row < 7; ++row)
        {
            EXPECT_EQ(f.tab(row).getBestTabLength(26), 100);
            // Seven tabs of 100 with a one-pixel gap each would need 707 pixels. In this bar of
            // 700 JUCE scales them to 100 * 700 / 707, rounded to 99, so they still start 100
            // pixels apart.
            EXPECT_EQ(f.tab(row).getBounds(), juce::Rectangle<int>(100 * row, 0, 99, 26)) << row;
        }
        // The eye at the right end, as high as the tab less 2, its picture inset by 2.
        EXPECT_EQ(f.tab(1).getEyeButton().getBounds(), juce::Rectangle<int>(75, 2, 24, 24));
        EXPECT_EQ(f.tab(1).getEyeButton().getImageBounds(), juce::Rectangle<float>(2.0f, 2.0f, 20.0f, 20.0f));
        EXPECT_EQ(f.bar->getCurrentTabIndex(), 0);
        EXPECT_EQ(f.tab(1).getTooltip(), "Edit Timing [2]");

        f.driver->click(f.tabFace(1));
        // Checked before any messages are pumped: the click only asks for the command. The main
        // panel is checked after the wait, because it is the command target that changes it.
        EXPECT_EQ(f.controller.invoked, std::vector<juce::CommandID>{28});
        f.controller.waitForCommands(1);
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), 1);
        EXPECT_EQ(f.bar->getCurrentTabIndex(), 1);
        EXPECT_EQ(f.controller.shownPanels(), std::vector<int>{1});
        EXPECT_TRUE(f.tab(1).getEyeButton().getToggleState());
        EXPECT_FALSE(f.tab(0).getEyeButton().getToggleState());

        // The current tab's icon is black on the tool colour; the others stay white.
        const auto image = f.driver->snapshot();
        editor_testing::saveScreenshot(image, theme(dark));
        const juce::Rectangle<int> iconArea(4, 4, 20, 20);
        // The area lies inside the tab's icon. On the current tab not a single white pixel may
        // remain, which shows that the icon was recoloured and not merely drawn over; tab 2 is the
        // counterpart that keeps its white icon.
        EXPECT_GT(countColour(image, inImage(f.controller, f.tab(1), iconArea), juce::Colours::black), 10);
        EXPECT_EQ(countColour(image, inImage(f.controller, f.tab(1), iconArea), juce::Colours::white), 0);
        EXPECT_GT(countColour(image, inImage(f.controller, f.tab(2), iconArea), juce::Colours::white), 10);
        EXPECT_EQ(f.tab(1).getToolColour(), f.controller.findColour(2));
    }
}

// Each case starts afresh with volume as the main panel and huskiness beside it, then clicks one
// tab. Choosing a panel that is not yet shown replaces the set of shown panels, while choosing one
// that is already shown only moves the main role to it.
TEST(AdjustToolBar, ChoosingAPanelFollowsTheMainPanelRules)
{
    struct Case
    {
        int row; // the tab clicked
        int mainPanel;
        std::vector<int> shown;
    };
    // From volume main with huskiness shown beside it.
    const Case cases[]{
        {4, 9, {8, 9}},   // vibrato, not shown: pitch comes with it
        {1, 1, {1}},      // timing, not shown: every other panel goes
        {6, 12, {7, 12}}, // already shown: the others stay
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        TabBarFixture f(true, 700, 7);
        f.controller.status.ShowPanel(12, true);
        // Showing a second panel must not move the current tab, which follows the main panel
        // alone: volume is row 2.
        EXPECT_EQ(f.bar->getCurrentTabIndex(), 2);
        f.driver->click(f.tabFace(c.row));
        f.controller.waitForCommands(1);
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), c.mainPanel);
        EXPECT_EQ(f.controller.shownPanels(), c.shown);
        EXPECT_EQ(f.bar->getCurrentTabIndex(), c.row);
        for (int row = 0; row < 7; ++row)
        {
            const int type = adjustToolTable()[static_cast<size_t>(row)].panelType;
            // For the note tab the type is -1, which is neither a main panel nor a shown one in
            // these cases, so its eye has to be off.
            const bool on = type == c.mainPanel || std::find(c.shown.begin(), c.shown.end(), type) != c.shown.end();
            EXPECT_EQ(f.tab(row).getEyeButton().getToggleState(), on) << row;
        }
        // The command reports the change once; the bar had made its tab current already.
        EXPECT_EQ(f.controller.viewChanges, 1);
    }
}

TEST(AdjustToolBar, EyeClicksShowAndHidePanelsBesideTheMainOne)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        {
            // Note editing: the eye of PIT makes pitch the main panel.
            TabBarFixture f(dark);
            // The first click into a window just shown.
            f.driver->click(f.eye(3));
            // Waits on the status and not on a command, because an eye changes the status directly
            // and sends none, as the empty invoked list confirms.
            ASSERT_TRUE(
                pumpUntil([&] { return f.controller.status.GetMainDisplayPanel() == 8; }, "pitch the main panel"));
            EXPECT_EQ(f.controller.shownPanels(), std::vector<int>{8});
            EXPECT_EQ(f.bar->getCurrentTabIndex(), 3);
            EXPECT_TRUE(f.controller.invoked.empty());
            // The bar's tab change and the eye each tell the controller.
            EXPECT_EQ(f.controller.viewChanges, 2);
        }
        // The first fixture ended with its block. This order is needed because each Controller's
        // destructor clears JUCE's default look-and-feel, which would take it away from a second
        // fixture that was already running.
        TabBarFixture f(dark, 700, 7);
        // The main panel's eye stays on and nothing changes.
        f.driver->click(f.eye(2));
        EXPECT_TRUE(f.tab(2).getEyeButton().getToggleState());
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), 7);
        EXPECT_EQ(f.controller.shownPanels(), std::vector<int>{7});
        // Not even a notice is allowed here: the eye has to switch itself back on without hiding
        // and showing the main panel in between.
        EXPECT_EQ(f.controller.displayNotices, 0);
        EXPECT_EQ(f.controller.viewChanges, 0);

        // Another eye shows its panel beside the main one, and hides it again.
        f.driver->passDoubleClickTime();
        f.driver->click(f.eye(5));
        EXPECT_EQ(f.controller.shownPanels(), (std::vector<int>{7, 6}));
        EXPECT_TRUE(f.tab(5).getEyeButton().getToggleState());
        EXPECT_EQ(f.controller.viewChanges, 1);
        f.driver->passDoubleClickTime();
        f.driver->click(f.eye(6));
        editor_testing::saveScreenshot(f.driver->snapshot(), theme(dark));
        // Past the double-click time, so that this is a click of its own.
        f.driver->passDoubleClickTime();
        f.driver->click(f.eye(5));
        EXPECT_EQ(f.controller.shownPanels(), (std::vector<int>{7, 12}));
        EXPECT_FALSE(f.tab(5).getEyeButton().getToggleState());
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), 7);
        // One change for each effective click: alpha shown, huskiness shown, alpha hidden. Hiding
        // alpha leaves the huskiness panel and the main panel as they were.
        EXPECT_EQ(f.controller.viewChanges, 3);
        EXPECT_TRUE(f.controller.invoked.empty());
    }
}

// The note tool has no panel to show or hide, so its eye only indicates whether note editing is
// the main mode. It is off while volume is the main panel and comes on once the command has set
// the main panel to -1.
TEST(AdjustToolBar, TheNoteEyeIsAPictureInTheToolColour)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        TabBarFixture f(dark, 700, 7);
        auto& noteEye = f.tab(0).getEyeButton();
        EXPECT_FALSE(noteEye.getToggleState());
        const auto image = f.driver->snapshot();
        editor_testing::saveScreenshot(image, theme(dark));
        // Below the tool-coloured stripe, the eye is the only thing in the tool colour.
        const auto eyeArea = inImage(f.controller, f.tab(0), noteEye.getBounds().withTrimmedTop(4));
        EXPECT_GT(countColour(image, eyeArea, f.tab(0).getToolColour()), 10);

        // A click there is a click on the tab: it asks for "Edit Score" and leaves the eye alone.
        f.driver->click(f.eye(0));
        EXPECT_EQ(f.controller.invoked, std::vector<juce::CommandID>{27});
        f.controller.waitForCommands(1);
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), -1);
        EXPECT_TRUE(noteEye.getToggleState());
        EXPECT_EQ(f.bar->getCurrentTabIndex(), 0);
    }
}

TEST(AdjustToolBar, NameIsShownOnlyWhereItFitsBesideIconAndEye)
{
    struct Case
    {
        int barWidth, tabWidth;
        bool text;
    };
    // JUCE scales the tabs by the bar's width over 707, the width at which they reach their full
    // 100. So 396 gives 56 and 403 gives 57, the two sides of the limit at which the name appears.
    const Case cases[]{{396, 56, false}, {403, 57, true}, {707, 100, true}};
    for (bool dark : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(theme(dark)) + " " + juce::String(c.tabWidth));
            TabBarFixture f(dark, c.barWidth);
            auto& tab = f.tab(1);
            ASSERT_EQ(tab.getWidth(), c.tabWidth);
            ASSERT_EQ(tab.getHeight(), 26);
            // Away from the tabs, so that none is drawn highlighted.
            f.driver->moveTo(f.driver->toWindow(f.controller, {600.0f, 200.0f}));
            // Lets the highlight of the earlier pointer position be repainted before the snapshot,
            // since a highlighted background could be mistaken for text.
            editor_testing::pumpPosted();
            const auto image = f.driver->snapshot();
            if (c.tabWidth == 56)
                editor_testing::saveScreenshot(image, theme(dark));
            // Between the icon (ending at 24) and the eye (starting at w - 24).
            const auto textArea = inImage(f.controller, tab, {28, 6, 3, 14});
            // Tab 1 is not the current one, as the main panel is -1, so its face has the plain
            // background colour. Any pixel in the strip that differs from it must belong to the
            // name. At width 56 the eye starts at 32, so the strip from 28 to 31 touches neither
            // picture.
            const auto background = f.controller.findColour(18);
            EXPECT_EQ(editor_testing::fractionDiffering(image, textArea, background) > 0.0, c.text);
        }
}

TEST(AdjustToolBar, TabsShrinkToHalfTheirLengthBeforeAnyIsHidden)
{
    LookAndFeel_HV lookAndFeel(true);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    ControlPanelStatus status;
    juce::ApplicationCommandManager commands;
    registerSongEditorCommands(commands);
    auto bar = std::make_unique<AdjustToolBar>(status, commands);
    struct Case
    {
        int width, tabWidth;
        bool allShown;
    };
    // Narrower still, JUCE hides the last tabs behind its extra-tabs button.
    const Case cases[]{{707, 100, true}, {354, 50, true}, {340, -1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        bar->setSize(c.width, 26);
        if (c.tabWidth > 0)
        {
            EXPECT_EQ(bar->getToolButton(0)->getWidth(), c.tabWidth);
        }
        EXPECT_EQ(bar->getToolButton(6)->isVisible(), c.allShown);
    }
    // The bar has to go before the default look-and-feel is cleared and the local object is
    // destroyed, which is why it is held by a pointer and not as a plain local.
    bar.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(AdjustToolBar, SavesAndRestoresTheChoice)
{
    TabBarFixture f(true, 700, 7);
    f.controller.status.ShowPanel(8, true);
    juce::ValueTree parent("StateInformation");
    parent.appendChild(juce::ValueTree("AdjustToolBarStatus").setProperty("MainPanel", 1, nullptr), nullptr);
    f.bar->saveState(parent);
    // The parent already held a child of this name with another main panel, so saving must leave a
    // single up-to-date child and not append a second one.
    ASSERT_EQ(parent.getNumChildren(), 1);
    const auto saved = parent.getChildWithName("AdjustToolBarStatus");
    EXPECT_EQ(static_cast<int>(saved["MainPanel"]), 7);
    // Bit i stands for row i of the tool table, not for the panel type: volume is row 2 and pitch
    // row 3, so the mask is 4 + 8 = 12.
    EXPECT_EQ(static_cast<int>(saved["SubPanel"]), 0b0001100);

    struct Case
    {
        juce::var mainPanel, subPanel; // void: absent
        int expectedMain;
        std::vector<int> expectedShown;
        int expectedTab;
    };
    // Each case starts from timing as the main panel. A stored 10 is restored as vibrato, type 9,
    // which brings pitch with it. In the last case no main panel is stored, so timing stays, and
    // bits 1 and 5 show timing and alpha.
    const Case cases[]{
        {7, 0b0001100, 7, {7, 8}, 2},
        {10, {}, 9, {8, 9}, 4},
        {9, 0b1111000000, 9, {8, 9, 12}, 4}, // bits beyond row 6 are ignored
        {-1, {}, -1, {}, 0},
        {5, {}, 1, {1}, 1},                                                  // no panel type of the table: unchanged
        {juce::var((static_cast<juce::int64>(1) << 32) | 8), {}, 1, {1}, 1}, // nor a number that wraps onto one
        {{}, 0b0100010, 1, {1, 6}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mainPanel.toString() + " / " + c.subPanel.toString());
        ControlPanelStatus status;
        // A start value other than -1 makes an ignored entry distinguishable from a reset to note
        // editing: the rejected numbers must leave 1 in place.
        status.SetMainDisplayPanel(1);
        AdjustToolBar bar(status, f.controller.commands);
        juce::ValueTree state("AdjustToolBarStatus");
        // A void value is left out of the tree altogether, so the case tests a missing property
        // and not one that is present but empty.
        if (!c.mainPanel.isVoid())
            state.setProperty("MainPanel", c.mainPanel, nullptr);
        if (!c.subPanel.isVoid())
            state.setProperty("SubPanel", c.subPanel, nullptr);
        juce::ValueTree tree("StateInformation");
        tree.appendChild(state, nullptr);
        bar.restoreState(tree);
        EXPECT_EQ(status.GetMainDisplayPanel(), c.expectedMain);
        std::vector<int> shown;
        for (int type : {1, 7, 8, 9, 6, 12})
            if (status.IsPanelDisplayed(type))
                shown.push_back(type);
        EXPECT_EQ(shown, c.expectedShown);
        EXPECT_EQ(bar.getCurrentTabIndex(), c.expectedTab);
    }
    // No child: nothing changes.
    ControlPanelStatus status;
    status.SetMainDisplayPanel(12);
    AdjustToolBar bar(status, f.controller.commands);
    bar.restoreState(juce::ValueTree("StateInformation"));
    EXPECT_EQ(status.GetMainDisplayPanel(), 12);
}

namespace
{

struct SimplifiedFixture
{
    // The window is 260 high so that the list fits under the bar: the bar ends at y = 36 and the
    // seven rows take 182, which leaves 42 pixels for the box around them.
    explicit SimplifiedFixture(bool dark, int width = 126, int mainPanel = -1) : controller(dark, 400, 260)
    {
        controller.status.SetMainDisplayPanel(mainPanel);
        bar = std::make_unique<SimplifiedAdjustToolBar>(controller.status, controller.commands);
        controller.addAndMakeVisible(*bar);
        bar->setBounds(140, 10, width, 26);
        driver = std::make_unique<WindowDriver>(controller);
        settle(*driver, controller);
    }
    ~SimplifiedFixture()
    {
        // The box belongs to its modal callback: it must be gone before the controller it lives in.
        if (auto* box = editor_testing::findOnDesktop<juce::CallOutBox>())
            box->dismiss();
        // JUCE's dismiss only posts a message, so the box still exists when the call returns.
        // Pumping until it is gone keeps the members below alive until then.
        pumpUntil([] { return editor_testing::findOnDesktop<juce::CallOutBox>() == nullptr; }, "the list to close");
    }
    // Opens the list with a click on the current tool and returns its content. The box owns that
    // content, so the reference is valid only as long as the list stays open.
    AdjustToolContent& openList()
    {
        driver->click(driver->centreOf(bar->getCurrentToolButton()));
        pumpUntil([] { return editor_testing::findOnDesktop<AdjustToolContent>() != nullptr; }, "the tool list");
        editor_testing::pumpPosted();
        return *editor_testing::findOnDesktop<AdjustToolContent>();
    }

    Controller controller;
    std::unique_ptr<SimplifiedAdjustToolBar> bar;
    std::unique_ptr<WindowDriver> driver;
};

} // namespace

TEST(SimplifiedAdjustToolBar, ArrowsStepThroughTheToolsByCommand)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        SimplifiedFixture f(dark);
        auto& current = f.bar->getCurrentToolButton();
        EXPECT_EQ(current.getName(), "CurrentToolButton");
        EXPECT_EQ(f.bar->getNextButton().getName(), "ArrowButton");
        EXPECT_EQ(current.getToolName(), "NOTE");
        EXPECT_EQ(current.getBounds(), juce::Rectangle<int>(26, 0, 74, 26));
        EXPECT_EQ(f.bar->getNextButton().getBounds(), juce::Rectangle<int>(100, 0, 26, 26));
        editor_testing::saveScreenshot(f.driver->snapshot(), juce::String(theme(dark)) + "-note");

        f.controller.clickForCommand(*f.driver, f.driver->centreOf(f.bar->getNextButton()), 1);
        // Commands 40 and 41 step to the next and the previous tool, whichever tool is current.
        // From NOTE the first step reaches TMG, type 1.
        EXPECT_EQ(f.controller.performed, std::vector<juce::CommandID>{40});
        EXPECT_EQ(current.getToolName(), "TMG");
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), 1);

        f.driver->passDoubleClickTime();
        f.controller.clickForCommand(*f.driver, f.driver->centreOf(f.bar->getPreviousButton()), 2);
        f.driver->passDoubleClickTime();
        f.controller.clickForCommand(*f.driver, f.driver->centreOf(f.bar->getPreviousButton()), 3);
        // Two steps back from TMG pass NOTE and wrap round to the last tool, HUS, whose type is
        // 12.
        EXPECT_EQ(f.controller.performed, (std::vector<juce::CommandID>{40, 41, 41}));
        EXPECT_EQ(current.getToolName(), "HUS");
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), 12);
        editor_testing::saveScreenshot(f.driver->snapshot(), theme(dark));
    }
}

TEST(SimplifiedAdjustToolBar, LaysOutArrowsFirstInANarrowBar)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> previous, current, next;
    };
    // The previous arrow takes up to 26 pixels first, the next arrow up to 26 of what remains, and
    // the tool button gets the rest. At 40 that is 26, 14 and 0; at 20 the first arrow takes
    // everything; at 126 the button has its 74.
    const Case cases[]{
        {40, {0, 0, 26, 26}, {26, 0, 0, 26}, {26, 0, 14, 26}},
        {20, {0, 0, 20, 26}, {20, 0, 0, 26}, {20, 0, 0, 26}},
        {126, {0, 0, 26, 26}, {26, 0, 74, 26}, {100, 0, 26, 26}},
    };
    ControlPanelStatus status;
    juce::ApplicationCommandManager commands;
    registerSongEditorCommands(commands);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        SimplifiedAdjustToolBar bar(status, commands);
        bar.setSize(c.width, 26);
        EXPECT_EQ(bar.getPreviousButton().getBounds(), c.previous);
        EXPECT_EQ(bar.getCurrentToolButton().getBounds(), c.current);
        EXPECT_EQ(bar.getNextButton().getBounds(), c.next);
    }
}

TEST(SimplifiedAdjustToolBar, ListChoosesTheMainPanelAndStaysOpen)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        SimplifiedFixture f(dark);
        auto& list = f.openList();
        EXPECT_EQ(list.getWidth(), 104);
        EXPECT_EQ(list.getHeight(), 182);
        ASSERT_EQ(list.getNumButtons(), 7);
        for (int row = 0; row < 7; ++row)
        {
            EXPECT_TRUE(list.getButton(row).isEnabled()) << row;
            EXPECT_EQ(list.getButton(row).getBounds(), juce::Rectangle<int>(0, 26 * row, 104, 26));
        }
        EXPECT_TRUE(list.getButton(0).isSelected());
        // The box lives in the bar's parent, under the bar.
        auto* box = editor_testing::findOnDesktop<juce::CallOutBox>();
        ASSERT_NE(box, nullptr);
        // Because the box is a child of the controller and not a desktop window, the same driver
        // can click in it and the snapshot includes it.
        EXPECT_EQ(box->getParentComponent(), &f.controller);
        EXPECT_GE(box->getY(), f.bar->getBottom() - 1);

        f.driver->click(f.driver->centreOf(list.getButton(2)));
        f.controller.waitForCommands(1);
        EXPECT_EQ(f.controller.performed, std::vector<juce::CommandID>{29});
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), 7);
        EXPECT_EQ(f.bar->getCurrentToolButton().getToolName(), "VOL");
        editor_testing::pumpPosted();
        // Compares addresses: it has to be the very list that was opened, not a new one, or the
        // reference used below would be dangling.
        ASSERT_EQ(editor_testing::findOnDesktop<AdjustToolContent>(), &list);
        EXPECT_TRUE(list.getButton(2).isSelected());
        EXPECT_FALSE(list.getButton(0).isSelected());
        EXPECT_TRUE(list.getButton(2).getEyeButton().getToggleState());

        // Drawn as selected: the face in the tool colour, the former tool's face grey again.
        f.driver->moveTo({5.0f, 250.0f});
        editor_testing::pumpPosted();
        const auto image = f.driver->snapshot();
        editor_testing::saveScreenshot(image, theme(dark));
        // A flat strip of 10 by 2 pixels near the top of a row. The expected count of 20 therefore
        // means that each of its pixels has the face colour.
        const auto faceOf = [&](int row) { return inImage(f.controller, list.getButton(row), {10, 2, 10, 2}); };
        EXPECT_EQ(countColour(image, faceOf(2), f.controller.findColour(3)), 20);
        EXPECT_EQ(countColour(image, faceOf(0), f.controller.findColour(18)), 20);

        // The eye of ALP shows alpha beside volume, the list still open.
        f.driver->click(f.driver->centreOf(list.getButton(5).getEyeButton()));
        // No wait is needed after this click: the eye updates the status directly, without the
        // asynchronous command that a click on the row itself sends.
        EXPECT_EQ(f.controller.shownPanels(), (std::vector<int>{7, 6}));
        EXPECT_EQ(editor_testing::findOnDesktop<AdjustToolContent>(), &list);
    }
}

TEST(SimplifiedAdjustToolBar, RestrictionDisablesToolsInListsOpenedAfterwards)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        SimplifiedFixture f(dark);
        f.bar->setInputExcitationRestriction(true);
        auto& list = f.openList();
        // These are the inputExcitation values of the tool table in row order: NOTE, TMG, VOL and
        // ALP stay available, while PIT, VIB and HUS are disabled.
        const bool enabled[]{true, true, true, false, false, true, false};
        for (int row = 0; row < 7; ++row)
            EXPECT_EQ(list.getButton(row).isEnabled(), enabled[row]) << list.getButton(row).getName();
        editor_testing::saveScreenshot(f.driver->snapshot(), theme(dark));
        // A disabled tool asks for nothing.
        f.driver->click(f.driver->centreOf(list.getButton(3)));
        // A command would arrive as a posted message, so the queue is emptied first; without this
        // the list of performed commands would be empty in either case.
        editor_testing::pumpPosted();
        EXPECT_TRUE(f.controller.performed.empty());
        EXPECT_EQ(f.controller.status.GetMainDisplayPanel(), -1);
    }
}
