// The main panel's commands, invoked through the command manager as the menus and keys do, and its
// right-click menu, read back item by item; the document is compared after each command.
#include "editor/shell/MainPanel.h"

#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/ClaimingOwner.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/widgets/CommandTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Four notes a bar apart from the second bar on, under one main panel of 1280 x 720.
struct CommandStage
{
    // Builds a singer over the recording engine and then the panel over that singer. With
    // `withVoice` a test voice is loaded first and waited for, which the tests that need a ready
    // singer ask for.
    explicit CommandStage(bool withVoice = false)
    {
        auto fake = std::make_unique<RecordingSingerEngine>();
        // The record is taken before the engine moves into the singer, because `fake` is null
        // after the move.
        engine = fake->GetRecord();
        engine->secondsPerPhoneme = 0.1;
        singer = std::make_unique<Singer>(log.pointer, &undo, nullptr, nullptr, nullptr, std::move(fake));
        singer->SetRealtime(false);
        if (withVoice)
        {
            // Listening starts before SetVoice, so that the end of the loading that pumpUntil
            // waits for cannot pass unheard.
            singer->AddVoiceListener(&events);
            EXPECT_TRUE(singer->SetVoice(InstallVoice(folders.voices, "Test.voice", "1.0", "voice bytes")));
            editor_testing::pumpUntil([this] { return events.finished; }, "the voice to load");
        }
        // The notes start at 3840, 7680, 11520 and 15360 with numbers 60 to 63. Each is 1920 long,
        // so a gap of half a bar follows it and a note can move right by a grid step without
        // meeting the next one.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(singer->GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(3840 * (i + 1), 1920, "a", 60 + i, 0, 0, false, false, false, false), nullptr));
        // From here on steps() counts just what a test's own commands record.
        undo.clearUndoHistory();
        commands.setFirstCommandTarget(&owner);
        panel = std::make_unique<MainPanel>(*singer, transport, control, commands, owner, clipboard, nullptr);
        panel->setSize(1280, 720);
        // The notes were added before the panel existed, so the score announces itself once more;
        // without that the roll would have no labels for a test to select.
        singer->GetScore().sendSynchronousChangeMessage();
        editor_testing::pumpPosted();
    }
    ~CommandStage()
    {
        // The panel refers to the singer and most other members, so it goes first. The command
        // target is cleared by hand because `owner` is declared after `commands` and is therefore
        // destroyed before it.
        panel.reset();
        commands.setFirstCommandTarget(nullptr);
        undo.clearUndoHistory();
        if (events.finished)
            singer->RemoveVoiceListener(&events);
        singer.reset();
    }

    void invoke(juce::CommandID id)
    {
        // The second argument makes the call synchronous, so the command has run when it returns;
        // pumping then delivers what it posted. The result must be true even where a test expects
        // no effect, so a refused edit still counts as a command that found its target.
        EXPECT_TRUE(commands.invokeDirectly(id, false)) << id;
        editor_testing::pumpPosted();
    }
    NoteTrack& notes() { return singer->GetScore().GetNoteTrack(); }
    int noteNumber(int index)
    {
        // The tree keeps the pitch as octave and step: number 61 is octave 5, step 1.
        const auto note = notes().GetEvent(index);
        return static_cast<int>(note["PitchOctave"]) * 12 + static_cast<int>(note["PitchStep"]);
    }
    int clock(int index) { return static_cast<int>(notes().GetEvent(index)["Clock"]); }
    void setNumber(int index, int number)
    {
        // The change is made on a detached copy, since a ValueTree is a handle to shared data and
        // setting the property on the original would alter the score without going through
        // ChangeNotes.
        auto note = notes().GetEvent(index).createCopy();
        note.setProperty("PitchOctave", number / 12, nullptr).setProperty("PitchStep", number % 12, nullptr);
        ASSERT_TRUE(singer->ChangeNotes({index}, {note}));
        singer->GetScore().sendSynchronousChangeMessage();
        // The preparation must not show up as an undo step of the command under test.
        undo.clearUndoHistory();
    }
    void selectNotes(int start, int end) { panel->getNoteLabelSequence().selectNotesInRange(start, end); }
    // The note that starts at `clock` alone.
    void selectNoteAt(int clock) { selectNotes(clock, clock + 1920); }
    // Expected positions are computed from the current quantization and not from a fixed number,
    // so they hold for whichever grid the control starts with.
    int grid() { return control.GetQuantization().clocks; }
    int steps() { return undo.getUndoDescriptions().size(); }

