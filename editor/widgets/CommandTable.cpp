/*
 * Holds the commands in two constant tables, one for the song editor and one for the rest of the
 * program, and turns their rows into JUCE command infos. Lookups go through findSongEditorCommand
 * or findCommand, and fillCommandInfo copies the row found. getProgramCommandInfo then lays its
 * own keys, categories and flags over that result, while getSongEditorCommandInfo gives the plain
 * row. So the same id can have different default keys depending on which of the two is asked.
 */
#include "editor/widgets/CommandTable.h"

namespace
{

juce::KeyPress key(int code, int modifiers = 0)
{
    // The text character is 0, so JUCE matches the press by key code and modifiers alone.
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

// JUCE's command modifier is Ctrl on Windows and Linux but Cmd on macOS.
constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// Ids are written out, not derived from the row's position, and have gaps (47 is followed by 51).
// Each must stay unique, because the lookups return the first row that matches. An empty category
// is filled in later by getProgramCommandInfo; an empty key list means no default key in the plain
// row.
std::vector<SongEditorCommand> buildTable()
{
    std::vector<SongEditorCommand> table{
        {1, "Set Slur", "", {key('r', ctrl)}},
        {2, "Set Accent", "", {}},
        {3, "Unset Accent", "", {}},
        {4, "Set Staccato", "", {}},
        {5, "Unset Staccato", "", {}},
        {6, "Set Breath", "", {}},
        {7, "Unset Breath", "", {}},
        {8, "Set Falsetto", "", {}},
        {9, "Unset Falsetto", "", {}},
        {10, "Batch lyric entry", "Panel", {key(juce::KeyPress::F8Key)}},
        {11, "Quantize", "", {}},
        {12, "Property", "Panel", {}},
        {13, "Show/Hide Global Parameter Panel", "Panel", {key('g', alt)}},
        {14, "Show/Hide Tempo Panel", "Panel", {key('t', alt)}},
        {15, "Show/Hide Time Signature Panel", "Panel", {key('b', alt)}},
        {16, "Show/Hide Key Signature Panel", "Panel", {key('k', alt)}},
        {17, "Move Up", "", {}},
        {18, "Move Down", "", {}},
        {19, "Move Left", "", {}},
        {20, "Move Right", "", {}},
        {21, "Move up an octave", "", {}},
        {22, "Move down an octave", "", {}},
        {23, "Select a series of notes (right)", "", {}},
        {24, "Select a series of notes (left)", "", {}},
        {25, "Insert Measure", "Note", {}},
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
        {40, "Show Next Tab", "Panel", {key(juce::KeyPress::tabKey, ctrl)}},
        {41, "Show Previous Tab", "Panel", {key(juce::KeyPress::tabKey, ctrl | shift)}},
        {42, "Zoom In Horizontal", "", {}},
        {43, "Zoom Out Horizontal", "", {}},
        {44, "Zoom In Vertical", "", {}},
        {45, "Zoom Out Vertical", "", {}},
        {46, "Select Next Quantize", "Note", {key('q', alt)}},
        {47, "Select Prev Quantize", "Note", {key('q', alt | shift)}},
        {51, "Switch Tempo Sync", "Transport", {}},
        {52, "Unset Slur", "", {}},
        {53, "Paste only Lyrics", "", {}},
        {54, "Show/Hide Dynamics Panel", "Panel", {key('d', alt)}},
        {55, "Change Tuning Pitch", "Panel", {}, juce::ApplicationCommandInfo::hiddenFromKeyEditor},
        {56, "Show/Hide Property Panel", "Panel", {key('p', alt)}},
        {57, "Select first note", "", {key(juce::KeyPress::homeKey)}},
        {58, "Select last note", "", {key(juce::KeyPress::endKey)}},
        {59, "Select all before selected note", "", {key(juce::KeyPress::homeKey, shift)}},
        {60, "Select all after selected note", "", {key(juce::KeyPress::endKey, shift)}},
    };
    // 61-86: set and unset of the singing expressions, in pairs.
    static constexpr const char* expressionCommands[]{
        "Set Breathy",   "Unset Breathy",   "Set Edge Voice",    "Unset Edge Voice",    "Set Exhale", "Unset Exhale",
        "Set Head Fall", "Unset Head Fall", "Set Pitch Flip Up", "Unset Pitch Flip Up", "Set Raspy",  "Unset Raspy",
        "Set Rolled Rs", "Unset Rolled Rs", "Set Shakey",        "Unset Shakey",        "Set Soft",   "Unset Soft",
        "Set Strained",  "Unset Strained",  "Set Tail Fall",     "Unset Tail Fall",     "Set Weary",  "Unset Weary",
        "Set Whisper",   "Unset Whisper"};
    // Ids count up from 61 in the order of the names: 26 names take 61 to 86. Inserting or
    // reordering a name shifts the ids after it, and one more name would collide with 87 below.
    juce::CommandID id = 61;
    for (const char* name : expressionCommands)
        table.push_back({id++, name, "", {}});
    table.push_back({87, "Vowel Timing Correction", "", {}});
    table.push_back({88, "Enter Phoneme Edit", "", {}});
    // JUCE's standard ids.
    table.push_back({juce::StandardApplicationCommandIDs::del, "Delete", "", {}});
    // These rows carry neither keys nor category; getProgramCommandInfo supplies both for the
    // program.
    table.push_back({juce::StandardApplicationCommandIDs::cut, "Cut", "", {}});
    table.push_back({juce::StandardApplicationCommandIDs::copy, "Copy", "", {}});
    table.push_back({juce::StandardApplicationCommandIDs::paste, "Paste", "", {}});
    table.push_back({juce::StandardApplicationCommandIDs::selectAll, "Select All", "", {}});
    table.push_back({juce::StandardApplicationCommandIDs::deselectAll, "Deselect All", "", {}});
    return table;
}

// Rows for the program outside the song editor. Their ids must not occur in the first table, since
// findCommand searches that one first and would hide the row here.
std::vector<SongEditorCommand> buildProgramTable()
{
    std::vector<SongEditorCommand> table;
    table.push_back({juce::StandardApplicationCommandIDs::undo, "Undo", "General", {key('z', ctrl)}});
    table.push_back({juce::StandardApplicationCommandIDs::redo, "Redo", "General", {key('y', ctrl)}});
    constexpr int hidden = juce::ApplicationCommandInfo::hiddenFromKeyEditor;
    // With this flag JUCE also invokes the command when its key is released, so a held key can be
    // told from a finished one.
    constexpr int wantsKeyUp = juce::ApplicationCommandInfo::wantsKeyUpDownCallbacks;
    table.push_back({0x2001, "Save", "General", {key('s', ctrl)}, hidden});
    table.push_back({0x2002, "Save As", "General", {key('s', ctrl | shift)}, hidden});
    table.push_back({0x2003, "New Project", "General", {key('n', ctrl)}, hidden});
    table.push_back({0x2004, "Open", "General", {key('o', ctrl)}, hidden});
    // Either key triggers the command: each press in the list becomes a default key of its own.
    table.push_back({0x2005, "Play", "Transport", {key(juce::KeyPress::spaceKey), key(juce::KeyPress::playKey)}});
    table.push_back({0x2006, "Stop", "Transport", {key(juce::KeyPress::numberPad0), key(juce::KeyPress::stopKey)}});
    table.push_back({0x2007, "Return to Zero", "Transport", {key('.')}});
    table.push_back({0x2008, "Return to Start Position when Stopped", "Transport", {key('*')}});
    table.push_back({0x2009, "Loop", "Transport", {key('/')}});
    table.push_back({0x200a,
                     "Fast Forward",
                     "Transport",
                     {key(juce::KeyPress::numberPadAdd), key(juce::KeyPress::fastForwardKey)},
                     wantsKeyUp});
    table.push_back({0x200b,
                     "Rewind",
                     "Transport",
                     {key(juce::KeyPress::numberPadSubtract), key(juce::KeyPress::rewindKey)},
                     wantsKeyUp});
    table.push_back({0x200c, "Move forward 1 measure", "Transport", {key('+', shift)}});
    table.push_back({0x200d, "Move back 1 measure", "Transport", {key('-', shift)}});
    table.push_back({0x200e, "Zoom In Horizontal on Timeline", "Panel", {}});
    table.push_back({0x200f, "Zoom Out Horizontal on Timeline", "Panel", {}});
    table.push_back({0x2010, "Zoom In Vertical on Timeline", "Panel", {}});
    table.push_back({0x2011, "Zoom Out Vertical on Timeline", "Panel", {}});
    return table;
}

} // namespace

const std::vector<SongEditorCommand>& SongEditorCommands()
{
    // Built on the first call and never changed afterwards, so the pointers that the find
    // functions return into it stay valid until static objects are destroyed at exit.
    static const std::vector<SongEditorCommand> table = buildTable();
    return table;
}

// A linear search; nullptr means the id is not a song editor command, even if the program's table
// has it.
const SongEditorCommand* findSongEditorCommand(juce::CommandID id)
{
    for (const auto& command : SongEditorCommands())
        if (command.id == id)
            return &command;
    return nullptr;
}

const std::vector<SongEditorCommand>& ProgramCommands()
{
    static const std::vector<SongEditorCommand> table = buildProgramTable();
    return table;
}

// Song editor rows win over program rows with the same id.
const SongEditorCommand* findCommand(juce::CommandID id)
{
    if (const auto* command = findSongEditorCommand(id))
        return command;
    for (const auto& command : ProgramCommands())
        if (command.id == id)
            return &command;
    return nullptr;
}

namespace
{
// Fills `info` from a table row; false without one.
bool fillCommandInfo(const SongEditorCommand* command, juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // Lets callers pass a lookup's result straight in. `info` is left untouched in this case.
    if (command == nullptr)
        return false;
    info.commandID = id;
    // The short name stays untranslated; only the description is translated.
    info.setInfo(command->name, juce::translate(command->name), command->category, command->flags);
    // setInfo does not touch the key presses, so any that `info` already held would otherwise mix
    // with the row's.
    info.defaultKeypresses.clear();
    for (const auto& press : command->keys)
        info.defaultKeypresses.add(press);
    return true;
}
} // namespace

bool getCommandInfoFromTable(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    return fillCommandInfo(findCommand(id), id, info);
}

// Starts from the table row, then applies the program's own choices. A change to a row's keys has
// no effect here when the switch below names its id.
bool getProgramCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (!getCommandInfoFromTable(id, info))
        return false;
    using juce::KeyPress;
    // Replaces the keys taken from the table instead of adding to them.
    const auto keys = [&info](std::initializer_list<KeyPress> presses)
    {
        info.defaultKeypresses.clear();
        for (const auto& press : presses)
            info.defaultKeypresses.add(press);
    };
    // Only song editor rows without a category are filled: 42 becomes "Panel", 17 becomes "Note",
    // while 10 keeps the "Panel" of its row. Program rows are left as they are.
    if (findSongEditorCommand(id) != nullptr && info.categoryName.isEmpty())
        info.categoryName = id >= 42 && id <= 45 ? "Panel" : "Note";
    switch (id)
    {
    // 4098 to 4103 are JUCE's standard ids from del to deselectAll, the rows at the end of
    // buildTable.
    case 4098:
        keys({key(KeyPress::deleteKey), key(KeyPress::backspaceKey)});
        break;
    case 4099:
        keys({key('x', ctrl)});
        break;
    case 4100:
        keys({key('c', ctrl)});
        break;
    case 4101:
        keys({key('v', ctrl)});
        break;
    case 4102:
        keys({key('a', ctrl)});
        break;
    case 4103:
        keys({key(KeyPress::escapeKey)});
        break;
    case 17:
        keys({key(KeyPress::upKey)});
        break;
    case 18:
        keys({key(KeyPress::downKey)});
        break;
    case 19:
        keys({key(KeyPress::leftKey)});
        break;
    case 20:
        keys({key(KeyPress::rightKey)});
        break;
    case 21:
        keys({key(KeyPress::upKey, shift)});
        break;
    case 22:
        keys({key(KeyPress::downKey, shift)});
        break;
    case 23:
        keys({key(KeyPress::rightKey, shift)});
        break;
    case 24:
        keys({key(KeyPress::leftKey, shift)});
        break;
    // For 57 to 60 these are the same keys as in the table, so a new key has to be entered in both
    // places to hold for both info functions.
    case 57:
        keys({key(KeyPress::homeKey)});
        break;
    case 58:
        keys({key(KeyPress::endKey)});
        break;
    case 59:
        keys({key(KeyPress::homeKey, shift)});
        break;
    case 60:
        keys({key(KeyPress::endKey, shift)});
        break;
    case 25:
        keys({key(KeyPress::insertKey)});
        break;
    // The zoom keys pair up: H zooms in and G out, plain for horizontal and with Shift for
    // vertical.
    case 42:
        keys({key('h')});
        break;
    case 43:
        keys({key('g')});
        break;
    case 44:
        keys({key('h', shift)});
        break;
    case 45:
        keys({key('g', shift)});
        break;
    default:
        break;
    }
    // Has to follow the category step above, which has just given these ids "Note"; "Track"
    // replaces it. The flag is added with |=, so flags from the row survive.
    if (id >= 4098 && id <= 4103)
    {
        info.categoryName = "Track";
        info.flags |= juce::ApplicationCommandInfo::hiddenFromKeyEditor;
    }
    return true;
}

// Appends to `ids` without clearing it, so a caller can gather several sets of commands in one
// array.
void getAllSongEditorCommands(juce::Array<juce::CommandID>& ids)
{
    for (const auto& command : SongEditorCommands())
        ids.add(command.id);
}

// Looks in the first table only: a program id such as 0x2001 gives false, and the additions of
// getProgramCommandInfo do not apply.
bool getSongEditorCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    return fillCommandInfo(findSongEditorCommand(id), id, info);
}

// A host's own rows have to be registered before this call for the check below to find them.
void registerSongEditorCommands(juce::ApplicationCommandManager& manager)
{
    for (const auto& command : SongEditorCommands())
    {
        // A host that registered its own row for an id (the program's window) keeps it.
        if (manager.getCommandForID(command.id) != nullptr)
            continue;
        juce::ApplicationCommandInfo info(command.id);
        // The result needs no check, as the id comes from the very table that is searched.
        getSongEditorCommandInfo(command.id, info);
        manager.registerCommand(info);
    }
}
