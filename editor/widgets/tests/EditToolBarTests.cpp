// The edit tool bar in a real window: clicks and wheel steps arrive through the window's peer, invoke
// the tool commands through a command manager, and a command target applies them as the song track's
// panel controller will.
#include "editor/settings/Translations.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/EditToolBar.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/PanelCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Kept in tool order: the index is the number that getButton and setSelectedTool take.
const char* const buttonNames[]{"selection tool button", "bulk selection tool button", "draw tool button",
                                "line tool button",      "eraser tool button",         "split tool button"};

// A control strip in miniature: the bar over a command manager whose target performs the tool
// commands on the track's shared state and sets the bar's toggles back.
struct Strip : juce::Component, juce::ApplicationCommandTarget, juce::ApplicationCommandManagerListener
{
    // The bar is built once the manager knows the commands and has its target, and setSize comes
    // last because it calls resized, which uses the bar. The default 60 x 90 gives two columns of
    // three 30-pixel buttons.
    explicit Strip(bool dark, int width = 60, int height = 90) : lookAndFeel(dark)
    {
        // The program installs its look-and-feel as the default before any component exists.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        // Fixes the language, because the tooltip test compares English texts.
        setDisplayLanguage("en");
        registerSongEditorCommands(commands);
        commands.setFirstCommandTarget(this);
        commands.addListener(this);
        setLookAndFeel(&lookAndFeel);
        bar = std::make_unique<EditToolBar>(commands);
        addAndMakeVisible(*bar);
        setSize(width, height);
    }
    ~Strip() override
    {
        // Undone in reverse: the bar goes while the manager and look-and-feel it uses still exist,
        // then the look-and-feel is detached before it is destroyed as a member. The default
        // look-and-feel and the translations are global, so they are reset to keep them out of the
        // next test.
        commands.removeListener(this);
        bar.reset();
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::LocalisedStrings::setCurrentMappings(nullptr);
    }
    void resized() override { bar->setBounds(getLocalBounds()); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    // Null ends the chain of targets here, so this object is the last one asked.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { getAllSongEditorCommands(ids); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        getSongEditorCommandInfo(id, info);
    }
    bool perform(const InvocationInfo& info) override
    {
        // Recorded before the switch is looked at, so a test can wait for the command to arrive
        // even when nothing is applied.
        performed.push_back(info.commandID);
        if (!applyCommands)
            return true;
        // The first callback is what turns the bar's toggles, closing the circle from click to
        // command to toggle. The other two are left null.
        return performPanelCommand(info.commandID, status, mainPanelStatus,
                                   {[this](int tool) { bar->setSelectedTool(tool); }, nullptr, nullptr});
    }
    // The manager tells its listeners at the moment of invoking, before the target performs an
    // asynchronous command. So this list is filled during the click or wheel step, and the
    // performed list later, once messages are pumped.
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        invoked.push_back(info.commandID);
    }
    void applicationCommandListChanged() override {}

    std::vector<bool> toggles() const
    {
        std::vector<bool> states;
        for (int tool = 0; tool < EditToolBar::toolCount; ++tool)
            states.push_back(bar->getButton(tool).getToggleState());
        return states;
    }
    // The expected toggles with one button on: only(2) gives false, false, true, false, false,
    // false. The index is unchecked, so the tool must be from 0 to toolCount - 1.
    static std::vector<bool> only(int tool)
    {
        std::vector<bool> states(EditToolBar::toolCount, false);
        states[static_cast<size_t>(tool)] = true;
        return states;
    }

    // Members are destroyed in reverse order, so the look-and-feel and the manager outlive the bar
    // declared below them.
    LookAndFeel_HV lookAndFeel;
    juce::ApplicationCommandManager commands;
    ControlPanelStatus status;
    MainPanelStatus mainPanelStatus;
    std::unique_ptr<EditToolBar> bar;
    // When false, commands are recorded and reported as done, but neither the status nor the
    // toggles change.
    bool applyCommands = true;
    std::vector<juce::CommandID> invoked;   // as the manager's listeners hear them
    std::vector<juce::CommandID> performed; // as the target carries them out
};

// What the display says about a new window (its mapping, exposure and focus) is handled first.
void settle()
{
    editor_testing::pumpDisplayEvents();
}

void saveThemed(const juce::Image& image, bool dark)
{
    editor_testing::saveScreenshot(image, dark ? "dark" : "light");
}

} // namespace