    // Members are destroyed in reverse order, so whatever the singer and the panel refer to has to
    // be declared above them, and the theme outlives all the components.
    editor_testing::ScopedTheme theme;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::UndoManager undo{1000000, 200};
    std::shared_ptr<RecordingSingerEngine::Record> engine;
    VoiceEvents events;
    std::unique_ptr<Singer> singer;
    TransportPositionStatus transport;
    ControlPanelStatus control;
    juce::ApplicationCommandManager commands;
    editor_testing::ClaimingOwner owner;
    Clipboard clipboard;
    std::unique_ptr<MainPanel> panel;
};

int kindOf(const Clipboard& clipboard)
{
    // Starts at -1 because 0 is a real kind, the one that copied notes have; a Get that writes
    // nothing must not pass for it.
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    return kind;
}

std::vector<int> numbersOf(CommandStage& stage)
{
    std::vector<int> numbers;
    for (int i = 0; i < stage.notes().GetTree().getNumChildren(); ++i)
        numbers.push_back(stage.noteNumber(i));
    return numbers;
}

std::vector<int> clocksOf(CommandStage& stage)
{
    // Read in the track's own index order, which the tests expect to follow time: a note pasted at
    // 9600 is listed between 3840 and 11520.
    std::vector<int> clocks;
    for (int i = 0; i < stage.notes().GetTree().getNumChildren(); ++i)
        clocks.push_back(stage.clock(i));
    return clocks;
}

