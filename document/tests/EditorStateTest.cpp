/*
 * Checks the state the editor keeps apart from the song: the quantization step, the displayed
 * panels, the edit tool, the collective range and the clipboard. The status objects hold values
 * and call registered listeners, so the tests compare the number of calls as well as the values,
 * including changes that must call nobody. Listeners are registered by pointer and removed before
 * they go out of scope. The clipboard is tested for ownership: what it holds must not change with
 * the trees of its callers.
 */
#include "document/Clipboard.h"
#include "document/ControlPanelStatus.h"
#include "document/EventTrees.h"
#include "document/MainPanelStatus.h"
#include "document/testing/TreeBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using Quantization = ControlPanelStatus::Quantization;

// Counts the two kinds of call separately, so one object can listen to either.
struct StatusCalls : ControlPanelStatus::QuantizationListener, ControlPanelStatus::DisplayPanelListener
{
    int quantization = 0;
    int display = 0;
    void quantizationChanged(ControlPanelStatus&) override { ++quantization; }
    void displayPanelsChanged(ControlPanelStatus&) override { ++display; }
};

// The panel types with a flag; IsPanelDisplayed answers for them once a main panel is set.
const std::vector<int> kPanelTypes{1, 6, 7, 8, 9, 12};

// Keeps the order of kPanelTypes, so expected lists must be written in ascending order.
std::vector<int> Displayed(const ControlPanelStatus& status)
{
    std::vector<int> shown;
    for (int type : kPanelTypes)
        if (status.IsPanelDisplayed(type))
            shown.push_back(type);
    return shown;
}

TEST(ControlPanelStatus, QuantizationSteps)
{
    ControlPanelStatus status;
    StatusCalls calls;
    status.addQuantizationListener(&calls);
    EXPECT_EQ(status.GetQuantization(), (Quantization{8, 16, 240, false}));

    // Rows count from zero and the first field of the result from one, so row 6 gives 7. With 3840
    // ticks to a whole note, an eighth has 480 and its triplet 320.
    status.SetQuantizationByIndex(6); // 1/8 triplet
    EXPECT_EQ(status.GetQuantization(), (Quantization{7, 8, 320, true}));
    // The finest step, 10, is followed by step 1, so going finer wraps round to the whole note;
    // the coarser step after the loop wraps back.
    const std::vector<Quantization> finer{
        {8, 16, 240, false}, {9, 16, 160, true}, {10, 32, 120, false}, {1, 1, 3840, false}};
    for (const Quantization& expected : finer)
    {
        status.SelectFinerQuantization();
        EXPECT_EQ(status.GetQuantization(), expected);
    }
    status.SelectCoarserQuantization();
    EXPECT_EQ(status.GetQuantization(), (Quantization{10, 32, 120, false}));
    // One call for the row set, four for the finer steps and one for the coarser step; wrapping
    // counts as a change.
    EXPECT_EQ(calls.quantization, 1 + 4 + 1);

    // Rows outside the table, or the current one, change nothing and call nobody.
    for (int row : {-1, 10, -1000, 9})
        status.SetQuantizationByIndex(row);
    // Row 9 in the loop above is step 10, which is already current, so it must be as quiet as the
    // rows outside the table.
    EXPECT_EQ(status.GetQuantization(), (Quantization{10, 32, 120, false}));
    EXPECT_EQ(calls.quantization, 6);
    // The listener is declared after the status and so destroyed first; removing it keeps the
    // status from holding a dead pointer.
    status.removeQuantizationListener(&calls);
}