TEST(EditToolBar, NamesAndLaysOutItsButtonsByTheBarsShape)
{
    struct Case
    {
        int width, height, side;
        std::vector<juce::Point<int>> positions; // in tool order
    };
    // The first two cases stand on either side of the switch in layout. At 60 x 90, two columns
    // and three rows of 30 fit exactly; one pixel less in height gives three columns of 60 / 3 =
    // 20 in two rows. In the third case the spare pixel of width and 30 of height stay empty, with
    // the buttons kept at the top left.
    const Case cases[]{
        {60, 90, 30, {{0, 0}, {30, 0}, {0, 30}, {30, 30}, {0, 60}, {30, 60}}},
        {60, 89, 20, {{0, 0}, {20, 0}, {40, 0}, {0, 20}, {20, 20}, {40, 20}}},
        {61, 120, 30, {{0, 0}, {30, 0}, {0, 30}, {30, 30}, {0, 60}, {30, 60}}},
    };
    for (bool dark : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
            Strip strip(dark, c.width, c.height);
            WindowDriver driver(strip);
            EXPECT_EQ(strip.bar->getName(), "edit tool bar");
            for (int tool = 0; tool < EditToolBar::toolCount; ++tool)
            {
                const auto& button = strip.bar->getButton(tool);
                EXPECT_EQ(button.getName(), buttonNames[tool]);
                EXPECT_EQ(button.getRadioGroupId(), 1);
                EXPECT_EQ(button.getBounds(),
                          juce::Rectangle<int>(c.positions[static_cast<size_t>(tool)].x,
                                               c.positions[static_cast<size_t>(tool)].y, c.side, c.side))
                    << tool;
            }
            // Tool 2, the draw tool, is on in a new bar before any command has run.
            EXPECT_EQ(strip.toggles(), Strip::only(2));
            // One of the three shapes has this height, so each theme saves one picture.
            if (c.height == 90)
                saveThemed(driver.snapshot(), dark);
        }
}

TEST(EditToolBar, ClickInvokesTheToolCommandAndTheTargetSetsTheToggles)
{
    for (bool dark : {true, false})
    {
        Strip strip(dark);
        WindowDriver driver(strip);
        // Gives the command a selection to clear; the start must read -1 afterwards.
        strip.mainPanelStatus.SetCollectiveSelectedRange(100, 200);
        settle();
        driver.click(driver.centreOf(strip.bar->getButton(3)));
        // Checked before pumping, since the listener hears the command during the click. Command
        // numbers follow tool order from 34, so button 3 asks for 34 + 3 = 37.
        EXPECT_EQ(strip.invoked, std::vector<juce::CommandID>{37});
        pumpUntil([&] { return !strip.performed.empty(); }, "the Line Tool command");
        EXPECT_EQ(strip.performed, std::vector<juce::CommandID>{37});
        EXPECT_EQ(strip.status.editTool, 3);
        EXPECT_EQ(strip.toggles(), Strip::only(3));
        EXPECT_EQ(strip.mainPanelStatus.GetCollectiveSelectedStart(), -1);
        saveThemed(driver.snapshot(), dark);

        // Clicking the tool already chosen asks for it again.
        settle();
        driver.click(driver.centreOf(strip.bar->getButton(3)));
        pumpUntil([&] { return strip.performed.size() == 2; }, "the Line Tool command again");
        // The button was already on, so the second 37 shows that the request doesn't depend on a
        // change of toggle state.
        EXPECT_EQ(strip.invoked, (std::vector<juce::CommandID>{37, 37}));
        EXPECT_EQ(strip.toggles(), Strip::only(3));
    }
}

TEST(EditToolBar, WheelAsksForTheNeighbouringToolAndLeavesTheTogglesToTheTarget)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        WindowDriver driver(strip);
        settle();
        // The target only listens here: the requests are heard, the toggles stay.
        strip.applyCommands = false;

        struct Case
        {
            int current;
            float deltaY;
            bool reversed;
            juce::CommandID expected;
        };
        // Up asks for the tool before and down for the one after: from 2, up gives tool 1, command
        // 34 + 1 = 35, and down gives tool 3, command 37. The reversed flag swaps the two. Past
        // either end the choice wraps, so up from 0 gives tool 5, command 39.
        const Case cases[]{
            {0, 1.0f, false, 39},  // wheel up on Selection wraps to Split and Join
            {5, -1.0f, false, 34}, // wheel down on Split and Join wraps to Selection
            {2, 1.0f, false, 35},  {2, -1.0f, false, 37}, {2, 1.0f, true, 37},
            {2, -1.0f, true, 35},  {2, 0.0f, false, 37}, // a purely horizontal scroll asks for the next tool
            {2, 0.0f, true, 37},                         // reversed or not
        };
        // Each step is stamped 500 ms after the one before, so no two events in the loop share a
        // time.
        juce::int64 time = juce::Time::currentTimeMillis();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.current) + " " + juce::String(c.deltaY) + (c.reversed ? " reversed" : ""));
            strip.bar->setSelectedTool(c.current);
            // Cleared after the starting tool is set, so the lists hold just what this wheel step
            // causes.
            strip.invoked.clear();
            strip.performed.clear();
            const auto position = driver.centreOf(strip.bar->getButton(c.current));
            driver.moveTo(position);
            juce::MouseWheelDetails details{};
            // A case without vertical movement gets a sideways one, so the event still carries a
            // scroll.
            details.deltaX = c.deltaY == 0.0f ? 0.5f : 0.0f;
            details.deltaY = c.deltaY;
            details.isReversed = c.reversed;
            time += 500;
            // Handed to the peer directly so that the details can carry the reversed flag.
            driver.peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, time, details);
            EXPECT_EQ(strip.invoked, std::vector<juce::CommandID>{c.expected});
            // Unchanged toggles prove something only once the target has had the command. Waiting
            // also keeps a late command from landing in the next case's list.
            pumpUntil([&] { return !strip.performed.empty(); }, "the asynchronous invocation");
            EXPECT_EQ(strip.toggles(), Strip::only(c.current));
        }

        // With no button on, the wheel asks for nothing.
        strip.bar->setSelectedTool(9);
        strip.invoked.clear();
        driver.wheel(driver.centreOf(strip.bar->getButton(0)), 0.0f, 1.0f);
        EXPECT_TRUE(strip.invoked.empty());

        // Applied by the target, a step down from Draw ends on Line.
        strip.applyCommands = true;
        strip.bar->setSelectedTool(2);
        strip.performed.clear();
        driver.wheel(driver.centreOf(strip.bar->getButton(2)), 0.0f, -1.0f);
        pumpUntil([&] { return !strip.performed.empty(); }, "the Line Tool command");
        EXPECT_EQ(strip.status.editTool, 3);
        EXPECT_EQ(strip.toggles(), Strip::only(3));
        saveThemed(driver.snapshot(), dark);
    }
}