// Commands 17 and 18 move by a semitone, 20 by a grid step to the right, 21 and 22 by an octave.
// An octave that would leave the key range is refused whole and not shortened: 91 goes to 103 but
// 92 stays, and 16 goes to 4 but 15 stays.
TEST(MainPanelCommands, MovesTheSelectedNotesWithinTheKeyRange)
{
    struct Case
    {
        juce::CommandID id;
        int secondNumber; // the selected second note's number before the command
        int pitchChange, clockChange;
    };
    // Clock changes are in grid steps.
    const Case cases[] = {
        {17, 61, 1, 0}, {18, 61, -1, 0},  {20, 61, 0, 1}, {21, 91, 12, 0},
        {21, 92, 0, 0}, {22, 16, -12, 0}, {22, 15, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("command " + std::to_string(c.id) + " from " + std::to_string(c.secondNumber));
        // A new stage for each case, so that no moved note or selection carries over into the
        // next.
        CommandStage stage;
        stage.setNumber(1, c.secondNumber);
        stage.selectNoteAt(7680);
        // The range 7680 to 9600 must catch the second note alone, or the unchanged neighbours
        // checked below would prove nothing.
        ASSERT_EQ(stage.panel->getNoteLabelSequence().getSelectedIndices(), (std::vector<int>{1}));
        stage.invoke(c.id);
        EXPECT_EQ(numbersOf(stage), (std::vector<int>{60, c.secondNumber + c.pitchChange, 62, 63}));
        EXPECT_EQ(clocksOf(stage), (std::vector<int>{3840, 7680 + c.clockChange * stage.grid(), 11520, 15360}));
    }
}

TEST(MainPanelCommands, MoveLeftAtTheVisibleStartScrollsOneGridStepAndMoves)
{
    CommandStage stage;
    auto& bar = stage.panel->getScrollBar(MainPanel::Axis::horizontal);
    // The synchronous notification lets the panel take over the new range before the next line
    // reads its status.
    bar.setCurrentRangeStart(7680, juce::sendNotificationSync);
    ASSERT_EQ(stage.panel->getStatus().viewStart, 7680);
    stage.selectNoteAt(7680);
    stage.invoke(19);
    EXPECT_EQ(clocksOf(stage), (std::vector<int>{3840, 7680 - stage.grid(), 11520, 15360}));
    // Waits for any change of the view and leaves the exact distance to the check that follows, so
    // a scroll of the wrong size fails there instead of timing out.
    editor_testing::pumpUntil([&] { return stage.panel->getStatus().viewStart != 7680; }, "the scroll");
    EXPECT_EQ(stage.panel->getStatus().viewStart, 7680 - stage.grid());

    // Away from the start the view stays.
    stage.selectNoteAt(11520);
    stage.invoke(19);
    EXPECT_EQ(stage.clock(2), 11520 - stage.grid());
    EXPECT_EQ(stage.panel->getStatus().viewStart, 7680 - stage.grid());
}

TEST(MainPanelCommands, NoEditWhileUntrackedButZoomStill)
{
    CommandStage stage;
    // The range reaches past the end of the last note, 17280, so the four notes are all selected
    // and every command in the list has something to act on.
    stage.selectNotes(0, 20000);
    // Without notes on the clipboard the two paste commands, 53 and 4101, would do nothing for a
    // reason other than the untracked state.
    stage.clipboard.Set(0, stage.notes().GetTree(), {});
    stage.transport.SetPlayingState(TransportPositionStatus::kNotTracked);
    // A deep copy, because GetTree returns a handle to the live data and comparing that with
    // itself would always succeed.
    const auto before = stage.notes().GetTree().createCopy();
    // 4098, 4099 and 4101 are JUCE's standard ids for delete, cut and paste. Copy, 4100, is left
    // out because it changes no note.
    for (juce::CommandID id : {17, 18, 19, 20, 21, 22, 53, 4098, 4099, 4101})
        stage.invoke(id);
    EXPECT_TRUE(stage.notes().GetTree().isEquivalentTo(before));
    EXPECT_EQ(stage.steps(), 0);

    auto& zoom = stage.panel->getZoomSlider(MainPanel::Axis::horizontal);
    const double value = zoom.getValue();
    stage.invoke(42);
    editor_testing::pumpUntil([&] { return zoom.getValue() != value; }, "the zoom");
    EXPECT_GT(zoom.getValue(), value);
}

TEST(MainPanelCommands, ASelectedMarkTakesTheMovesUnlessTheBulkSelectionToolIsOn)
{
    for (const std::int64_t tool : {0, 1})
    {
        SCOPED_TRACE("tool " + std::to_string(tool));
        CommandStage stage(true);
        stage.control.editTool = tool;
        // The Bulk Selection Tool moves what its range holds.
        if (tool == 1)
            stage.panel->getStatus().SetCollectiveSelectedRange(3840, 17280);
        // The marks are selected before the notes, because under tool 0 a change of the mark
        // selection clears the selected notes.
        stage.panel->getSymbolPanel().getRow(0).selectAllMarks();
        if (tool == 0)
            stage.selectNotes(0, 20000);
        // Marks and notes have to be selected at the same time; otherwise the result would not
        // tell which of them the command prefers. Under tool 1 the four notes are selected through
        // the range alone.
        ASSERT_TRUE(stage.panel->getSymbolPanel().hasSelection());
        ASSERT_EQ(stage.panel->getNoteLabelSequence().getSelectedIndices().size(), 4u);
        stage.invoke(17);
        // Under tool 0 the move goes to the marks and the pitches stay; under tool 1 the notes
        // rise by a semitone.
        EXPECT_EQ(numbersOf(stage),
                  tool == 1 ? (std::vector<int>{61, 62, 63, 64}) : (std::vector<int>{60, 61, 62, 63}));
    }
}

TEST(MainPanelCommands, SeriesSelectionAndLyricsOnlyPaste)
{
    CommandStage stage;
    auto& sequence = stage.panel->getNoteLabelSequence();
    stage.selectNoteAt(7680);
    // 23 extends the selection by the following note and 24 by the preceding one, so from index 1
    // they give 1, 2 and 0, 1. The note is selected anew in between, so the second command does
    // not start from the first one's result.
    stage.invoke(23);
    EXPECT_EQ(sequence.getSelectedIndices(), (std::vector<int>{1, 2}));
    stage.selectNoteAt(7680);
    stage.invoke(24);
    auto selected = sequence.getSelectedIndices();
    // Sorted, so that the order in which the extended selection lists its notes does not matter.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{0, 1}));

    // Lyrics of copied notes land on the selected notes; clocks and pitches stay.
    stage.selectNotes(0, 20000);
    sequence.copySelection(stage.clipboard);
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    stage.clipboard.Get(kind, tree, values);
    // Lyrics k, l, m, n by the copied notes' clocks.
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        // The letter comes from the clock and not from the child's position in the tree: 3840
        // gives 0 and so k, 15360 gives 3 and so n.
        const int bar = static_cast<int>(tree.getChild(i)["Clock"]) / 3840 - 1;
        tree.getChild(i).setProperty("Lyric", juce::String::charToString(static_cast<juce::juce_wchar>('k' + bar)),
                                     nullptr);
    }
    // Put back explicitly, so the paste sees the new lyrics whether or not Get handed out the
    // clipboard's own tree.
    stage.clipboard.Set(kind, tree, values);
    stage.invoke(53);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stage.notes().GetEvent(i)["Lyric"].toString(),
                  juce::String::charToString(static_cast<juce::juce_wchar>('k' + i)));
    EXPECT_EQ(numbersOf(stage), (std::vector<int>{60, 61, 62, 63}));
    EXPECT_EQ(clocksOf(stage), (std::vector<int>{3840, 7680, 11520, 15360}));
}