TEST(ControlPanelStatus, DisplayedPanels)
{
    // The expected calls cover all steps of a case. With -1 as the main panel, the displayed list
    // is not compared, since no type may count as displayed then.
    struct Case
    {
        const char* name;
        std::function<void(ControlPanelStatus&)> change;
        int calls;
        int main;
        std::vector<int> displayed;
    };
    const std::vector<Case> cases{
        {"ShowPanels calls once",
         [](ControlPanelStatus& s) {
             s.ShowPanels({7, 8});
         },
         1,
         -1,
         {}},
        {"ShowPanels skips types without a panel",
         [](ControlPanelStatus& s)
         {
             // Type 5 has no flag and is passed over without spoiling the rest of the list.
             // Setting the main panel afterwards makes the flags of 7 and 8 visible to
             // IsPanelDisplayed.
             s.ShowPanels({7, 8, 5});
             s.SetMainDisplayPanel(7);
         },
         2,
         7,
         {7, 8}},
        {"ShowPanels calls even when nothing changes", [](ControlPanelStatus& s) { s.ShowPanels({}); }, 1, -1, {}},
        {"a main panel not shown hides the others",
         [](ControlPanelStatus& s)
         {
             // Panel 12 was not among those shown, so it replaces them; had it been 7 or 8, both
             // would have stayed, as the next case shows.
             s.ShowPanels({7, 8});
             s.SetMainDisplayPanel(12);
         },
         2,
         12,
         {12}},
        {"a main panel already shown keeps the others",
         [](ControlPanelStatus& s)
         {
             s.ShowPanels({7, 8});
             s.SetMainDisplayPanel(7);
         },
         2,
         7,
         {7, 8}},
        {"vibrato amplitude brings pitch", [](ControlPanelStatus& s) { s.SetMainDisplayPanel(9); }, 1, 9, {8, 9}},
        {"types without a panel are ignored",
         [](ControlPanelStatus& s)
         {
             s.SetMainDisplayPanel(10);
             s.SetMainDisplayPanel(-1);
         },
         0,
         -1,
         {}},
        {"the main panel cannot be hidden",
         [](ControlPanelStatus& s)
         {
             s.SetMainDisplayPanel(8);
             s.HidePanel(8);
             s.HidePanel(-1);
         },
         1,
         8,
         {8}},
        {"show and hide",
         [](ControlPanelStatus& s)
         {
             // The five calls come from setting main panel 1, showing 6, showing 3, hiding 6 and
             // hiding 4. Showing -1 tells nobody, and 12 stays displayed although it was shown
             // silently.
             s.SetMainDisplayPanel(1);
             s.ShowPanelAndNotify(6);
             s.ShowPanel(6, true);   // already shown: nobody
             s.ShowPanel(12, false); // shown, nobody told
             s.ShowPanel(3, true);   // no flag, still told
             s.ShowPanel(-1, true);
             s.HidePanel(7); // not shown: nobody
             s.HidePanel(6);
             s.HidePanel(4); // no flag, still told
         },
         5,
         1,
         {1, 12}},
        {"hide all tells nobody",
         [](ControlPanelStatus& s)
         {
             // The single call comes from this line. Hiding all panels clears even the main
             // panel's flag, which HidePanel would refuse, but 9 remains the main panel.
             s.SetMainDisplayPanel(9);
             s.HideAllPanels();
         },
         1,
         9,
         {}},
    };
    for (const Case& c : cases)
    {
        ControlPanelStatus status;
        StatusCalls calls;
        status.addDisplayPanelListener(&calls);
        c.change(status);
        EXPECT_EQ(calls.display, c.calls) << c.name;
        EXPECT_EQ(status.GetMainDisplayPanel(), c.main) << c.name;
        if (c.main == -1)
        {
            // Type -1 counts as displayed exactly while there is no main panel, even if flags have
            // been set by ShowPanels.
            EXPECT_TRUE(status.IsPanelDisplayed(-1)) << c.name;
            EXPECT_EQ(Displayed(status), std::vector<int>{}) << c.name;
        }
        else
        {
            EXPECT_EQ(Displayed(status), c.displayed) << c.name;
            EXPECT_FALSE(status.IsPanelDisplayed(-1)) << c.name;
        }
        status.removeDisplayPanelListener(&calls);
    }
}

TEST(ControlPanelStatus, AlternateTools)
{
    // Per edit tool 0-5: which predicate holds without and with the alternate modifier.
    struct Case
    {
        int tool;
        const char* plain;
        const char* alternate;
    };
    const auto holding = [](const ControlPanelStatus& s, bool alternate)
    {
        // Collects the name of each predicate that holds, so comparing with a single name also
        // proves that the other five are false.
        std::string names;
        if (s.IsSelectionTool(alternate))
            names += "selection ";
        if (s.IsBulkSelectionTool(alternate))
            names += "bulk ";
        if (s.IsDrawTool(alternate))
            names += "draw ";
        if (s.IsLineTool(alternate))
            names += "line ";
        if (s.IsEraserTool(alternate))
            names += "eraser ";
        if (s.IsSplitTool(alternate))
            names += "split ";
        return names;
    };
    for (const Case& c : {Case{0, "selection ", "draw "}, Case{1, "bulk ", "draw "}, Case{2, "draw ", "eraser "},
                          Case{3, "line ", "eraser "}, Case{4, "eraser ", "selection "}, Case{5, "split ", "draw "}})
    {
        ControlPanelStatus status;
        status.editTool = c.tool;
        EXPECT_EQ(holding(status, false), c.plain) << c.tool;
        EXPECT_EQ(holding(status, true), c.alternate) << c.tool;
    }
    const ControlPanelStatus initial;
    EXPECT_EQ(initial.editTool, 2);
    EXPECT_TRUE(initial.recordNotes && initial.recordTempo);
}

