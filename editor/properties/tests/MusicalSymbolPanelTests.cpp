// The symbol strip over a real song document behind the track's wrapper: rows, band, typing, clicks,
// double-clicks, eraser, selection, drags (real mouse drags through the window), clipboard, context menu
// and the tempo-sync toggle. A stand-in listener plays the panel controller; every test writes a PNG.
#include "editor/properties/MusicalSymbolPanel.h"
#include "editor/properties/TimeSignaturePopupComponent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/StatusBarContainer.h"

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/MarkTexts.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// What the panel controller would hear.
struct StandInController : MusicalSymbolPanel::Listener, PlayPositionListener
{
    // Keeps the latest selection and a count of calls, so a test can tell what was reported last
    // but not the calls before it.
    void musicalSymbolSelectionChanged(std::vector<juce::ValueTree> marks, std::vector<int> indexes) override
    {
        lastMarks = std::move(marks);
        lastIndexes = std::move(indexes);
        ++selectionCalls;
    }
    void playPositionRequested(double seconds) override { positions.push_back(seconds); }

    std::vector<juce::ValueTree> lastMarks;
    std::vector<int> lastIndexes;
    int selectionCalls = 0;
    std::vector<double> positions;
};

// A command target that answers every command of the song editor's table, and 51.
struct Commands : juce::ApplicationCommandTarget
{
    // Null ends the chain of targets here, so no other object is asked to handle a command.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override
    {
        getAllSongEditorCommands(ids);
        ids.add(MusicalSymbolPanel::switchTempoSyncCommand);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // The table's lookup returns false for an id it does not know. The tempo-sync command
        // added above is such an id and gets its description here.
        if (!getSongEditorCommandInfo(id, info))
            info.setInfo("Switch Tempo Sync", {}, "Transport", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        // Recording the id and returning true tells the command manager that the command was
        // handled, without changing any state.
        performed.push_back(info.commandID);
        return true;
    }
    std::vector<juce::CommandID> performed;
};

// A song track's document behind its wrapper, its undo history, the shared editor state and the strip in
// a window whose host shows status messages.
struct Song : juce::Component, StatusBarContainer
{
    // Builds the strip in its window with a view of two 4/4 measures. The wrapper takes pointers
    // to the log and the undo manager, which is why those members are declared before it.
    explicit Song(bool dark = true, bool syncAvailable = false)
        : lookAndFeel(dark), wrapper(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr, nullptr, nullptr,
                                     std::make_unique<RecordingSingerEngine>())
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setLookAndFeel(&lookAndFeel);
        wrapper.SetRealtime(false);
        registerSongEditorCommands(commandManager);
        commandManager.registerAllCommandsForTarget(&commands);
        commandManager.setFirstCommandTarget(&commands);
        // The view covers 7680 clocks. Of the 878 pixels set below, 78 are row headers, which
        // leaves 800 for time: 9.6 clocks per pixel, the scale behind most positions in these
        // tests.
        mainStatus.viewStart = 0;
        mainStatus.viewEnd = 7680;
        panel = std::make_unique<MusicalSymbolPanel>(&wrapper, true, &score(), &mainStatus, &controlStatus,
                                                     &commandManager, syncAvailable, false);
        // The strip hears of document changes and of the collective range through these two
        // registrations. Both must be undone before it is destroyed, which the destructor does.
        score().addChangeListener(panel.get());
        mainStatus.addCollectiveSelectedRangeListener(panel.get());
        panel->addListener(&controller);
        panel->addPlayPositionListener(&controller);
        addAndMakeVisible(*panel);
        // Comes after the strip exists, because resized() lays it out and returns early without
        // one.
        setSize(878, 120);
        // Tests check canUndo() to see whether a gesture wrote anything, so the history has to
        // start empty.
        undo.clearUndoHistory();
    }
    // Takes things down in order: input, open menus, the strip's registrations, the strip, the
    // undo history and last the look.
    ~Song() override
    {
        driver.reset();
        // An open menu closes asynchronously. Waiting for the modal components to go and then
        // pumping lets its callbacks run while the document still exists.
        if (juce::PopupMenu::dismissAllActiveMenus())
        {
            pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                      "the menu to close");
            editor_testing::pumpPosted();
        }
        // A test may already have destroyed the strip. It must then have removed the registrations
        // itself, since this block is skipped.
        if (panel != nullptr)
        {
            score().removeChangeListener(panel.get());
            mainStatus.removeCollectiveSelectedRangeListener(panel.get());
            panel.reset();
        }
        // The undo manager is declared before the wrapper and so outlives it. Clearing it here
        // drops the recorded actions while the document is still there.
        undo.clearUndoHistory();
        // The look is a member and dies before the Component base does, so both references to it
        // have to be cleared first.
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    void resized() override
    {
        if (panel == nullptr)
            return;
        panel->setBounds(getLocalBounds());
        panel->layoutRows();
    }
    void showStatusMessage(int level, const juce::String& text) override { messages.push_back({level, text}); }

    Score& score() { return wrapper.GetScore(); }
    SubMusicalSymbolPanel& row(int i) { return panel->getRow(i); }

    // Needed before any mouse or keyboard helper, since at() and onLabel() go through the driver.
    // A second call replaces the driver, and references to the old one end.
    WindowDriver& show()
    {
        driver = std::make_unique<WindowDriver>(*this);
        // Clicks during JUCE's splash, in a process's first seconds, can be lost.
        editor_testing::waitForSplash(*driver);
        return *driver;
    }
    // A point of a row at a clock, in window coordinates, halfway down the row.
    juce::Point<float> at(int rowIndex, int clock, float dx = 0.0f)
    {
        // The optional is read without a check, so the view must have a nonzero span. The extra dx
        // moves the point sideways in pixels.
        auto& r = row(rowIndex);
        return driver->toWindow(r, {*r.clockToX(clock) + dx, r.getHeight() / 2.0f});
    }
    // The label is looked up on each call, because the rows are rebuilt after edits and an index
    // may then belong to another mark.
    juce::Point<float> onLabel(int rowIndex, int index) { return driver->centreOf(row(rowIndex).getLabel(index)); }
    // Lets the document's and the rows' change messages arrive.
    void settle() { editor_testing::pumpPosted(); }
    // Adds marks directly, outside the undo history, and rebuilds the rows.
    void add(EventTrack& track, const juce::ValueTree& mark)
    {
        ASSERT_TRUE(track.AddEvent(mark, nullptr));
        // Rebuilt directly instead of waiting for the change message, so the new labels can be
        // used on the next line.
        panel->rebuildRows();
        panel->layoutRows();
    }
    std::vector<int> clocks(EventTrack& track)
    {
        std::vector<int> result;
        for (int i = 0; i < track.GetNumEvents(); ++i)
            result.push_back(EventTrack::ClockOf(track.GetEvent(i)));
        return result;
    }
    std::vector<int> selected(int rowIndex) { return row(rowIndex).getSelection().indexes; }
    void save(const juce::String& variant = {})
    {
        // With a window open the driver takes the picture, otherwise the component is painted
        // straight into an image, so tests without show() can save one too.
        editor_testing::saveScreenshot(
            driver != nullptr ? driver->snapshot() : createComponentSnapshot(getLocalBounds()), variant);
    }