TEST(MainPanelCommands, VowelTimingCorrectionOnlyOnTheTimingPanel)
{
    CommandStage stage(true);
    ASSERT_TRUE(stage.singer->IsReady());
    // The command works on this second range, here the span of the first two notes. It is set
    // directly, without a drag on the timing panel.
    stage.panel->getStatus().secondRangeStart = 3840;
    stage.panel->getStatus().secondRangeEnd = 11520;
    // The range is already there, so it is the shown panel alone that holds the command back.
    stage.invoke(87);
    EXPECT_EQ(stage.steps(), 0);
    stage.control.SetMainDisplayPanel(1);
    stage.invoke(87);
    EXPECT_EQ(stage.steps(), 1);
    EXPECT_EQ(stage.undo.getUndoDescription(), "Change Timing");
    // Nothing selected: no step.
    stage.panel->getStatus().secondRangeStart = stage.panel->getStatus().secondRangeEnd = -1;
    stage.invoke(87);
    EXPECT_EQ(stage.steps(), 1);
}

TEST(MainPanelCommands, ClipboardCommandsGoToTheBulkRangeThenTheMarksThenThePanel)
{
    // Delete: with a bulk range the range's notes go, else the selected mark, else the selected notes.
    {
        CommandStage stage;
        stage.control.editTool = 1;
        stage.panel->getStatus().SetCollectiveSelectedRange(3840, 8000);
        // A mark is selected as well as the range, so kind 21 shows that the range wins. 4100 is
        // JUCE's standard copy; marks alone leave kind 10 and notes leave kind 0.
        stage.panel->getSymbolPanel().getRow(0).selectAllMarks();
        stage.invoke(4100);
        EXPECT_EQ(kindOf(stage.clipboard), 21);
    }
    {
        CommandStage stage;
        stage.panel->getSymbolPanel().getRow(0).selectAllMarks();
        stage.invoke(4100);
        EXPECT_EQ(kindOf(stage.clipboard), 10);
        // Marks on the clipboard are pasted as marks at the host's last time, in the note editor too.
        juce::AudioPlayHead::PositionInfo position;
        // Four seconds at 120 bpm are clock 7680, where no tempo mark stands yet, so the paste
        // adds a mark and the count grows by one.
        position.setTimeInSeconds(4.0);
        stage.transport.Update(position);
        const int tempos = stage.singer->GetScore().GetTempoTrack().GetTree().getNumChildren();
        stage.invoke(4101);
        EXPECT_EQ(stage.singer->GetScore().GetTempoTrack().GetTree().getNumChildren(), tempos + 1);
        EXPECT_EQ(stage.notes().GetTree().getNumChildren(), 4);
    }
    {
        CommandStage stage;
        stage.selectNoteAt(7680);
        // Cut takes the note at 7680. Pasted at 9600 it ends at 11520, exactly where the next note
        // starts, so it overlaps nothing.
        stage.invoke(4099);
        EXPECT_EQ(kindOf(stage.clipboard), 0);
        EXPECT_EQ(clocksOf(stage), (std::vector<int>{3840, 11520, 15360}));
        juce::AudioPlayHead::PositionInfo position;
        position.setTimeInSeconds(5.0); // clock 9600 at 120 bpm
        stage.transport.Update(position);
        stage.invoke(4101);
        EXPECT_EQ(clocksOf(stage), (std::vector<int>{3840, 9600, 11520, 15360}));
        stage.selectNoteAt(3840);
        stage.invoke(4098);
        EXPECT_EQ(clocksOf(stage), (std::vector<int>{9600, 11520, 15360}));
    }
}

