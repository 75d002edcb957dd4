// The shared rules of the tool and grid commands, and the restore of the control strip's state.
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/PanelCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

// Stands in for the main panel: it records what a command asks for through the hooks and, once
// registered as a listener, counts the changes of the collective range. It records only and acts
// on nothing, so any change seen in the statuses was made by the command itself.
struct Recorder : MainPanelStatus::CollectiveSelectedRangeListener
{
    void collectiveSelectedRangeChanged(MainPanelStatus&) override { ++rangeNotices; }
    // The hooks are, in order, tool toggled, selection cleared and panel changed. The lambdas
    // capture this, so they must not be called after the recorder is gone.
    PanelCommandHooks hooks()
    {
        return {[this](int tool) { toggled.push_back(tool); }, [this](int tool) { cleared.push_back(tool); },
                [this] { ++panelChanges; }};
    }
    // Tool numbers in the order of the calls, so comparing with a one-element vector checks both
    // the number and that there was exactly one call.
    std::vector<int> toggled, cleared;
    int panelChanges = 0, rangeNotices = 0;
};

// Counts the two kinds of notice apart. The status keeps a separate registration for each
// interface, so a test that wants both counters must add and remove the listener twice.
struct CountingListener : ControlPanelStatus::QuantizationListener, ControlPanelStatus::DisplayPanelListener
{
    void quantizationChanged(ControlPanelStatus&) override { ++calls; }
    void displayPanelsChanged(ControlPanelStatus&) override { ++displayCalls; }
    int calls = 0, displayCalls = 0;
};

// Builds a saved state under the type name the restore accepts. Properties not listed are absent
// from the tree, which is a different case from holding a bad value.
juce::ValueTree stateWith(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree state("ControlPanelStatus");
    for (const auto& [name, value] : properties)
        state.setProperty(name, value, nullptr);
    return state;
}

} // namespace