TEST(EditToolBar, TooltipsShowTheMappedKeysAndFollowTheirChanges)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        WindowDriver driver(strip);
        const juce::String initial[]{"Selection Tool [ctrl + 1]", "Bulk Selection Tool [ctrl + 2]",
                                     "Draw Tool [ctrl + 3]",      "Line Tool [ctrl + 4]",
                                     "Eraser Tool [ctrl + 5]",    "Split and Join Tool [ctrl + 6]"};
        for (int tool = 0; tool < EditToolBar::toolCount; ++tool)
            EXPECT_EQ(strip.bar->getButton(tool).getTooltip(), initial[tool]);

        // The three commands cover the three outcomes: 36 (Draw) swaps its key, 38 (Eraser) gains
        // a second one and 35 (Bulk Selection) loses the only one it had, so its tooltip ends up
        // without brackets.
        auto& mappings = *strip.commands.getKeyMappings();
        const juce::KeyPress ctrl3('3', juce::ModifierKeys::commandModifier, 0);
        mappings.removeKeyPress(ctrl3);
        mappings.addKeyPress(36, juce::KeyPress('d', juce::ModifierKeys::commandModifier, 0));
        mappings.addKeyPress(38, juce::KeyPress('e', juce::ModifierKeys::shiftModifier, 0));
        mappings.removeKeyPress(juce::KeyPress('2', juce::ModifierKeys::commandModifier, 0));
        // The texts follow only when the look-and-feel changes.
        EXPECT_EQ(strip.bar->getButton(2).getTooltip(), "Draw Tool [ctrl + 3]");
        strip.bar->sendLookAndFeelChange();
        EXPECT_EQ(strip.bar->getButton(2).getTooltip(), "Draw Tool [ctrl + D]");
        EXPECT_EQ(strip.bar->getButton(4).getTooltip(), "Eraser Tool [ctrl + 5] [shift + E]");
        EXPECT_EQ(strip.bar->getButton(1).getTooltip(), "Bulk Selection Tool");
        saveThemed(driver.snapshot(), dark);
    }
}

TEST(EditToolBar, IconsAreDrawnInColourThirtyThree)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        WindowDriver driver(strip);
        const auto expected = juce::Colour(dark ? 0xffffffffu : 0xff505050u);
        EXPECT_EQ(strip.bar->findColour(33), expected);
        const auto image = driver.snapshot();
        saveThemed(image, dark);
        for (int tool = 0; tool < EditToolBar::toolCount; ++tool)
        {
            // The bar fills the strip from its top-left corner, so a button's bounds in the bar
            // are also its pixels in the snapshot.
            const auto area = strip.bar->getButton(tool).getBoundsInParent();
            int inIconColour = 0;
            // Only exact matches count. Antialiased edge pixels blend with the button's face and
            // are left out, so the count comes from fully covered parts of the icon.
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    inIconColour += image.getPixelAt(x, y) == expected ? 1 : 0;
            EXPECT_GT(inIconColour, 4) << buttonNames[tool];
        }
        // The off buttons keep the panel colour as their face.
        EXPECT_EQ(strip.bar->getButton(0).findColour(juce::TextButton::buttonColourId), strip.findColour(15));
    }
}