    // First member, so it is built before and destroyed after everything that paints with it.
    LookAndFeel_HV lookAndFeel;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::UndoManager undo{1000000, 200};
    HVSingerWrapper wrapper;
    MainPanelStatus mainStatus;
    ControlPanelStatus controlStatus;
    Commands commands;
    juce::ApplicationCommandManager commandManager;
    StandInController controller;
    // Holds raw pointers to the wrapper, the status objects and the command manager. Being
    // declared after them, it is destroyed before them.
    std::unique_ptr<MusicalSymbolPanel> panel;
    std::vector<std::pair<int, juce::String>> messages;
    std::unique_ptr<WindowDriver> driver;
};

const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier), shift(juce::ModifierKeys::shiftModifier),
    alt(juce::ModifierKeys::altModifier);

} // namespace

TEST(MusicalSymbolPanel, RowsStackUnderTheBandAndMapClocksToTheGrid)
{
    Song song;
    auto& panel = *song.panel;
    // Hidden rows take no space: with row 1 hidden, rows 0, 2 and 3 fill the slots at y = 24, 48
    // and 72 below the 24-pixel band.
    EXPECT_EQ(song.row(0).getBounds(), juce::Rectangle<int>(78, 24, 800, 24));
    EXPECT_EQ(song.row(2).getBounds(), juce::Rectangle<int>(78, 48, 800, 24));
    EXPECT_EQ(song.row(3).getBounds(), juce::Rectangle<int>(78, 72, 800, 24));
    EXPECT_FALSE(song.row(1).isVisible());
    EXPECT_EQ(panel.countVisibleRows(), 3);
    EXPECT_FALSE(panel.getTempoSyncButton().isVisible());

    panel.setRowVisible(1, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(song.row(i).getY(), 24 + 24 * i) << i;
    // There is no row 7. The call must be ignored, and the count stays at 4.
    panel.setRowVisible(7, false);
    EXPECT_EQ(panel.countVisibleRows(), 4);

    // (478 - 78) * 9.6 = 3840, the middle of the view.
    EXPECT_EQ(panel.positionToClock(478), 3840);
    // 13 pixels into the time area is clock 124.8, which snaps to the nearer line of the 240-clock
    // grid: 240, not 0.
    EXPECT_EQ(panel.positionToClock(91), 240);
    // Positions are clamped to the view: 0 lies over the row headers and 5000 lies beyond the
    // right edge.
    EXPECT_EQ(panel.positionToClock(0), 0);
    EXPECT_EQ(panel.positionToClock(5000), 7680);
    EXPECT_EQ(*panel.clockToPosition(3840), 478.0f);

    // The row names and the clipboard kinds and rules of each row.
    struct Row
    {
        const char* name;
        int kind;
        bool atMeasureStart, byMeasures, collective, popup;
    };
    // Listed in row order, as the loop compares by index. The Tempo row has no popup because its
    // value is typed into the label.
    const Row rows[]{{"Tempo", 10, false, false, true, false},
                     {"Beat", 12, true, true, false, true},
                     {"Key", 11, true, false, true, true},
                     {"Dynamics", 13, false, false, true, true}};
    for (int i = 0; i < 4; ++i)
    {
        const auto& info = song.row(i).getInfo();
        EXPECT_EQ(song.row(i).getName(), rows[i].name);
        EXPECT_EQ(info.clipboardKind, rows[i].kind) << i;
        EXPECT_EQ(info.createAtMeasureStart, rows[i].atMeasureStart) << i;
        EXPECT_EQ(info.moveByMeasures, rows[i].byMeasures) << i;
        EXPECT_EQ(info.followsCollectiveRange, rows[i].collective) << i;
        EXPECT_EQ(static_cast<bool>(info.fillPopup), rows[i].popup) << i;
    }

    // Labels sit at the nearest x.
    song.add(song.score().GetTempoTrack(), CreateTempoTree(48, 100.0));
    song.add(song.score().GetTempoTrack(), CreateTempoTree(3840, 100.0));
    // 48 / 9.6 = 5 and 3840 / 9.6 = 400. Label 0 belongs to the mark at clock 0, so the added
    // marks start at index 1.
    EXPECT_EQ(song.row(0).getLabel(1).getBounds(), juce::Rectangle<int>(5, 0, 40, 24));
    EXPECT_EQ(song.row(0).getLabel(2).getBounds(), juce::Rectangle<int>(400, 0, 40, 24));
    // The start is a plain field, so the layout has to be asked for. Clock 3840 then lies at x 0,
    // and the mark at clock 48 falls left of the view and is hidden.
    song.mainStatus.viewStart = 3840;
    song.panel->layoutRows();
    EXPECT_FALSE(song.row(0).getLabel(1).isVisible());
    EXPECT_EQ(song.row(0).getLabel(2).getX(), 0);

    // Without a time area there is no mapping (and no label shows).
    song.mainStatus.viewEnd = song.mainStatus.viewStart;
    // An empty span would mean dividing by zero clocks, so the mappings return no value instead of
    // a number.
    EXPECT_FALSE(panel.positionToClock(478).has_value());
    EXPECT_FALSE(song.row(0).xToClock(10.0f).has_value());
    song.panel->layoutRows();
    EXPECT_FALSE(song.row(0).getLabel(2).isVisible());
    // Halves go to the even neighbour: at 0.5 px per clock, clock 5 is x 2 and clock 7 is x 4.
    song.mainStatus.viewStart = 0;
    song.mainStatus.viewEnd = 1600;
    song.add(song.score().GetTempoTrack(), CreateTempoTree(5, 100.0));
    song.add(song.score().GetTempoTrack(), CreateTempoTree(7, 100.0));
    // Labels follow clock order, not the order of adding: clocks 5 and 7 take indices 1 and 2 and
    // push the older marks back.
    EXPECT_EQ(song.row(0).getLabel(1).getX(), 2);
    EXPECT_EQ(song.row(0).getLabel(2).getX(), 4);
    song.save();
}

TEST(MusicalSymbolPanel, BandNumbersMeasuresAndLettersStandForHiddenRows)
{
    Song song;
    const auto numbersOf = [&]
    {
        std::vector<juce::String> numbers;
        // Reads the band's layout as data, so numbering can be checked exactly without looking at
        // pixels.
        for (const auto& item : song.panel->layoutBand())
            if (item.kind == MusicalSymbolPanel::BandItem::number)
                numbers.push_back(item.text);
        return numbers;
    };
    // Beats of 100 px: every measure numbered.
    EXPECT_EQ(numbersOf(), (std::vector<juce::String>{"1", "2"}));
    // Beats of 10 px: measures 1, 6, 11, 16 of 20.
    song.mainStatus.viewEnd = 76800;
    EXPECT_EQ(numbersOf(), (std::vector<juce::String>{"1", "6", "11", "16"}));
    // A new span counts its own fifth measures: 3/4 from measure 3 on.
    song.add(song.score().GetTimeSignatureTrack(), CreateTimeSignatureTree(7680, 3, 4));
    // The first span has just measures 1 and 2, so it shows 1. The 3/4 span starts as measure 3
    // and counts fives from there: 3, 8, 13, 18, 23. The remaining 69120 / 2880 = 24 measures end
    // at 26.
    EXPECT_EQ(numbersOf(), (std::vector<juce::String>{"1", "3", "8", "13", "18", "23"}));
    song.save("narrow");

    song.mainStatus.viewEnd = 7680;
    // Clock 960 lies at 78 + 960 / 9.6 = 178, the second position probed below.
    song.add(song.score().GetTempoTrack(), CreateTempoTree(960, 90.0));
    // Returns the text of the first letter or dot item at exactly this x, or an empty string. The
    // exact float comparison works because the probed clocks map to whole pixels.
    const auto lettersAt = [&](float x)
    {
        for (const auto& item : song.panel->layoutBand())
            if ((item.kind == MusicalSymbolPanel::BandItem::letters ||
                 item.kind == MusicalSymbolPanel::BandItem::dot) &&
                item.x == x)
                return juce::String(item.kind == MusicalSymbolPanel::BandItem::dot ? "dot:" : "") + item.text;
        return juce::String();
    };
    // The Beat row is hidden: "B" at the beat of each time signature, after the measure number.
    EXPECT_EQ(lettersAt(78.0f), "B");
    // The tempo mark at 960 gets no letter while its own row is visible, since the row already
    // shows it.
    EXPECT_EQ(lettersAt(178.0f), "");
    song.panel->setRowVisible(0, false);
    // Two hidden rows with a mark on the same beat share one item, with the letters in row order.
    EXPECT_EQ(lettersAt(78.0f), "TB");
    EXPECT_EQ(lettersAt(178.0f), "T");
    song.panel->setRowVisible(1, true);
    EXPECT_EQ(lettersAt(78.0f), "T");
    EXPECT_EQ(lettersAt(178.0f), "T");
    EXPECT_EQ(lettersAt(878.0f), "");
    // Puts the rows back as at the start, so that the dot case below has only the Beat row hidden.
    song.panel->setRowVisible(1, false);
    song.panel->setRowVisible(0, true);
    song.panel->repaint();
    song.save("letters");
    // Beats too narrow for the letters: a dot.
    song.mainStatus.viewEnd = 76800;
    EXPECT_EQ(lettersAt(78.0f), "dot:B");
}

TEST(MusicalSymbolPanel, BandSurvivesTimeSignaturesThatCannotMeasure)
{
    // Trees changed directly, past the track's checks: Beats 0, BeatType 8192, BeatType 0.
    for (const auto& [beats, beatType] : {std::pair{0, 4}, std::pair{4, 8192}, std::pair{3, 0}})
    {
        // A new song for each pair, because the broken values stay in the document.
        Song song;
        // A ValueTree is a handle to shared data, so setting properties on this one changes the
        // song's own track. Null for the undo manager leaves the history alone.
        auto tree = song.score().GetTimeSignatureTrack().GetTree();
        tree.getChild(0).setProperty("Beats", beats, nullptr);
        tree.getChild(0).setProperty("BeatType", beatType, nullptr);
        // The view starts far from the mark: 960000 / 3840 = 250 whole 4/4 measures come first,
        // which makes this measure 251.
        song.mainStatus.viewStart = 960000;
        song.mainStatus.viewEnd = 960000 + 7680;
        song.panel->rebuildRows();
        // Drawn as 4/4 in the view: 8 beats, numbered from measure 251.
        const auto items = song.panel->layoutBand();
        // Eight beats need few items. The bound catches a layout that steps by a tiny measure or
        // starts far outside the view.
        EXPECT_LE(items.size(), 40u);
        bool numbered = false;
        for (const auto& item : items)
            numbered = numbered || (item.kind == MusicalSymbolPanel::BandItem::number && item.text == "251");
        EXPECT_TRUE(numbered) << beats << "/" << beatType;
        juce::Image image(juce::Image::RGB, song.getWidth(), song.getHeight(), true);
        juce::Graphics g(image);
        // Layout alone would not run the drawing code, so the strip is also painted into an image
        // with the same values.
        song.paintEntireComponent(g, false);
        if (beatType == 8192)
            editor_testing::saveScreenshot(image);
    }
}

TEST(MusicalSymbolPanel, TypedTempoCommitsOnceAndWarnsOutsideTheVoiceRange)
{
    Song song;
    auto& driver = song.show();
    auto& tempo = song.score().GetTempoTrack();
    // A double-click on empty row space at clock 1000 adds a mark at 960 with the tempo in force.
    driver.doubleClick(song.at(0, 1000));
    song.settle();
    // Clock 1000 snaps to 4 * 240 = 960.
    ASSERT_EQ(song.clocks(tempo), (std::vector<int>{0, 960}));
    EXPECT_EQ(song.undo.getUndoDescription(), "Add Tempo");
    EXPECT_EQ(static_cast<double>(tempo.GetEvent(1)["Tempo"]), 120.0);
    // The new mark opens for typing by itself, and the first pass of the loop below relies on
    // that.
    ASSERT_TRUE(song.row(0).getLabel(1).isBeingEdited());
    EXPECT_EQ(song.selected(0), (std::vector<int>{1}));
    song.save("editing");

    song.panel->setRecommendedTempoRange(60, 160);
    struct Typed
    {
        const char* text;
        bool changes;
        bool notice;
    };
    // Text that is no number, 500 and 19.9994 are all refused. 180 is written but lies above 160
    // and brings the notice. 160 and 60 are the bounds and count as inside. The second 60 equals
    // the stored value, so it adds no undo step.
    for (const auto& typed :
         {Typed{"abc", false, false}, Typed{"500", false, false}, Typed{"19.9994", false, false},
          Typed{"180", true, true}, Typed{"160", true, false}, Typed{"60", true, false}, Typed{"60", false, false}})
    {
        SCOPED_TRACE(typed.text);
        song.messages.clear();
        // Cleared in each pass, so canUndo() answers for this text alone.
        song.undo.clearUndoHistory();
        auto& label = song.row(0).getLabel(1);
        // The first pass finds the editor still open from the adding. Later passes have to open it
        // again, as Return closed it.
        if (!label.isBeingEdited())
            driver.doubleClick(song.onLabel(0, 1));
        ASSERT_TRUE(song.row(0).getLabel(1).isBeingEdited());
        // Ctrl+A selects the old text, so what is typed replaces it.
        driver.pressKey(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
        driver.type(typed.text);
        driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        song.settle();
        EXPECT_EQ(song.undo.canUndo(), typed.changes);
        if (typed.changes)
        {
            EXPECT_EQ(song.undo.getUndoDescription(), "Change Tempo");
        }
        // After a refusal the label must go back to the document's text and not keep what was
        // typed.
        EXPECT_EQ(song.row(0).getLabel(1).getText(), GetTempoText(tempo.GetEvent(1)));
        // The edited mark stays selected across the rebuild.
        EXPECT_EQ(song.selected(0), (std::vector<int>{1}));
        if (typed.notice)
        {
            ASSERT_EQ(song.messages.size(), 1u);
            EXPECT_EQ(song.messages[0].first, 2);
            EXPECT_EQ(song.messages[0].second, "The tempo changed is outside the recommended tempo range for the "
                                               "currently selected voice library. (60 - 160 BPM)");
        }
        else
            EXPECT_TRUE(song.messages.empty());
    }
    EXPECT_EQ(static_cast<double>(tempo.GetEvent(1)["Tempo"]), 60.0);

    // Equal bounds switch the notice off.
    song.panel->setRecommendedTempoRange(0, 0);
    // Called directly with a detached mark: 300 would be outside any ordinary range, so silence
    // shows that the check is off.
    song.panel->checkRecommendedTempo({CreateTempoTree(0, 300.0)});
    EXPECT_TRUE(song.messages.empty());
    song.panel->setRecommendedTempoRange(60, 160);
    song.panel->checkRecommendedTempo({CreateTempoTree(0, 160.5)});
    EXPECT_TRUE(song.messages.empty()) << "160.5 goes to the even 160";
}

TEST(MusicalSymbolPanel, ClickOnEmptySpaceMovesThePlayPositionWithAnyTool)
{
    Song song;
    auto& driver = song.show();
    for (const int tool : {0, 2, 4})
    {
        SCOPED_TRACE(tool);
        song.controller.positions.clear();
        song.controlStatus.editTool = tool;
        driver.click(song.at(0, 1000));
        // The second click goes to y = 10, inside the 24-pixel band above the rows, which must act
        // like empty row space.
        driver.click(driver.toWindow(*song.panel, {*song.panel->clockToPosition(1000), 10.0f}));
        song.settle();
        ASSERT_EQ(song.controller.positions.size(), 2u);
        // The click snaps first: clock 960 is one beat at 120 BPM, so 0.5 s. The raw clock 1000
        // would give about 0.52 s.
        EXPECT_DOUBLE_EQ(song.controller.positions[0], 0.5);
        EXPECT_DOUBLE_EQ(song.controller.positions[1], 0.5);
    }
    // Neither a drag, a right click nor a click on a mark moves it.
    song.controller.positions.clear();
    song.controlStatus.editTool = 0;
    driver.drag(song.at(0, 1000), song.at(0, 3000));
    driver.rightClick(song.at(3, 3000));
    song.settle();
    // The right click may have opened a menu. It is closed first so that it can't swallow the next
    // click.
    if (juce::PopupMenu::dismissAllActiveMenus())
        song.settle();
    driver.click(song.onLabel(0, 0));
    song.settle();
    EXPECT_TRUE(song.controller.positions.empty());
    song.save();
}

TEST(MusicalSymbolPanel, DoubleClickOnMeasureRowsOpensOrAddsAtTheMeasureStart)
{
    Song song;
    auto& driver = song.show();
    // Four 4/4 measures in view, 19.2 clocks per pixel, which leaves room for the later clicks up
    // to clock 8220.
    song.mainStatus.viewEnd = 15360;
    song.panel->layoutRows();
    song.panel->setRowVisible(1, true);
    auto& beats = song.score().GetTimeSignatureTrack();
    // Inside the first measure of the clock-0 mark: its chooser opens, nothing is added.
    driver.doubleClick(song.at(1, 2000));
    ASSERT_TRUE(pumpUntil([] { return editor_testing::findOnDesktop<TimeSignaturePopupComponent>() != nullptr; },
                          "the chooser"));
    // The measure already has a mark at its start, so the double-click edits that one instead of
    // adding a second at the same clock.
    EXPECT_EQ(beats.GetNumEvents(), 1);
    EXPECT_FALSE(song.undo.canUndo());
    juce::PopupMenu::dismissAllActiveMenus();
    song.settle();

    // A later measure: a copy of the mark in force at the measure's start, whose chooser opens.
    song.add(beats, CreateTimeSignatureTree(3840, 3, 4));
    // The 3/4 span starts at 3840 and its measures are 2880 long. Clock 8220 is 1500 into the
    // second one, so the new mark goes to 3840 + 2880 = 6720.
    driver.doubleClick(song.at(1, 3840 + 2880 + 1500));
    ASSERT_TRUE(pumpUntil([] { return editor_testing::findOnDesktop<TimeSignaturePopupComponent>() != nullptr; },
                          "the chooser of the new mark"));
    EXPECT_EQ(song.clocks(beats), (std::vector<int>{0, 3840, 6720}));
    // The new mark takes its three beats from the 3/4 mark before it, not from the 4/4 at clock 0.
    EXPECT_EQ(static_cast<int>(beats.GetEvent(2)["Beats"]), 3);
    EXPECT_EQ(song.undo.getUndoDescription(), "Add Time Signature");
    song.save("chooser");
    juce::PopupMenu::dismissAllActiveMenus();
    song.settle();

    // The Key row adds at measure starts too, the Dynamics row at the grid.
    driver.doubleClick(song.at(2, 4000));
    song.settle();
    // Adding a key opens a chooser as well, which has to be gone before the next double-click.
    juce::PopupMenu::dismissAllActiveMenus();
    song.settle();
    // Clock 4000 falls back to the measure start 3840, whereas a grid of 240 would have given
    // 4080.
    EXPECT_EQ(song.clocks(song.score().GetKeyTrack()), (std::vector<int>{0, 3840}));
    driver.doubleClick(song.at(3, 1000));
    song.settle();
    juce::PopupMenu::dismissAllActiveMenus();
    song.settle();
    EXPECT_EQ(song.clocks(song.score().GetDynamicsTrack()), (std::vector<int>{0, 960}));
    EXPECT_EQ(song.undo.getUndoDescription(), "Add Dynamic");
}

TEST(MusicalSymbolPanel, EraserKeepsTheClockZeroMarkAndErasesTheSelection)
{
    Song song;
    auto& driver = song.show();
    auto& tempo = song.score().GetTempoTrack();
    for (const int clock : {960, 1920, 3840})
        song.add(tempo, CreateTempoTree(clock, 100.0));
    // Tool 0 selects. The selection is built with it before switching to the eraser.
    song.controlStatus.editTool = 0;
    driver.click(song.onLabel(0, 0));
    driver.click(song.onLabel(0, 1), ctrl);
    driver.click(song.onLabel(0, 2), ctrl);
    song.settle();
    // The clock-0 mark has to be part of the selection, or the checks below would not show that it
    // is spared.
    ASSERT_EQ(song.selected(0), (std::vector<int>{0, 1, 2}));

    song.controlStatus.editTool = 4;
    driver.click(song.onLabel(0, 0));
    song.settle();
    // A click on the clock-0 mark erases nothing, not even the other selected marks.
    EXPECT_EQ(tempo.GetNumEvents(), 4);
    EXPECT_FALSE(song.undo.canUndo());
    driver.click(song.onLabel(0, 1));
    song.settle();
    // A click on a selected mark erases the selection, 960 and 1920, but leaves the selected
    // clock-0 mark. 3840 was not selected and stays.
    EXPECT_EQ(song.clocks(tempo), (std::vector<int>{0, 3840}));
    EXPECT_EQ(song.undo.getUndoDescription(), "Delete Tempo");
    // An unselected mark goes alone; Ctrl with the Draw tool erases too.
    song.controlStatus.editTool = 2;
    // After the deletion the labels have new indices, and label 1 is now the mark at 3840.
    driver.click(song.onLabel(0, 1), ctrl);
    song.settle();
    EXPECT_EQ(song.clocks(tempo), (std::vector<int>{0}));
    EXPECT_EQ(song.undo.getUndoDescription(), "Delete Tempo");
    song.save();
}

TEST(MusicalSymbolPanel, SelectionByClickCtrlShiftAndOneRowAtATime)
{
    Song song;
    auto& driver = song.show();
    song.controlStatus.editTool = 0;
    auto& tempo = song.score().GetTempoTrack();
    for (const int clock : {960, 1920, 2880, 3840})
        song.add(tempo, CreateTempoTree(clock, 100.0));
    song.add(song.score().GetKeyTrack(), CreateKeyTree(3840, 0, 2));

    struct Step
    {
        int label;
        juce::ModifierKeys keys;
        std::vector<int> selected;
    };
    // Each step starts from the selection left by the one before. A plain click on a selected mark
    // keeps the group, so the group can be dragged. Ctrl toggles one mark, and Shift fills the
    // range up to the clicked one. The last plain click hits mark 3 just after Ctrl removed it, so
    // it selects that mark alone.
    for (const auto& step :
         {Step{1, {}, {1}}, Step{3, ctrl, {1, 3}}, Step{3, {}, {1, 3}}, Step{4, shift, {1, 2, 3, 4}},
          Step{2, ctrl, {1, 3, 4}}, Step{0, shift, {0, 1, 2, 3, 4}}, Step{3, ctrl, {0, 1, 2, 4}}, Step{3, {}, {3}}})
    {
        driver.click(song.onLabel(0, step.label), step.keys);
        song.settle();
        EXPECT_EQ(song.selected(0), step.selected) << step.label;
        ASSERT_EQ(song.controller.lastIndexes, step.selected);
    }
    // The listener gets deep copies.
    ASSERT_EQ(song.controller.lastMarks.size(), 1u);
    EXPECT_EQ(EventTrack::ClockOf(song.controller.lastMarks[0]), 2880);
    // No parent means the mark is not part of the track, so a listener that edits it can't change
    // the song by accident.
    EXPECT_FALSE(song.controller.lastMarks[0].getParent().isValid());
    song.save("tempo");

    // Selecting on the Key row clears the Tempo row.
    driver.click(song.onLabel(2, 1));
    song.settle();
    // At most one row holds a selection made by clicks, so the listeners get indices that belong
    // to a single track.
    EXPECT_TRUE(song.selected(0).empty());
    EXPECT_EQ(song.selected(2), (std::vector<int>{1}));
    EXPECT_EQ(song.controller.lastIndexes, (std::vector<int>{1}));
    // A press on empty row space deselects.
    driver.click(song.at(2, 6000));
    song.settle();
    EXPECT_FALSE(song.panel->hasSelection());

    // Switching editing off deselects and tells the listeners with empty vectors.
    driver.click(song.onLabel(3, 0));
    song.settle();
    // Makes sure there is a selection to lose, otherwise the empty vectors below would prove
    // nothing.
    ASSERT_EQ(song.controller.lastIndexes.size(), 1u);
    song.panel->setEditable(false);
    EXPECT_FALSE(song.panel->hasSelection());
    EXPECT_TRUE(song.controller.lastIndexes.empty() && song.controller.lastMarks.empty());
    // A locked strip must also ignore new clicks on its marks.
    driver.click(song.onLabel(3, 0));
    song.settle();
    EXPECT_FALSE(song.panel->hasSelection());
}

TEST(MusicalSymbolPanel, CollectiveRangeSelectsEveryRowButBeat)
{
    Song song;
    song.panel->setRowVisible(1, true);
    for (const int clock : {1920, 3840, 5760})
    {
        song.add(song.score().GetTempoTrack(), CreateTempoTree(clock, 100.0));
        song.add(song.score().GetKeyTrack(), CreateKeyTree(clock, 0, 1));
        song.add(song.score().GetDynamicsTrack(), CreateDynamicsTree(clock, 3));
    }
    song.add(song.score().GetTimeSignatureTrack(), CreateTimeSignatureTree(3840, 3, 4));
    // Selected beforehand, to show that the range leaves the Beat row's own selection untouched.
    song.row(1).getLabel(0).setSelected(true);
    // The start is included and the end is not: marks at 1920 and 3840 are taken (indices 1 and
    // 2), and the one at 5760 is left out.
    song.mainStatus.SetCollectiveSelectedRange(1920, 5760);
    for (const int r : {0, 2, 3})
        EXPECT_EQ(song.selected(r), (std::vector<int>{1, 2})) << r;
    EXPECT_EQ(song.selected(1), (std::vector<int>{0}));
    // A new range replaces the old selection. The one-clock span 0 to 1 still takes the mark at
    // clock 0.
    song.mainStatus.SetCollectiveSelectedRange(0, 1);
    EXPECT_EQ(song.selected(0), (std::vector<int>{0}));
    song.save();
}

TEST(MusicalSymbolPanel, DraggingTempoMarksMovesOrCopiesThemOnTheGrid)
{
    struct Case
    {
        juce::ModifierKeys keys;
        bool withClockZero;
        std::vector<int> clocks;
        const char* step;
    };
    // The same drag three times: a plain move, a copy with Alt, and a move with the clock-0 mark
    // selected too. The third ends like the first, because that mark never leaves clock 0.
    for (const auto& c :
         {Case{{}, false, {0, 2880, 4800}, "Change Mark"}, Case{alt, false, {0, 1920, 2880, 3840, 4800}, "Add Mark"},
          Case{{}, true, {0, 2880, 4800}, "Change Mark"}})
    {
        SCOPED_TRACE(c.step);
        Song song;
        auto& driver = song.show();
        song.controlStatus.SetQuantizationByIndex(3);
        // The expected clocks depend on a grid of 960, so the test stops here if the index stands
        // for another step.
        ASSERT_EQ(song.controlStatus.GetQuantization().clocks, 960);
        song.controlStatus.editTool = 0;
        auto& tempo = song.score().GetTempoTrack();
        song.add(tempo, CreateTempoTree(1920, 100.0));
        song.add(tempo, CreateTempoTree(3840, 110.0));
        song.undo.clearUndoHistory();
        // Moves are no typed tempo changes: no notice.
        song.panel->setRecommendedTempoRange(200, 300);
        if (c.withClockZero)
            driver.click(song.onLabel(0, 0));
        // With the clock-0 mark already selected this click needs Ctrl, or it would replace that
        // selection.
        driver.click(song.onLabel(0, 1), c.withClockZero ? ctrl : juce::ModifierKeys());
        driver.click(song.onLabel(0, 2), ctrl);
        song.settle();
        // Grabbed inside its label, dropped at clock 2950.
        const float grabX = *song.row(0).clockToX(1920) + 20.0f;
        const float dropX = *song.row(0).clockToX(2950);
        // Alt stays held through press, moves and release, since it decides between moving and
        // copying.
        driver.holdKeys(c.keys);
        driver.press(driver.toWindow(song.row(0), {grabX, 12.0f}));
        // Several small moves, as a hand makes, so that the gesture is recognised as a drag and
        // the preview follows it before the button is released.
        for (int i = 1; i <= 8; ++i)
            driver.moveTo(driver.toWindow(song.row(0), {grabX + (dropX - grabX) * i / 8.0f, 12.0f}));
        ASSERT_TRUE(song.row(0).isDragAndDropActive());
        // The insertion markers, and no drag image.
        const auto preview = driver.snapshot();
        for (const int target : {2880, 4800})
        {
            // The row starts 78 pixels from the left of the window, so its own x is shifted by
            // that. A patch 2 pixels wide is compared with the background colour.
            const int x = 78 + juce::roundToInt(*song.row(0).clockToX(target));
            EXPECT_GT(editor_testing::fractionDiffering(preview, {x, 26, 2, 4}, song.panel->findColour(16)), 0.4)
                << target;
        }
        if (c.keys.isAltDown())
            song.save("preview");
        driver.release(driver.toWindow(song.row(0), {dropX, 12.0f}));
        driver.holdKeys({});
        song.settle();
        EXPECT_EQ(song.clocks(tempo), c.clocks);
        EXPECT_EQ(song.undo.getUndoDescription(), c.step);
        EXPECT_TRUE(song.messages.empty());
        // A single undo restores both marks, so the drag is one step however many marks it
        // touches.
        song.undo.undo();
        EXPECT_EQ(song.clocks(tempo), (std::vector<int>{0, 1920, 3840}));
    }
}

TEST(MusicalSymbolPanel, DraggingTimeSignaturesRetimesMeasureByMeasure)
{
    Song song;
    auto& driver = song.show();
    // Ten 4/4 measures in view at 48 clocks per pixel, enough for the marks after the move.
    song.mainStatus.viewEnd = 38400;
    song.panel->setRowVisible(1, true);
    song.controlStatus.editTool = 0;
    auto& beats = song.score().GetTimeSignatureTrack();
    // 4/4, a 3/4 at measure 4 and a 2/4 at measure 8.
    song.add(beats, CreateTimeSignatureTree(4 * 3840, 3, 4));
    song.add(beats, CreateTimeSignatureTree(4 * 3840 + 4 * 2880, 2, 4));
    song.undo.clearUndoHistory();
    driver.click(song.onLabel(1, 1));
    driver.click(song.onLabel(1, 2), ctrl);
    song.settle();
    // Two measures later: the 3/4 lands at 6 x 3840, the 2/4 four 3/4 measures after it.
    const float from = *song.row(1).clockToX(4 * 3840) + 10.0f;
    // The pointer travels 2 * 2880 clocks, two measures as they lie under it, since that stretch
    // is in 3/4 before the move.
    const float to = *song.row(1).clockToX(4 * 3840 + 2 * 2880) + 10.0f;
    driver.drag(driver.toWindow(song.row(1), {from, 12.0f}), driver.toWindow(song.row(1), {to, 12.0f}));
    song.settle();
    // Measures are kept, not clocks. Measures 4 and 5 become 4/4, so the 3/4 mark lands at 6 *
    // 3840 = 23040, and the 2/4 at 23040 + 11520 = 34560. Adding the pointer's 5760 clocks would
    // have given 21120 and 32640.
    EXPECT_EQ(song.clocks(beats), (std::vector<int>{0, 23040, 23040 + 4 * 2880}));
    EXPECT_EQ(song.undo.getUndoDescription(), "Change Mark");
    song.save();
}

TEST(MusicalSymbolPanel, ClipboardCopiesPastesAndDeletesMarks)
{
    Song song;
    song.controlStatus.SetQuantizationByIndex(3);
    ASSERT_EQ(song.controlStatus.GetQuantization().clocks, 960);
    auto& tempo = song.score().GetTempoTrack();
    song.add(tempo, CreateTempoTree(1920, 100.0));
    song.add(tempo, CreateTempoTree(3840, 110.0));
    Clipboard clipboard;
    song.panel->setRecommendedTempoRange(200, 300);
    // setSelected() adds to the selection in its row, so two calls select both marks without any
    // modifier key.
    song.row(0).getLabel(1).setSelected(true);
    song.row(0).getLabel(2).setSelected(true);
    song.panel->copySelection(clipboard);
    EXPECT_TRUE(clipboard.IsSource(10));
    song.panel->deselectAll();
    // The paste position is given in seconds, so the wanted clock is converted with the song's own
    // tempo track.
    song.panel->pasteAt(clipboard, tempo.ClockToSeconds(Clock{7680}).value);
    song.settle();
    // The first copied mark lands on the paste clock and the second keeps its distance: 7680 +
    // (3840 - 1920) = 9600.
    EXPECT_EQ(song.clocks(tempo), (std::vector<int>{0, 1920, 3840, 7680, 9600}));
    EXPECT_EQ(static_cast<double>(tempo.GetEvent(4)["Tempo"]), 110.0);
    EXPECT_EQ(song.undo.getUndoDescription(), "Add Mark");
    EXPECT_FALSE(song.panel->hasSelection());
    EXPECT_TRUE(song.messages.empty());

    // Key marks keep their offsets in whole measures and sit at measure starts.
    auto& keys = song.score().GetKeyTrack();
    song.add(keys, CreateKeyTree(3840, 0, 2));
    song.add(keys, CreateKeyTree(3840 * 3, 1, -1));
    song.row(2).getLabel(1).setSelected(true);
    song.row(2).getLabel(2).setSelected(true);
    song.panel->copySelection(clipboard);
    EXPECT_TRUE(clipboard.IsSource(11));
    song.panel->deselectAll();
    // Clock 20160 is 4.25 measures after the first copied mark: they go 4 measures on.
    song.panel->pasteAt(clipboard, tempo.ClockToSeconds(Clock{20160}).value);
    song.settle();
    // Measures 1 and 3 become 5 and 7. The quarter measure left over in 20160 = 5.25 * 3840 is
    // dropped, so the copies stay on measure starts.
    EXPECT_EQ(song.clocks(keys), (std::vector<int>{0, 3840, 3840 * 3, 3840 * 5, 3840 * 7}));

    // A paste goes only to the row of the clipboard's kind; a non-editable row takes none.
    const auto dynamicsBefore = song.clocks(song.score().GetDynamicsTrack());
    song.panel->setEditable(false);
    song.panel->pasteAt(clipboard, 20.0);
    song.settle();
    // The clipboard still holds keys, which would fit the Key row, but the locked strip refuses
    // them.
    EXPECT_EQ(song.clocks(keys).size(), 5u);
    EXPECT_EQ(song.clocks(song.score().GetDynamicsTrack()), dynamicsBefore);
    song.panel->setEditable(true);

    // Delete leaves the clock-0 mark; with only it selected nothing happens.
    song.undo.clearUndoHistory();
    song.row(0).getLabel(0).setSelected(true);
    song.panel->deleteSelection();
    song.settle();
    EXPECT_FALSE(song.undo.canUndo());
    song.row(0).getLabel(0).setSelected(true);
    song.row(0).getLabel(3).setSelected(true);
    song.panel->cutSelection(clipboard);
    song.settle();
    // Label 3 was the mark at 7680. It is gone, while the clock-0 mark selected with it remains.
    EXPECT_EQ(song.clocks(tempo), (std::vector<int>{0, 1920, 3840, 9600}));
    EXPECT_EQ(song.undo.getUndoDescription(), "Delete Tempo");
    int kind = 0;
    juce::ValueTree copied;
    Clipboard::Values values;
    clipboard.Get(kind, copied, values);
    EXPECT_EQ(kind, 10);
    // The cut copies both selected marks, including the clock-0 mark that it does not remove.
    EXPECT_EQ(copied.getNumChildren(), 2);

    // Select all stays in the row that holds the selection.
    song.row(0).getLabel(1).setSelected(true);
    song.panel->selectAll();
    EXPECT_EQ(song.selected(0), (std::vector<int>{0, 1, 2, 3}));
    song.save();
}

TEST(MusicalSymbolPanel, ContextMenuOffersTheCommandsInOrder)
{
    Song song;
    song.add(song.score().GetTempoTrack(), CreateTempoTree(1920, 100.0));
    // Flattens a menu into numbers for comparison: 0 for a separator, -1 for an entry that opens a
    // submenu, and the command id otherwise. The iterator is recursive, so a submenu's items
    // follow its -1.
    const auto itemsOf = [](const juce::PopupMenu& menu)
    {
        std::vector<int> ids;
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                ids.push_back(0);
            else if (item.subMenu != nullptr)
                ids.push_back(-1);
            else
                ids.push_back(item.itemID);
        }
        return ids;
    };
    namespace Ids = juce::StandardApplicationCommandIDs;
    const std::vector<int> standard{Ids::cut, Ids::copy, Ids::paste, Ids::del, Ids::selectAll, 0, -1, 25, 26};
    song.row(0).getLabel(1).setSelected(true);
    auto expected = standard;
    // 10 is the Batch lyric entry and 12 is Property, each after its own separator. Dropping the
    // last two numbers therefore removes Property together with its separator.
    expected.insert(expected.end(), {0, 10, 0, 12});
    EXPECT_EQ(itemsOf(song.row(0).createContextMenu(true)), expected);
    // Over empty space: no Property.
    expected.resize(expected.size() - 2);
    EXPECT_EQ(itemsOf(song.row(0).createContextMenu(false)), expected);
    // Two marks selected: no Property; with a curve panel shown: no Batch lyric entry.
    song.row(0).getLabel(0).setSelected(true);
    EXPECT_EQ(itemsOf(song.row(0).createContextMenu(true)), expected);
    song.controlStatus.SetMainDisplayPanel(8);
    EXPECT_EQ(itemsOf(song.row(0).createContextMenu(true)), standard);

    // A right click shows it.
    auto& driver = song.show();
    // Back to a single selected mark, the state in which the full menu was checked above.
    song.row(0).getLabel(0).setSelected(false);
    driver.rightClick(song.onLabel(0, 1));
    // dismissAllActiveMenus() returns true only if a menu was open, so this one call both waits
    // for the menu and closes it.
    ASSERT_TRUE(pumpUntil([] { return juce::PopupMenu::dismissAllActiveMenus(); }, "the context menu"));
    song.settle();
}

TEST(MusicalSymbolPanel, TempoSyncButtonLocksTheTempoRow)
{
    // The second argument makes tempo sync available. With the default, as the first test checks,
    // the button stays hidden.
    Song song(true, true);
    auto& driver = song.show();
    auto& button = song.panel->getTempoSyncButton();
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(2, 26, 20, 20));
    EXPECT_EQ(button.getTooltip(), "Tracks the tempo set by the host");
    song.panel->setRowVisible(0, false);
    // The button belongs to the Tempo row and disappears with it.
    EXPECT_FALSE(button.isVisible());
    song.panel->setRowVisible(0, true);

    song.add(song.score().GetTempoTrack(), CreateTempoTree(1920, 100.0));
    song.panel->setTempoSync(true);
    // The button shows the reverse of the sync state: with sync on it is not toggled. Its tooltip
    // changes with it.
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(button.getTooltip(), "Enable tempo edit in the editor only");
    EXPECT_FALSE(song.row(0).isEditable());
    EXPECT_TRUE(song.row(2).isEditable());
    // The same double-click opens the editor on an unlocked row, so this covers the lock at the
    // mouse and not just the flag.
    driver.doubleClick(song.onLabel(0, 1));
    song.settle();
    EXPECT_FALSE(song.row(0).getLabel(1).isBeingEdited());

    driver.click(driver.centreOf(button));
    // The command arrives through the message loop, so the test pumps until the target has
    // recorded it.
    ASSERT_TRUE(pumpUntil([&] { return !song.commands.performed.empty(); }, "command 51"));
    EXPECT_EQ(song.commands.performed[0], MusicalSymbolPanel::switchTempoSyncCommand);
    song.save();

    // Sync on and off while editing is off leaves every row locked.
    song.panel->setEditable(false);
    // Two separate reasons can lock the Tempo row, and ending one must not lift the other. Once
    // editing is back on with sync off, neither holds.
    song.panel->setTempoSync(false);
    song.panel->setTempoSync(true);
    song.panel->setTempoSync(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(song.row(i).isEditable()) << i;
    song.panel->setEditable(true);
    EXPECT_TRUE(song.row(0).isEditable());
}

TEST(MusicalSymbolPanel, ScreenshotsInBothLooks)
{
    for (const bool dark : {true, false})
    {
        Song song(dark);
        song.add(song.score().GetTempoTrack(), CreateTempoTree(1920, 98.5));
        song.add(song.score().GetKeyTrack(), CreateKeyTree(3840, 1, -3));
        song.add(song.score().GetDynamicsTrack(), CreateDynamicsTree(960, 8));
        song.add(song.score().GetTimeSignatureTrack(), CreateTimeSignatureTree(3840, 3, 4));
        song.row(2).getLabel(1).setSelected(true);
        auto& driver = song.show();
        // Leaves the pointer over empty space in the Dynamics row, so that the hover line is in
        // the picture.
        driver.pointAt(song.at(3, 5000));
        song.settle();
        const auto image = driver.snapshot();
        // The band and the row headers differ from the time area's fill.
        EXPECT_GT(editor_testing::fractionDiffering(image, {78, 0, 800, 24}, song.panel->findColour(16)), 0.01);
        // The hover line at the grid clock a click would go to (5000 snaps to 5040).
        const int x = juce::roundToInt(*song.panel->clockToPosition(5040));
        EXPECT_GT(editor_testing::fractionDiffering(image, {x - 1, 2, 2, 8}, song.panel->findColour(16)), 0.4);
        // A patch 30 pixels further on must be plain background. This shows that the difference
        // found above comes from the line and not from something drawn along the whole band.
        EXPECT_EQ(editor_testing::fractionDiffering(image, {x + 30, 2, 2, 8}, song.panel->findColour(16)), 0.0);
        song.save(dark ? "dark" : "light");
    }
}

TEST(MusicalSymbolPanel, ChooserOutlivingTheStripStillWritesAndCallsNobodyGone)
{
    Song song;
    auto& driver = song.show();
    song.panel->setRowVisible(1, true);
    driver.doubleClick(song.at(1, 2000));
    TimeSignaturePopupComponent* chooser = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (chooser = editor_testing::findOnDesktop<TimeSignaturePopupComponent>()) != nullptr; },
                  "the chooser"));
    // The menu can be on the desktop before it accepts input, and a click sent too early would be
    // lost.
    editor_testing::waitUntilMenuTakesClicks();
    // The editor closes while the menu is open.
    song.score().removeChangeListener(song.panel.get());
    // Both registrations are removed by hand, since the fixture's destructor skips them once the
    // strip is gone.
    song.mainStatus.removeCollectiveSelectedRangeListener(song.panel.get());
    song.panel.reset();
    // The chooser lives in a desktop window of its own, which the song's driver does not reach, so
    // it gets a separate one.
    auto menu = WindowDriver::forDesktopWindow(*chooser->getTopLevelComponent());
    menu->click(menu->centreOf(chooser->getButton(1)));
    pumpUntil([] { return editor_testing::findOnDesktop<TimeSignaturePopupComponent>() == nullptr; },
              "the menu to close");
    // The choice reaches the document although the strip that opened the menu no longer exists.
    // The chooser must therefore write without going through it.
    EXPECT_EQ(GetTimeSignatureText(song.score().GetTimeSignatureTrack().GetEvent(0)), "3/4");
    // The change made after the strip is gone is still recorded and can be undone like any other.
    EXPECT_EQ(song.undo.getUndoDescription(), "Change Time Signature");
}