TEST(MainPanelStatus, CollectiveRangeIsAnnouncedWhenItChanges)
{
    struct Calls : MainPanelStatus::CollectiveSelectedRangeListener
    {
        int count = 0;
        void collectiveSelectedRangeChanged(MainPanelStatus&) override { ++count; }
    } calls;
    MainPanelStatus status;
    EXPECT_EQ(status.secondRangeStart, -1);
    EXPECT_EQ(status.GetCollectiveSelectedStart(), -1);
    status.addCollectiveSelectedRangeListener(&calls);
    // The range starts as -1, -1, so this first call changes nothing. The three announcements come
    // from 0 to 960, from the new end 1920, and from the return to -1, -1.
    status.SetCollectiveSelectedRange(-1, -1);
    status.SetCollectiveSelectedRange(0, 960);
    status.SetCollectiveSelectedRange(0, 960);
    status.SetCollectiveSelectedRange(0, 1920);
    status.SetCollectiveSelectedRange(-1, -1);
    EXPECT_EQ(calls.count, 3);
    status.removeCollectiveSelectedRangeListener(&calls);
}

TEST(Clipboard, HoldsDeepCopies)
{
    Clipboard clipboard;
    // The sentinel values show that Get leaves its arguments alone before anything has been set;
    // after Clear, at the end of the test, it overwrites them.
    int kind = 42;
    juce::ValueTree tree("Untouched");
    Clipboard::Values values{{7, {1.0}}};
    clipboard.Get(kind, tree, values);
    EXPECT_EQ(kind, 42);
    EXPECT_TRUE(tree.hasType("Untouched"));
    EXPECT_FALSE(clipboard.IsSource(-1));
    EXPECT_FALSE(clipboard.HoldsMarks());

    juce::ValueTree marks("Marks");
    marks.appendChild(CreateKeyTree(0, 0, 3), nullptr);
    clipboard.Set(11, marks, {});
    EXPECT_TRUE(clipboard.HoldsMarks());
    EXPECT_TRUE(clipboard.IsSource(11));
    // Changes the tree that was handed in. The clipboard must still give 3, so Set has to copy the
    // children and not only the root handle.
    marks.getChild(0).setProperty("Fifths", 5, nullptr);
    clipboard.Get(kind, tree, values);
    EXPECT_EQ(kind, 11);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(tree.getChild(0).getProperty("Fifths"), juce::var(3));
    // The same check on the way out: changing a tree received from Get must not reach the next
    // caller.
    tree.getChild(0).setProperty("Fifths", 6, nullptr);
    juce::ValueTree again;
    clipboard.Get(kind, again, values);
    EXPECT_EQ(again.getChild(0).getProperty("Fifths"), juce::var(3));

    // These sources carry values and no tree, and must not count as marks; sources 10 to 13 with a
    // tree do.
    for (int source : {0, 1, 9, 14, 21})
    {
        clipboard.Set(source, {}, {{source, {0.5, 1.5}}});
        EXPECT_FALSE(clipboard.HoldsMarks()) << source;
    }
    for (int source : {10, 12, 13})
    {
        clipboard.Set(source, marks, {});
        EXPECT_TRUE(clipboard.HoldsMarks()) << source;
    }

    // The variable tree still holds marks from an earlier Get, so the checks prove that Get also
    // clears the part that the new content lacks.
    clipboard.Set(21, {}, {{8, {0.25}}});
    clipboard.Get(kind, tree, values);
    EXPECT_FALSE(tree.isValid());
    EXPECT_EQ(values, (Clipboard::Values{{8, {0.25}}}));
    clipboard.Clear();
    clipboard.Get(kind, tree, values);
    EXPECT_EQ(kind, -1);
    EXPECT_FALSE(tree.isValid());
    EXPECT_TRUE(values.empty());
}

} // namespace
