// The program's command vocabulary as the window registers it: the ids in their order, each row's
// name, category, keys and flags, the state computed at every call and the key mappings file.
#include "AppStage.h"

#include "editor/widgets/CommandTable.h"

#include <set>

namespace
{

using juce::KeyPress;
// On macOS JUCE's commandModifier means the Command key and elsewhere it means Ctrl, so one table
// serves both.
constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int hidden = juce::ApplicationCommandInfo::hiddenFromKeyEditor;

// The text character stays 0, which the comparison in KeyPress accepts against any character. Key
// code and modifiers alone then decide a match, so the tests need not know which character a
// keyboard layout yields.
KeyPress key(int code, int modifiers = 0)
{
    return KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

// The flags hold only what is fixed for a command. Whether it is disabled or ticked changes with
// the project, so the comparison masks those two bits out and they must not be entered here.
struct Row
{
    juce::CommandID id;
    const char* name;
    const char* category;
    std::vector<KeyPress> keys;
    int flags = 0;
};

// The whole table, in registration order.
std::vector<Row> expectedRows()
{
    // Position counts as much as content, because the ids do not ascend: 52 follows 1, 55 follows
    // 12 and 88 comes before 25. These 82 rows, the 26 expression names and the closing row add up
    // to the 109 that the test expects, so a new command changes that number too.
    std::vector<Row> rows{
        {4098, "Delete", "Track", {key(KeyPress::deleteKey), key(KeyPress::backspaceKey)}, hidden},
        {4099, "Cut", "Track", {key('x', ctrl)}, hidden},
        {4100, "Copy", "Track", {key('c', ctrl)}, hidden},
        {4101, "Paste", "Track", {key('v', ctrl)}, hidden},
        {4102, "Select All", "Track", {key('a', ctrl)}, hidden},
        {4103, "Deselect All", "Track", {key(KeyPress::escapeKey)}, hidden},
        {4104, "Undo", "General", {key('z', ctrl)}},
        {4105, "Redo", "General", {key('y', ctrl)}},
        {8193, "Save", "General", {key('s', ctrl)}, hidden},
        {8194, "Save As", "General", {key('s', ctrl | shift)}, hidden},
        {8195, "New Project", "General", {key('n', ctrl)}, hidden},
        {8196, "Open", "General", {key('o', ctrl)}, hidden},
        {8197, "Play", "Transport", {key(KeyPress::spaceKey), key(KeyPress::playKey)}},
        {8198, "Stop", "Transport", {key(KeyPress::numberPad0), key(KeyPress::stopKey)}},
        {8199, "Return to Zero", "Transport", {key('.')}},
        {8200, "Return to Start Position when Stopped", "Transport", {key('*')}},
        {8201, "Loop", "Transport", {key('/')}},
        {8202, "Fast Forward", "Transport", {key(KeyPress::numberPadAdd), key(KeyPress::fastForwardKey)}, 4},
        {8203, "Rewind", "Transport", {key(KeyPress::numberPadSubtract), key(KeyPress::rewindKey)}, 4},
        {8204, "Move forward 1 measure", "Transport", {key('+', shift)}},
        {8205, "Move back 1 measure", "Transport", {key('-', shift)}},
        {8206, "Zoom In Horizontal on Timeline", "Panel", {}},
        {8207, "Zoom Out Horizontal on Timeline", "Panel", {}},
        {8208, "Zoom In Vertical on Timeline", "Panel", {}},
        {8209, "Zoom Out Vertical on Timeline", "Panel", {}},
        {1, "Set Slur", "Note", {key('r', ctrl)}},
        {52, "Unset Slur", "Note", {}},
        {2, "Set Accent", "Note", {}},
        {3, "Unset Accent", "Note", {}},
        {4, "Set Staccato", "Note", {}},
        {5, "Unset Staccato", "Note", {}},
        {6, "Set Breath", "Note", {}},
        {7, "Unset Breath", "Note", {}},
        {8, "Set Falsetto", "Note", {}},
        {9, "Unset Falsetto", "Note", {}},
        {10, "Batch lyric entry", "Panel", {key(KeyPress::F8Key)}},
        {11, "Quantize", "Note", {}},
        {12, "Property", "Panel", {}},
        {55, "Change Tuning Pitch", "Panel", {}, hidden},
        {13, "Show/Hide Global Parameter Panel", "Panel", {key('g', alt)}},
        {56, "Show/Hide Property Panel", "Panel", {key('p', alt)}},
        {14, "Show/Hide Tempo Panel", "Panel", {key('t', alt)}},
        {15, "Show/Hide Time Signature Panel", "Panel", {key('b', alt)}},
        {16, "Show/Hide Key Signature Panel", "Panel", {key('k', alt)}},
        {54, "Show/Hide Dynamics Panel", "Panel", {key('d', alt)}},
        {17, "Move Up", "Note", {key(KeyPress::upKey)}},
        {18, "Move Down", "Note", {key(KeyPress::downKey)}},
        {19, "Move Left", "Note", {key(KeyPress::leftKey)}},
        {20, "Move Right", "Note", {key(KeyPress::rightKey)}},
        {21, "Move up an octave", "Note", {key(KeyPress::upKey, shift)}},
        {22, "Move down an octave", "Note", {key(KeyPress::downKey, shift)}},
        {23, "Select a series of notes (right)", "Note", {key(KeyPress::rightKey, shift)}},
        {24, "Select a series of notes (left)", "Note", {key(KeyPress::leftKey, shift)}},
        {57, "Select first note", "Note", {key(KeyPress::homeKey)}},
        {58, "Select last note", "Note", {key(KeyPress::endKey)}},
        {59, "Select all before selected note", "Note", {key(KeyPress::homeKey, shift)}},
        {60, "Select all after selected note", "Note", {key(KeyPress::endKey, shift)}},
        {88, "Enter Phoneme Edit", "Note", {}},
        {25, "Insert Measure", "Note", {key(KeyPress::insertKey)}},
        {26, "Insert Measures", "Note", {}},
        {27, "Edit Score", "Edit Mode", {key('1')}},
        {28, "Edit Timing", "Edit Mode", {key('2')}},
        {29, "Edit Volume", "Edit Mode", {key('3')}},
        {30, "Edit Pitch", "Edit Mode", {key('4')}},
        {31, "Edit Vibrato", "Edit Mode", {key('5')}},
        {32, "Edit Alpha Details", "Edit Mode", {key('6')}},
        {33, "Edit Huskiness", "Edit Mode", {key('7')}},
        {34, "Selection Tool", "Edit Tool", {key('1', ctrl)}},
        {35, "Bulk Selection Tool", "Edit Tool", {key('2', ctrl)}},
        {36, "Draw Tool", "Edit Tool", {key('3', ctrl)}},
        {37, "Line Tool", "Edit Tool", {key('4', ctrl)}},
        {38, "Eraser Tool", "Edit Tool", {key('5', ctrl)}},
        {39, "Split and Join Tool", "Edit Tool", {key('6', ctrl)}},
        {40, "Show Next Tab", "Panel", {key(KeyPress::tabKey, ctrl)}},
        {41, "Show Previous Tab", "Panel", {key(KeyPress::tabKey, ctrl | shift)}},
        {42, "Zoom In Horizontal", "Panel", {key('h')}},
        {43, "Zoom Out Horizontal", "Panel", {key('g')}},
        {44, "Zoom In Vertical", "Panel", {key('h', shift)}},
        {45, "Zoom Out Vertical", "Panel", {key('g', shift)}},
        {46, "Select Next Quantize", "Note", {key('q', alt)}},
        {47, "Select Prev Quantize", "Note", {key('q', alt | shift)}},
        {53, "Paste only Lyrics", "Note", {}},
    };
    // Each expression has a Set name directly followed by its Unset name, and the ids are dealt
    // out by position. "Set Breathy" gets 61, "Unset Breathy" 62 and "Unset Whisper" 86. A name
    // inserted in the middle would shift the id of each one after it.
    const char* expressions[]{
        "Set Breathy",   "Unset Breathy",   "Set Edge Voice",    "Unset Edge Voice",    "Set Exhale", "Unset Exhale",
        "Set Head Fall", "Unset Head Fall", "Set Pitch Flip Up", "Unset Pitch Flip Up", "Set Raspy",  "Unset Raspy",
        "Set Rolled Rs", "Unset Rolled Rs", "Set Shakey",        "Unset Shakey",        "Set Soft",   "Unset Soft",
        "Set Strained",  "Unset Strained",  "Set Tail Fall",     "Unset Tail Fall",     "Set Weary",  "Unset Weary",
        "Set Whisper",   "Unset Whisper"};
    // The counter takes 61 to 86 and stops at 87, the id written out for the row after the loop.
    // One more name would therefore take 87 twice.
    juce::CommandID id = 61;
    for (const char* name : expressions)
        rows.push_back({id++, name, "Note", {}});
    rows.push_back({87, "Vowel Timing Correction", "Note", {}});
    return rows;
}

// Joins the keys in their order, so two lists with the same keys in a different order count as
// different. A command without keys gives an empty string. The text also serves as the message
// when a comparison fails.
juce::String describe(const juce::Array<KeyPress>& keys)
{
    juce::StringArray texts;
    for (const auto& k : keys)
        texts.add(k.getTextDescription());
    return texts.joinIntoString("; ");
}

// Brings the expected keys into the same array type as the registered ones, so both sides are
// worded by one function. An empty vector passes a count of 0 and nothing is read through its
// pointer.
juce::String describe(const std::vector<KeyPress>& keys)
{
    return describe(juce::Array<KeyPress>(keys.data(), static_cast<int>(keys.size())));
}

} // namespace

// Checks the list that the window reports against the table by position, then the command
// manager's registration, then each command's details. The order of the steps matters, as the
// later loops rely on the sizes checked first.
TEST(CommandTable, TheWindowRegistersTheWholeVocabularyInOrder)
{
    app_testing::Stage stage;
    auto& window = stage.open();
    juce::Array<juce::CommandID> ids;
    window.getAllCommands(ids);
    const auto rows = expectedRows();
    // Both sizes are asserted before the loop because it indexes the table with positions from the
    // window's list. With unequal lengths it would read past the end of the rows.
    ASSERT_EQ(ids.size(), 109);
    ASSERT_EQ(rows.size(), 109u);
    std::set<juce::CommandID> seen;
    for (int i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(ids[i], rows[static_cast<size_t>(i)].id) << "position " << i;
        // Inserting into a set reports false for a value it already holds, so an id listed twice
        // is named here even when the sizes agree.
        EXPECT_TRUE(seen.insert(ids[i]).second) << "twice: " << ids[i];
    }
    // The table leaves 48 to 51 free between "Select Prev Quantize" and "Unset Slur". The loop
    // fails if a command takes one of them.
    for (juce::CommandID unused = 48; unused <= 51; ++unused)
        EXPECT_EQ(seen.count(unused), 0u) << unused;
    // The window's list and the manager's registrations are separate. An id that the window lists
    // but that was not registered gives a null pointer here.
    for (const auto id : ids)
        EXPECT_NE(stage.commands.getCommandForID(id), nullptr) << id;

    for (const auto& row : rows)
    {
        const auto info = stage.info(row.id);
        EXPECT_EQ(info.shortName, juce::String(row.name)) << row.id;
        // Masking with ~3 clears isDisabled (1) and isTicked (2), which depend on the state of the
        // project just opened. The other bits must match exactly: a "Rewind" that is disabled at
        // this moment would report 5, and 5 & ~3 is the 4 in its row.
        const bool same = info.categoryName == row.category && describe(info.defaultKeypresses) == describe(row.keys) &&
                          (info.flags & ~3) == row.flags;
        // Category, keys and flags are folded into one result, so a single failure message shows
        // all three together.
        EXPECT_TRUE(same) << row.id << " " << row.name << ": category \"" << info.categoryName << "\", keys "
                          << describe(info.defaultKeypresses) << ", flags " << info.flags;
    }
}

// The same ids are queried again after each change, because the flags are worked out at the time
// of the call and an earlier answer goes stale. The steps build on one another: the audio track
// added for the undo check is the one selected at the end.
TEST(CommandTable, StateRulesFollowTheProjectAndTheShownEditor)
{
    app_testing::Stage stage;
    stage.open();
    auto& controller = stage.controller();
    constexpr int disabled = juce::ApplicationCommandInfo::isDisabled;
    constexpr int ticked = juce::ApplicationCommandInfo::isTicked;

    // Undo and Redo: an empty history, then one edit named by its transaction.
    auto undo = stage.info(juce::StandardApplicationCommandIDs::undo);
    EXPECT_NE(undo.flags & disabled, 0);
    EXPECT_TRUE(undo.description.isEmpty());
    EXPECT_NE(stage.info(juce::StandardApplicationCommandIDs::redo).flags & disabled, 0);
    // Asserted rather than expected, since the undo description and the later selection of track 1
    // both need this track.
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
    undo = stage.info(juce::StandardApplicationCommandIDs::undo);
    EXPECT_EQ(undo.flags & disabled, 0);
    // The first comparison ties the command to the undo manager's own text, the second pins the
    // wording. With only the first, an empty text on both sides would pass.
    EXPECT_EQ(undo.description, controller.GetUndoManager().getUndoDescription());
    EXPECT_EQ(undo.description, "Add Track");

    // Insert Measure and Insert Measures only while stopped.
    controller.TransportPlay(true, false);
    EXPECT_NE(stage.info(25).flags & disabled, 0);
    EXPECT_NE(stage.info(26).flags & disabled, 0);
    controller.TransportPlay(false, false);
    EXPECT_EQ(stage.info(25).flags & disabled, 0);
    EXPECT_EQ(stage.info(26).flags & disabled, 0);

    // Returns the ticked ids of the half-open range from first to first + count, in ascending
    // order. Comparing the whole result with a one-element vector proves both that the wanted
    // command is ticked and that its neighbours are not.
    const auto tickedAmong = [&](juce::CommandID first, int count)
    {
        std::vector<juce::CommandID> on;
        for (juce::CommandID id = first; id < first + count; ++id)
            if ((stage.info(id).flags & ticked) != 0)
                on.push_back(id);
        return on;
    };

    // The song track's editor: its keys switch mode and tool through the key mappings.
    controller.SetSelected(0, true);
    // The selection does not create the editor at once, so the message loop has to run before the
    // editor can be dereferenced below.
    editor_testing::pumpUntil([&] { return stage.main().getEditorPanel()->getCurrentEditor() != nullptr; },
                              "the song track's editor");
    auto* mappings = stage.commands.getKeyMappings();
    auto& editor = *stage.main().getEditorPanel()->getCurrentEditor();
    // The mapping set returns true only if it finds an enabled command for the key. Key 3 maps to
    // 29 in the table, and 27 with a count of 7 covers the edit modes 27 to 33.
    EXPECT_TRUE(mappings->keyPressed(key('3'), &editor));
    editor_testing::pumpUntil([&] { return tickedAmong(27, 7) == std::vector<juce::CommandID>{29}; },
                              "only Edit Volume ticked");
    // Ctrl with 4 is a different key from plain 4: it selects tool 37 among 34 to 39, while plain
    // 4 would change the mode to 30.
    EXPECT_TRUE(mappings->keyPressed(key('4', ctrl), &editor));
    editor_testing::pumpUntil([&] { return tickedAmong(34, 6) == std::vector<juce::CommandID>{37}; },
                              "only Line Tool ticked");

    // An audio track selected: no song editor, nothing ticked.
    controller.SetSelected(1, true);
    editor_testing::pumpUntil([&] { return stage.main().getEditorPanel()->getCurrentEditor() == nullptr; },
                              "the editor panel emptied");
    // 27 with a count of 13 spans both groups, modes 27 to 33 and tools 34 to 39.
    EXPECT_TRUE(tickedAmong(27, 13).empty());
}

// Hiding a command from the key editor must not take its shortcut away. The lookup runs from key
// to command, so it also fails if another command claims the same key first.
TEST(CommandTable, HiddenCommandsKeepTheirKeys)
{
    app_testing::Stage stage;
    stage.open();
    auto* mappings = stage.commands.getKeyMappings();
    // The project commands; the Track commands keep the song editors' own entries.
    const std::pair<juce::CommandID, KeyPress> cases[]{
        {8193, key('s', ctrl)}, {8194, key('s', ctrl | shift)}, {8195, key('n', ctrl)}, {8196, key('o', ctrl)}};
    for (const auto& [id, press] : cases)
    {
        EXPECT_NE(stage.info(id).flags & hidden, 0) << id;
        EXPECT_EQ(mappings->findCommandForKeyPress(press), id) << id;
    }
    // Command 55 has no default key, so being hidden does not depend on having one.
    EXPECT_NE(stage.info(55).flags & hidden, 0);
    // Shown ones stay shown.
    EXPECT_EQ(stage.info(8197).flags & hidden, 0);
    EXPECT_EQ(stage.info(4104).flags & hidden, 0);
}

// The first half counts what one change writes, the second reopens the window over the written
// file and then over three unusable ones.
TEST(KeyMappings, EveryChangeRewritesTheWholeSetAndANewWindowRestoresIt)
{
    app_testing::Stage stage;
    stage.open();
    const auto file = stage.settingsFile("standalone_keymap.xml");
    auto* mappings = stage.commands.getKeyMappings();
    const auto changed = key('z', alt);
    // Command 8206 has no default key and no row uses Alt with Z, so this is a pure addition and
    // displaces nothing.
    mappings->addKeyPress(8206, changed);
    editor_testing::pumpUntil([&] { return file.existsAsFile(); }, "the key mappings file");
    auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    // A file that held only the differences from the defaults would contain a single MAPPING
    // element for the one added key.
    int written = 0;
    for (auto* mapping : xml->getChildIterator())
        written += mapping->hasTagName("MAPPING") ? 1 : 0;
    // Sums the keys now in force, the added one among them. It counts keys rather than commands:
    // Delete contributes two, a command without keys none.
    int defaults = 0;
    for (const auto id : MainWindow::CommandIds())
        defaults += mappings->getKeyPressesAssignedToCommand(id).size();
    EXPECT_EQ(written, defaults) << "the complete set, not only the change";

    stage.close();
    stage.open();
    EXPECT_EQ(stage.commands.getKeyMappings()->findCommandForKeyPress(changed), 8206);

    // Deleted, damaged or a folder: the defaults, silently.
    for (const auto& damage : {"deleted", "damaged", "folder"})
    {
        // The file is changed while no window is open, so the next window meets it in that state.
        // Deleting first also clears the folder or file of the previous round, and the "deleted"
        // round stops there.
        stage.close();
        file.deleteRecursively();
        if (juce::String(damage) == "damaged")
            file.replaceWithText("<KEYMAPPINGS><MAPPING commandId=");
        else if (juce::String(damage) == "folder")
            file.createDirectory();
        stage.open();
        // A result of 0 means that no command owns the key, so the added key is gone. Space still
        // finding Play shows that the defaults were loaded and not an empty set.
        EXPECT_EQ(stage.commands.getKeyMappings()->findCommandForKeyPress(changed), 0) << damage;
        EXPECT_EQ(stage.commands.getKeyMappings()->findCommandForKeyPress(key(KeyPress::spaceKey)), 8197) << damage;
    }
}

TEST(WindowState, StoredAtCloseAndRestoredOnceWithinTheLimits)
{
    app_testing::Stage stage;
    auto& window = stage.open();
    EXPECT_GE(window.getWidth(), MainWindow::minimumSize);
    EXPECT_GE(window.getHeight(), MainWindow::minimumSize);
    EXPECT_EQ(window.getName(), "(New Project) - Voxtrel");
    stage.close();
    EXPECT_TRUE(stage.config->getWindowState().isNotEmpty());

    // The minimum width has no meaning for a full-screen case, whose size depends on the display;
    // it is 0 there and is not read.
    struct Case
    {
        const char* state;
        bool fullScreen;
        int minimumWidth;
    };
    // JUCE writes a window state as x, y, width and height, with "fs" in front for full screen. A
    // size of 600 by 500 is below the limit in both directions and must grow to at least 720 by
    // 720; an unreadable text must end within the limits as well.
    const Case cases[]{{"30 40 600 500", false, 720}, {"fs 30 40 800 760", true, 0}, {"not a state", false, 720}};
    for (const auto& c : cases)
    {
        // Set while the window is closed, because closing stores the window's own state and would
        // overwrite the case's text.
        stage.config->setWindowState(c.state);
        auto& restored = stage.open();
        // The size is read after the message loop has run for a while, so a change that arrives
        // late still counts.
        editor_testing::pumpFor(juce::RelativeTime::milliseconds(100));
        EXPECT_EQ(restored.isFullScreen(), c.fullScreen) << c.state;
        if (!c.fullScreen)
        {
            EXPECT_GE(restored.getWidth(), c.minimumWidth) << c.state;
            EXPECT_GE(restored.getHeight(), 720) << c.state;
        }
        stage.close();
    }
}