// Each tool command sets the tool and toggles it, then drops the selection in one of two ways:
// tools 1 and 5 hand it to the clearing hook, the others reset the collective range directly.
TEST(PanelCommands, ToolCommandsSetTheToolAndClearWhatTheToolDoesNotKeep)
{
    struct Case
    {
        juce::CommandID id;
        int tool;
        bool clearsSelection; // through the main panel, else the collective range is reset here
    };
    // The tool is the command id minus 34, so 39 gives 5. Tool 2 is also what a fresh status
    // holds, so for id 36 only the toggled hook shows that the command ran.
    const Case cases[]{{34, 0, false}, {35, 1, true}, {36, 2, false}, {37, 3, false}, {38, 4, false}, {39, 5, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        ControlPanelStatus status;
        MainPanelStatus mainPanel;
        Recorder recorder;
        mainPanel.addCollectiveSelectedRangeListener(&recorder);
        mainPanel.SetCollectiveSelectedRange(960, 1920);
        // Drops whatever the setup call above reported, so that the count below belongs to the
        // command alone.
        recorder.rangeNotices = 0;
        EXPECT_TRUE(performPanelCommand(c.id, status, mainPanel, recorder.hooks()));
        EXPECT_EQ(status.editTool, c.tool);
        EXPECT_EQ(recorder.toggled, std::vector<int>{c.tool});
        EXPECT_EQ(recorder.cleared, c.clearsSelection ? std::vector<int>{c.tool} : std::vector<int>{});
        // With a clearing tool the range keeps its 960, because the recorder's hook does not clear
        // anything. Otherwise the command unsets it, which reads as -1.
        EXPECT_EQ(mainPanel.GetCollectiveSelectedStart(), c.clearsSelection ? 960 : -1);
        EXPECT_EQ(recorder.rangeNotices, c.clearsSelection ? 0 : 1);
        EXPECT_EQ(recorder.panelChanges, 1);
        // An unset range is not announced again.
        if (!c.clearsSelection)
        {
            // The repeat adds a second entry to toggled and a second panel change, so it has to
            // come after the checks on those.
            performPanelCommand(c.id, status, mainPanel, recorder.hooks());
            EXPECT_EQ(recorder.rangeNotices, 1);
        }
        mainPanel.removeCollectiveSelectedRangeListener(&recorder);
    }

    ControlPanelStatus status;
    MainPanelStatus mainPanel;
    Recorder recorder;
    // Ids outside this family return false, which tells the caller to look elsewhere, and they
    // must leave the status and hooks untouched.
    for (juce::CommandID other : {26, 42, 45, 48, 4098})
        EXPECT_FALSE(performPanelCommand(other, status, mainPanel, recorder.hooks())) << other;
    EXPECT_EQ(status.editTool, 2);
    EXPECT_TRUE(recorder.toggled.empty());
    // Hooks left empty are skipped.
    EXPECT_TRUE(performPanelCommand(39, status, mainPanel, {}));
    EXPECT_EQ(status.editTool, 5);
}

// Choosing a main panel may keep or add companion panels. The display listeners hear of real
// changes only, while the panel change hook is called on every request.
TEST(PanelCommands, EditModeCommandsChooseTheMainPanelAndReportEveryTime)
{
    struct Case
    {
        juce::CommandID id;
        int mainPanel;
        std::vector<int> shown; // besides the main panel, of 1, 7, 8, 9, 6, 12
    };
    // From volume main with huskiness shown beside it.
    const Case cases[]{{27, -1, {}}, {28, 1, {}}, {29, 7, {12}}, {30, 8, {}}, {31, 9, {8}}, {32, 6, {}}, {33, 12, {7}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        ControlPanelStatus status;
        MainPanelStatus mainPanel;
        // The starting panels are set before the listener is added, so the setup does not count as
        // a change.
        status.SetMainDisplayPanel(7);
        status.ShowPanel(12, false);
        CountingListener listener;
        status.addDisplayPanelListener(&listener);
        Recorder recorder;
        EXPECT_TRUE(performPanelCommand(c.id, status, mainPanel, recorder.hooks()));
        EXPECT_EQ(status.GetMainDisplayPanel(), c.mainPanel);
        for (int type : {1, 7, 8, 9, 6, 12})
        {
            // With no main panel, nothing may be displayed at all. For id 31 the expression is
            // true for 9 and 8 and false for 1, 7, 6 and 12.
            const bool expected = c.mainPanel != -1 && (type == c.mainPanel || std::find(c.shown.begin(), c.shown.end(),
                                                                                         type) != c.shown.end());
            EXPECT_EQ(status.IsPanelDisplayed(type), expected) << type;
        }
        // One notice covers the whole switch, even when several panels appear and disappear, as
        // with id 31.
        EXPECT_EQ(listener.displayCalls, c.id == 29 ? 0 : 1);
        EXPECT_EQ(recorder.panelChanges, 1);
        // Asked again: no listener call, the panel change is still reported.
        EXPECT_TRUE(performPanelCommand(c.id, status, mainPanel, recorder.hooks()));
        EXPECT_EQ(listener.displayCalls, c.id == 29 ? 0 : 1);
        EXPECT_EQ(recorder.panelChanges, 2);
        EXPECT_TRUE(recorder.toggled.empty());
        status.removeDisplayPanelListener(&listener);
    }
}

TEST(PanelCommands, TabCommandsCycleThroughTheSevenTabsAndWrap)
{
    // Index 0 is the state without a main panel, which counts as a tab and is where a fresh status
    // starts.
    const int order[]{-1, 1, 7, 8, 9, 6, 12};
    for (juce::CommandID id : {40, 41})
    {
        SCOPED_TRACE(id);
        ControlPanelStatus status;
        MainPanelStatus mainPanel;
        Recorder recorder;
        std::vector<int> visited;
        // Eight steps over seven tabs go once round and one further, so the wrap is crossed in
        // both directions.
        for (int step = 0; step < 8; ++step)
        {
            EXPECT_TRUE(performPanelCommand(id, status, mainPanel, recorder.hooks()));
            visited.push_back(status.GetMainDisplayPanel());
        }
        std::vector<int> expected;
        // Command 40 walks forwards and 41 backwards. Subtracting from 56 keeps the left side of %
        // positive: for 41, step 1 gives 55 % 7 = 6, panel 12, and step 7 gives 49 % 7 = 0, no
        // panel.
        for (int step = 1; step <= 8; ++step)
            expected.push_back(order[(id == 40 ? step : 7 * 8 - step) % 7]);
        EXPECT_EQ(visited, expected);
        // Unlike commands 27 to 33, the tab commands do not call the panel change hook.
        EXPECT_EQ(recorder.panelChanges, 0);
    }
}

// Command 46 goes to the next grid id and 47 to the previous one, within 1 to 10. A fresh status
// starts at 8.
TEST(PanelCommands, GridCommandsStepAndWrap)
{
    ControlPanelStatus status;
    MainPanelStatus mainPanel;
    CountingListener listener;
    status.addQuantizationListener(&listener);
    EXPECT_TRUE(performPanelCommand(46, status, mainPanel, {}));
    EXPECT_EQ(status.GetQuantization().id, 9);
    EXPECT_TRUE(performPanelCommand(47, status, mainPanel, {}));
    EXPECT_EQ(status.GetQuantization().id, 8);
    // Index 0 is id 1, the lower end, so the next step down has to wrap to 10 and the step up from
    // there back to 1.
    status.SetQuantizationByIndex(0);
    listener.calls = 0;
    EXPECT_TRUE(performPanelCommand(47, status, mainPanel, {}));
    EXPECT_EQ(status.GetQuantization().id, 10);
    EXPECT_EQ(status.GetQuantization().clocks, 120);
    EXPECT_TRUE(performPanelCommand(46, status, mainPanel, {}));
    EXPECT_EQ(status.GetQuantization().id, 1);
    EXPECT_EQ(listener.calls, 2);
    status.removeQuantizationListener(&listener);
}

// While a button is held the commands are accepted but do nothing, so a drag under way does not
// have its tool, grid or panels changed beneath it.
TEST(PanelCommands, NothingChangesWhileAMouseButtonIsDown)
{
    juce::Component surface;
    surface.setSize(200, 100);
    editor_testing::WindowDriver driver(surface);
    ControlPanelStatus status;
    MainPanelStatus mainPanel;
    Recorder recorder;
    // Gives the tool commands a range they would reset if they ran.
    mainPanel.SetCollectiveSelectedRange(0, 480);
    CountingListener listener;
    status.addQuantizationListener(&listener);

    status.addDisplayPanelListener(&listener);

    driver.press(driver.centreOf(surface));
    // Without a button really held, the checks below would test the wrong case, so the test stops
    // here.
    ASSERT_TRUE(juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
    // The result is still true: the command counts as handled although it was ignored.
    for (juce::CommandID id : {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 46, 47})
        EXPECT_TRUE(performPanelCommand(id, status, mainPanel, recorder.hooks())) << id;
    EXPECT_EQ(status.GetMainDisplayPanel(), -1);
    EXPECT_EQ(listener.displayCalls, 0);
    EXPECT_EQ(status.editTool, 2);
    EXPECT_EQ(status.GetQuantization().id, 8);
    EXPECT_EQ(mainPanel.GetCollectiveSelectedEnd(), 480);
    EXPECT_TRUE(recorder.toggled.empty() && recorder.cleared.empty());
    EXPECT_EQ(recorder.panelChanges, 0);
    // Commands 46 and 47 would cancel out, 8 to 9 and back to 8, so the id alone could not show
    // that they ran. The listener count does.
    EXPECT_EQ(listener.calls, 0);

    // The same status obeys again after the release. Command 40 reaches panel 1, the first step
    // from no panel, so the ignored commands left nothing pending.
    driver.release(driver.centreOf(surface));
    EXPECT_TRUE(performPanelCommand(37, status, mainPanel, recorder.hooks()));
    EXPECT_EQ(status.editTool, 3);
    EXPECT_TRUE(performPanelCommand(40, status, mainPanel, recorder.hooks()));
    EXPECT_EQ(status.GetMainDisplayPanel(), 1);
    status.removeQuantizationListener(&listener);
    status.removeDisplayPanelListener(&listener);
}

TEST(PanelCommands, RestoreTakesValuesInRangeAndLeavesTheRest)
{
    {
        ControlPanelStatus status;
        std::vector<int> toggled;
        // The saved grid is an id, not an index: 5 restores id 5. The restored tool also goes
        // through the callback, so that whoever shows the tools can follow.
        restoreControlPanelStatus(
            stateWith({{"Quantization", 5}, {"EditTool", 4}, {"RecordNote", false}, {"RecordTempo", false}}), status,
            [&](int tool) { toggled.push_back(tool); });
        EXPECT_EQ(status.GetQuantization().id, 5);
        EXPECT_EQ(status.GetQuantization().clocks, 640);
        EXPECT_EQ(status.editTool, 4);
        EXPECT_EQ(toggled, std::vector<int>{4});
        EXPECT_FALSE(status.recordNotes);
        EXPECT_FALSE(status.recordTempo);
    }

    // Values a damaged or foreign file may hold.
    const std::vector<juce::var> badGrids{0,
                                          -3,
                                          11,
                                          std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max(),
                                          juce::var(static_cast<juce::int64>(1) << 40),
                                          "eleven"};
    // Valid tools are 0 to 5, so 6 and -1 are the nearest misses. For the grids above these are 0
    // and 11, and 1 << 40 would turn into 0 if cut to 32 bits.
    const std::vector<juce::var> badTools{9, -1, 6, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (const auto& grid : badGrids)
        for (const auto& tool : badTools)
        {
            SCOPED_TRACE(grid.toString() + " / " + tool.toString());
            ControlPanelStatus status;
            CountingListener listener;
            status.addQuantizationListener(&listener);
            std::vector<int> toggled;
            restoreControlPanelStatus(stateWith({{"Quantization", grid}, {"EditTool", tool}}), status,
                                      [&](int t) { toggled.push_back(t); });
            EXPECT_EQ(status.GetQuantization().id, 8);
            EXPECT_EQ(status.editTool, 2);
            EXPECT_TRUE(toggled.empty());
            EXPECT_EQ(listener.calls, 0);
            // The tree holds no record flags, so both keep their default of true.
            EXPECT_TRUE(status.recordNotes && status.recordTempo);
            status.removeQuantizationListener(&listener);
        }

    // Absent properties and trees of another type change nothing.
    ControlPanelStatus status;
    restoreControlPanelStatus(juce::ValueTree("ControlPanelStatus"), status, nullptr);
    // Tool 0 would be valid here, so only the tree's type can be what stops it. The callback may
    // be null in these calls.
    restoreControlPanelStatus(juce::ValueTree("Other").setProperty("EditTool", 0, nullptr), status, nullptr);
    restoreControlPanelStatus({}, status, nullptr);
    EXPECT_EQ(status.editTool, 2);
    EXPECT_EQ(status.GetQuantization().id, 8);
}
