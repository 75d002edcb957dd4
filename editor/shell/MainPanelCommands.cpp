// The main panel's share of the song editor's commands, and the editing area's right-click menu.
#include "editor/settings/Config.h"
#include "editor/shell/MainPanel.h"
#include "editor/widgets/CommandTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
enum : juce::CommandID
{
    batchLyricEntry = 10,
    // These six ids must stay consecutive, because performEditingCommand() hands the note layer id
    // - moveUp as the kind of move: moveRight (20) becomes 3 and moveDownOctave (22) becomes 5.
    moveUp = 17,
    moveDown = 18,
    moveLeft = 19,
    moveRight = 20,
    moveUpOctave = 21,
    moveDownOctave = 22,
    selectSeriesRight = 23,
    selectSeriesLeft = 24,
    insertMeasure = 25,
    insertMeasures = 26,
    zoomInHorizontal = 42,
    zoomOutHorizontal = 43,
    zoomInVertical = 44,
    zoomOutVertical = 45,
    pasteOnlyLyrics = 53,
    vowelTimingCorrection = 87,
    // From here on the values equal JUCE's StandardApplicationCommandIDs, del (0x1002, 4098) to
    // deselectAll (0x1007, 4103), so the standard editing commands arrive under these names. They
    // must not be renumbered.
    deleteCommand = 4098,
    cutCommand = 4099,
    copyCommand = 4100,
    pasteCommand = 4101,
    selectAllCommand = 4102,
    deselectAllCommand = 4103,
};

// Compared with the control panel's editTool. While it is active, select all and deselect all go
// to the collective selection panel.
constexpr std::int64_t bulkSelectionTool = 1;
// Values of GetMainDisplayPanel(); code that acts on a single display type compares with these.
constexpr int noteEditor = -1, timingEditor = 1, vibratoEditor = 9;
constexpr int notesKind = 0, bulkRangeKind = 21;

// Gates every command the panel handles, zoom included: with a display type not listed here, such
// as 5, applicationCommandInvoked() returns before looking at the id.
bool answersCommands(int shown)
{
    switch (shown)
    {
    case -1:
    case 1:
    case 6:
    case 7:
    case 8:
    case 9:
    case 12:
        return true;
    default:
        return false;
    }
}

// The manager supplies the enabled and ticked state when the item is added, so a menu has to be
// built afresh each time it is opened. JUCE adds no item for an id that was never registered.
void addCommand(juce::PopupMenu& menu, juce::ApplicationCommandManager& manager, juce::CommandID id)
{
    const auto* entry = findSongEditorCommand(id);
    menu.addCommandItem(&manager, id, entry != nullptr ? juce::translate(entry->name) : juce::String());
}
} // namespace

void MainPanel::applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // This is a listener callback, so returning early does not stop the command's own target from
    // receiving it.
    if (!answersCommands(controlPanelStatus.GetMainDisplayPanel()))
        return;
    switch (info.commandID)
    {
    case zoomInHorizontal:
        zoomBy(*horizontalZoom, 10.0, juce::sendNotificationAsync);
        break;
    case zoomOutHorizontal:
        zoomBy(*horizontalZoom, -10.0, juce::sendNotificationAsync);
        break;
    case zoomInVertical:
        // The sign is opposite to the horizontal case: updateVisibleRange() divides the horizontal
        // span by its slider value but multiplies the vertical span by its own, so a smaller
        // vertical value zooms in.
        zoomBy(*verticalZoom, -10.0, juce::sendNotificationAsync);
        break;
    case zoomOutVertical:
        zoomBy(*verticalZoom, 10.0, juce::sendNotificationAsync);
        break;
    default:
        performEditingCommand(info.commandID);
        break;
    }
}

