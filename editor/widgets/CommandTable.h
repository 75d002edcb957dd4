#pragma once
// The song editor's application commands: one entry per command id (short name, category, default keys)
// that the standalone main window and the plug-in editors register and that the panels, tool bars and
// menus invoke. Each description is the short name through the current translation. A category or key
// the command has none of is left empty.
//
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace SongEditorCommandIds
{
// The main display panels of the edit-mode tabs are 27-33, in tab order.
inline constexpr juce::CommandID firstEditMode = 27;
// The edit tools 0-5 are 34-39, in tool order.
inline constexpr juce::CommandID firstEditTool = 34;
inline constexpr juce::CommandID showNextTab = 40;
inline constexpr juce::CommandID showPreviousTab = 41;
inline constexpr juce::CommandID selectNextQuantize = 46;
inline constexpr juce::CommandID selectPrevQuantize = 47;
} // namespace SongEditorCommandIds

struct SongEditorCommand
{
    juce::CommandID id;
    const char* name;     // the short name, English
    const char* category; // "" when none
    std::vector<juce::KeyPress> keys;
    int flags = 0; // juce::ApplicationCommandInfo flags
};

// Every song-editor command, each id once, in id order.
const std::vector<SongEditorCommand>& SongEditorCommands();
// The entry of an id, nullptr when it is none of them.
const SongEditorCommand* findSongEditorCommand(juce::CommandID id);

// The standalone program's own commands that no song editor registers: Undo and Redo (JUCE's standard
// ids) and 8193-8209, the project, transport and timeline commands, in id order.
const std::vector<SongEditorCommand>& ProgramCommands();
// The entry of an id in either table, nullptr when it is in neither.
const SongEditorCommand* findCommand(juce::CommandID id);
// As getSongEditorCommandInfo, over both tables.
bool getCommandInfoFromTable(juce::CommandID id, juce::ApplicationCommandInfo& info);
// As getCommandInfoFromTable, as the standalone program's window shows the rows: its track-list edits
// (4098-4103) in the "Track" category with their keys and hidden from the key editor, the note moves,
// selections, Insert Measure and the editor zooms with their keys, and the note commands in "Note".
bool getProgramCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info);

// For a command target's getAllCommands and getCommandInfo; the latter returns false for another id.
void getAllSongEditorCommands(juce::Array<juce::CommandID>& ids);
bool getSongEditorCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info);

// Registers every entry the manager does not know yet (its default keys go into the manager's key
// mappings); an id the manager already has keeps its entry, so registering again adds nothing.
void registerSongEditorCommands(juce::ApplicationCommandManager& manager);