TEST(MainPanelCommands, SelectAllAndDeselectAllFollowTheTool)
{
    CommandStage stage(true);
    auto& status = stage.panel->getStatus();
    auto& sequence = stage.panel->getNoteLabelSequence();
    stage.invoke(4102);
    EXPECT_EQ(sequence.getSelectedIndices().size(), 4u);
    stage.invoke(4103);
    EXPECT_TRUE(sequence.getSelectedIndices().empty());

    stage.control.editTool = 1;
    stage.invoke(4102);
    // Under the bulk tool Select All sets the range; -1 at both ends after Deselect All means that
    // there is none.
    EXPECT_NE(status.GetCollectiveSelectedStart(), status.GetCollectiveSelectedEnd());
    stage.invoke(4103);
    EXPECT_EQ(status.GetCollectiveSelectedStart(), -1);
    EXPECT_EQ(status.GetCollectiveSelectedEnd(), -1);

    // A selected mark takes Select All from the notes under another tool.
    stage.control.editTool = 0;
    stage.panel->getSymbolPanel().getRow(1).selectAllMarks();
    stage.invoke(4102);
    EXPECT_TRUE(sequence.getSelectedIndices().empty());
    EXPECT_TRUE(stage.panel->getSymbolPanel().hasSelection());
    stage.invoke(4103);
    EXPECT_FALSE(stage.panel->getSymbolPanel().hasSelection());
}

// ---- the context menu

struct MenuLine
{
    juce::String text;
    // 0 for whatever does not run through the command manager: separators, items with an action of
    // their own and the headers of submenus.
    int commandId;
    bool ticked;
    int depth;
};

void addLines(const juce::PopupMenu& menu, int depth, std::vector<MenuLine>& lines)
{
    // The iterator is told not to enter submenus; the recursion does it instead, because only it
    // knows the depth. A submenu's items follow directly after their header.
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back({item.isSeparator ? juce::String("-") : item.text,
                         item.commandManager != nullptr ? item.itemID : 0, item.isTicked, depth});
        if (item.subMenu != nullptr)
            addLines(*item.subMenu, depth + 1, lines);
    }
}

std::vector<MenuLine> linesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    addLines(menu, 0, lines);
    return lines;
}

std::vector<int> commandsOf(const std::vector<MenuLine>& lines)
{
    std::vector<int> ids;
    for (const auto& line : lines)
        if (line.commandId != 0)
            ids.push_back(line.commandId);
    return ids;
}