void MainPanel::performEditingCommand(juce::CommandID id)
{
    // One copy of the record, taken under its lock: the audio thread writes it every block.
    const auto transport = playStatus.GetSnapshot();
    // Nothing is edited while the transport is not tracked. The zoom commands never reach this
    // method, so they still work then.
    if (transport.playingState == TransportPositionStatus::kNotTracked)
        return;
    const int shown = controlPanelStatus.GetMainDisplayPanel();
    const std::int64_t tool = controlPanelStatus.editTool;
    // Null when the display type has no child, or when that child is not a BasePanel; the branches
    // below test for it before use.
    auto* mainPanel = dynamic_cast<BasePanel*>(getMainDisplayPanel());
    // A selected mark takes the move and series commands away from the notes, unless the bulk
    // selection tool is active. In both cases the note editor must be the display shown.
    const bool notesInFocus = (tool == bulkSelectionTool || !symbolPanel->hasSelection()) && shown == noteEditor;
    // Equal ends mean that no range is selected, which is also the state deselectAllCommand leaves
    // behind with -1, -1.
    const bool bulkRange = status.GetCollectiveSelectedEnd() != status.GetCollectiveSelectedStart();
    auto& notes = *noteLabelSequence;

    switch (id)
    {
    case moveUp:
    case moveDown:
    case moveLeft:
    case moveRight:
    case moveUpOctave:
    case moveDownOctave:
        if (notesInFocus)
        {
            // The note layer's move kinds run in the commands' order (up, down, left, right, an octave up
            // and down); it scrolls the view to follow the notes itself.
            notes.moveSelectedNotes(id - moveUp);
        }
        break;
    case selectSeriesRight:
    case selectSeriesLeft:
        if (notesInFocus)
            notes.extendSelection(id == selectSeriesRight);
        break;
    case pasteOnlyLyrics:
        // Lyrics can only be taken from copied notes, so any other clipboard kind leaves the score
        // alone.
        if (shown == noteEditor && clipboard.IsSource(notesKind))
            notes.pasteLyrics(clipboard);
        break;
    case vowelTimingCorrection:
        if (shown == timingEditor)
            singer.CorrectVowelTiming(status.secondRangeStart, status.secondRangeEnd);
        break;
    case deleteCommand:
    case cutCommand:
    case copyCommand:
    {
        // One target is picked, in falling priority: a bulk range, then selected marks, then the
        // shown panel. With both a bulk range and a selected mark, cut takes the range and leaves
        // the mark.
        ClippedField* field = mainPanel;
        if (bulkRange)
            field = collectivePanel.get();
        else if (symbolPanel->hasSelection())
            field = symbolPanel.get();
        if (field == nullptr)
            break;
        if (id == deleteCommand)
            field->deleteSelection();
        else if (id == cutCommand)
            field->cutSelection(clipboard);
        else
            field->copySelection(clipboard);
        break;
    }
    case pasteCommand:
    {
        // The clipboard's kind picks the target, not the current selection: 21 goes to the
        // collective panel, 10 to 13 to the mark strip, anything else to the shown panel. Marks
        // can therefore be pasted while notes are selected.
        int kind = -1;
        juce::ValueTree held;
        Clipboard::Values values;
        clipboard.Get(kind, held, values);
        ClippedField* field = mainPanel;
        if (kind == bulkRangeKind)
            field = collectivePanel.get();
        else if (kind >= 10 && kind <= 13)
            field = symbolPanel.get();
        // The paste position comes from the snapshot taken at the top, so it belongs to the same
        // moment as the state checked there.
        if (field != nullptr)
            field->pasteAt(clipboard, getPlayHeadSeconds(transport.position));
        break;
    }
    case selectAllCommand:
    {
        // Here the tool decides, not the range as in cut and copy, so the collective panel is
        // reached even while its range is still empty.
        ClippedField* field = mainPanel;
        if (tool == bulkSelectionTool)
            field = collectivePanel.get();
        else if (symbolPanel->hasSelection())
            field = symbolPanel.get();
        if (field != nullptr)
            field->selectAll();
        break;
    }
    case deselectAllCommand:
        if (tool == bulkSelectionTool)
        {
            status.SetCollectiveSelectedRange(-1, -1);
        }
        else
        {
            // Marks and the shown panel can hold selections at the same time, so both are cleared
            // without asking which one has the focus.
            symbolPanel->deselectAll();
            if (mainPanel != nullptr)
                mainPanel->clearSelection();
        }
        break;
    default:
        break;
    }
}

juce::PopupMenu MainPanel::createContextMenu()
{
    const int shown = controlPanelStatus.GetMainDisplayPanel();
    juce::PopupMenu menu;
    // Relies on the six edit tools having consecutive ids from firstEditTool; the edit modes below
    // need the same for their seven.
    for (juce::CommandID id = SongEditorCommandIds::firstEditTool; id < SongEditorCommandIds::firstEditTool + 6; ++id)
        addCommand(menu, commandManager, id);

    menu.addSeparator();
    juce::PopupMenu modes;
    for (juce::CommandID id = SongEditorCommandIds::firstEditMode; id < SongEditorCommandIds::firstEditMode + 7; ++id)
        addCommand(modes, commandManager, id);
    menu.addSubMenu(juce::translate("Edit Mode"), modes);

    menu.addSeparator();
    juce::PopupMenu measures;
    addCommand(measures, commandManager, insertMeasure);
    addCommand(measures, commandManager, insertMeasures);
    menu.addSubMenu(juce::translate("Measure"), measures);

    menu.addSeparator();
    for (juce::CommandID id : {cutCommand, copyCommand, pasteCommand, deleteCommand})
        addCommand(menu, commandManager, id);
    // Select all is left out while the vibrato editor is shown without its detailed mode.
    if (!(shown == vibratoEditor && !vibratoPanel->isDetailedMode()))
        addCommand(menu, commandManager, selectAllCommand);

    if (shown == noteEditor)
    {
        menu.addSeparator();
        addCommand(menu, commandManager, batchLyricEntry);
        const int language = singer.GetAnalyzerLanguage();
        if (language == 0 || language == 1)
        {
            const bool ticked = Config::getInstance().getAutoSplitEnglishLyrics();
            juce::PopupMenu::Item item(juce::translate("Auto Split English Lyrics"));
            item.setTicked(ticked);
            // The action runs after this method has returned, so the tick is captured by value. It
            // stores the opposite of the state the menu displayed.
            item.setAction([ticked] { Config::getInstance().setAutoSplitEnglishLyrics(!ticked); });
            menu.addItem(std::move(item));
        }
    }
    if (shown == timingEditor)
    {
        menu.addSeparator();
        addCommand(menu, commandManager, vowelTimingCorrection);
    }
    return menu;
}

void MainPanel::showContextMenu(juce::Component* clicked)
{
    // The mark strip and the notes have menus of their own.
    if (clicked == nullptr || isInsideSymbolPanel(clicked) || noteLabelSequence->isParentOf(clicked))
        return;
    // showMenuAsync() returns at once and keeps its own copy of the items, so the temporary menu
    // may go. The mouse position replaces the target component's area as the place to open.
    // Without an enclosing plug-in editor the parent is null and the menu gets a window of its
    // own.
    createContextMenu().showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(this).withMousePosition().withParentComponent(
            findParentComponentOfClass<juce::AudioProcessorEditor>()));
}