struct ScopedAutoSplit
{
    // The configuration is shared by the whole process, so the test puts back the value it found.
    // Declared ahead of the stage, the guard restores it after the panel is gone.
    ScopedAutoSplit() : saved(Config::getInstance().getAutoSplitEnglishLyrics()) {}
    ~ScopedAutoSplit() { Config::getInstance().setAutoSplitEnglishLyrics(saved); }
    bool saved;
};

TEST(MainPanelContextMenu, ItemsFollowTheShownPanel)
{
    ScopedAutoSplit keep;
    CommandStage stage;
    const std::vector<int> common{34, 35, 36, 37, 38, 39, 27, 28, 29, 30, 31, 32, 33, 25, 26, 4099, 4100, 4101, 4098};
    // Builds the expected ids: the common ones, Select All if wanted, then what the shown panel
    // adds at the end.
    auto with = [&](std::vector<int> tail, bool selectAll)
    {
        auto ids = common;
        if (selectAll)
            ids.push_back(4102);
        ids.insert(ids.end(), tail.begin(), tail.end());
        return ids;
    };

    // Note editor, language 1: the batch lyric entry and the tick of the setting.
    ASSERT_TRUE(stage.singer->InitializeAnalyzer(1, {}));
    Config::getInstance().setAutoSplitEnglishLyrics(true);
    auto lines = linesOf(stage.panel->createContextMenu());
    // The language-dependent item has an action and no command, so it is missing from these ids
    // and the same list is expected for both languages; its text tells them apart.
    EXPECT_EQ(commandsOf(lines), with({10}, true));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "Auto Split English Lyrics");
    EXPECT_TRUE(lines.back().ticked);
    EXPECT_EQ(lines.front().text, "Selection Tool");
    // Its action stores the opposite of the tick shown.
    const auto menu = stage.panel->createContextMenu();
    // Points into `menu`, which therefore has to stay alive as a local until the action has run.
    // The loop leaves it at the last item.
    const juce::PopupMenu::Item* split = nullptr;
    for (juce::PopupMenu::MenuItemIterator last(menu, false); last.next();)
        split = &last.getItem();
    ASSERT_NE(split, nullptr);
    split->action();
    EXPECT_FALSE(Config::getInstance().getAutoSplitEnglishLyrics());

    // Language 2: no such item.
    ASSERT_TRUE(stage.singer->InitializeAnalyzer(2, {}));
    lines = linesOf(stage.panel->createContextMenu());
    EXPECT_EQ(commandsOf(lines), with({10}, true));
    for (const auto& line : lines)
        EXPECT_NE(line.text, "Auto Split English Lyrics");

    // The timing panel ends with the vowel correction.
    stage.control.SetMainDisplayPanel(1);
    lines = linesOf(stage.panel->createContextMenu());
    EXPECT_EQ(commandsOf(lines), with({87}, true));
    EXPECT_EQ(lines.back().text, "Vowel Timing Correction");

    // The simplified vibrato view has no Select All; the detailed one has.
    stage.control.SetMainDisplayPanel(9);
    // triggerClick posts the click instead of performing it, so the test has to pump until the
    // view has switched.
    stage.panel->getVibratoPanel().getModeButton(0).triggerClick();
    editor_testing::pumpUntil([&] { return !stage.panel->getVibratoPanel().isDetailedMode(); }, "the simplified view");
    EXPECT_EQ(commandsOf(linesOf(stage.panel->createContextMenu())), with({}, false));
    stage.panel->getVibratoPanel().getModeButton(1).triggerClick();
    editor_testing::pumpUntil([&] { return stage.panel->getVibratoPanel().isDetailedMode(); }, "the detailed view");
    EXPECT_EQ(commandsOf(linesOf(stage.panel->createContextMenu())), with({}, true));

    // Submenus hold the edit modes and the measure commands.
    int inSubmenus = 0;
    for (const auto& line : linesOf(stage.panel->createContextMenu()))
        if (line.depth == 1)
            ++inSubmenus;
    EXPECT_EQ(inSubmenus, 9);
}
} // namespace
