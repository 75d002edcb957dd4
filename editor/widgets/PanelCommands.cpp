/*
 * Sorts a command id into edit mode, tab step, edit tool or grid step, changes the shared status
 * accordingly and calls the hooks. A second function writes a saved tree back into the same
 * status. In both, the status is written before a hook runs, so a hook that reads it sees the new
 * value.
 */
#include "editor/widgets/PanelCommands.h"

#include "editor/widgets/CommandTable.h"

namespace
{

constexpr int kToolCount = 6;

const juce::Identifier controlPanelStatusType{"ControlPanelStatus"};
const juce::Identifier quantizationKey{"Quantization"};
const juce::Identifier recordNoteKey{"RecordNote"};
const juce::Identifier recordTempoKey{"RecordTempo"};
const juce::Identifier editToolKey{"EditTool"};

} // namespace

bool performPanelCommand(juce::CommandID id, ControlPanelStatus& status, MainPanelStatus& mainPanelStatus,
                         const PanelCommandHooks& hooks)
{
    constexpr int tabCount = static_cast<int>(editModePanelTypes.size());
    const bool isEditMode =
        id >= SongEditorCommandIds::firstEditMode && id < SongEditorCommandIds::firstEditMode + tabCount;
    const bool isTabStep = id == SongEditorCommandIds::showNextTab || id == SongEditorCommandIds::showPreviousTab;
    const bool isTool =
        id >= SongEditorCommandIds::firstEditTool && id < SongEditorCommandIds::firstEditTool + kToolCount;
    const bool isGrid =
        id == SongEditorCommandIds::selectNextQuantize || id == SongEditorCommandIds::selectPrevQuantize;
    // Foreign ids are refused before the mouse check; otherwise a held button would make them look
    // handled.
    if (!isEditMode && !isTabStep && !isTool && !isGrid)
        return false;
    // A gesture in progress keeps the panels, tool and grid it started with.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return true;

    if (isEditMode)
    {
        // Command 29 is index 2, which selects panel type 7.
        status.SetMainDisplayPanel(editModePanelTypes[static_cast<size_t>(id - SongEditorCommandIds::firstEditMode)]);
        if (hooks.panelsChanged)
            hooks.panelsChanged();
        return true;
    }

    if (isTabStep)
    {
        int current = -1;
        for (int tab = 0; tab < tabCount && current < 0; ++tab)
            if (editModePanelTypes[static_cast<size_t>(tab)] == status.GetMainDisplayPanel())
                current = tab;
        // With no tab to step from, the command still counts as handled.
        if (current < 0)
            return true;
        // Stepping back adds tabCount - 1 so the remainder never sees a negative number: from tab
        // 0, (0 + 6) % 7 is 6, the last tab.
        const int step = id == SongEditorCommandIds::showNextTab ? 1 : tabCount - 1;
        status.SetMainDisplayPanel(editModePanelTypes[static_cast<size_t>((current + step) % tabCount)]);
        return true;
    }

    if (isGrid)
    {
        if (id == SongEditorCommandIds::selectNextQuantize)
            status.SelectFinerQuantization();
        else
            status.SelectCoarserQuantization();
        return true;
    }

    // Only tool ids get this far, since the other three groups have returned; command 35 gives
    // tool 1.
    const int tool = id - SongEditorCommandIds::firstEditTool;
    status.editTool = tool;
    if (hooks.setSelectedTool)
        hooks.setSelectedTool(tool);
    // Tools 1 and 5 leave the selection to the clearSelection hook, so with that hook empty the
    // collective range stays as it was. The other tools reset the range here, hook or not.
    if (tool == 1 || tool == 5)
    {
        if (hooks.clearSelection)
            hooks.clearSelection(tool);
    }
    else
    {
        mainPanelStatus.SetCollectiveSelectedRange(-1, -1);
    }
    if (hooks.panelsChanged)
        hooks.panelsChanged();
    return true;
}

void restoreControlPanelStatus(const juce::ValueTree& state, ControlPanelStatus& status,
                               const std::function<void(int tool)>& setSelectedTool)
{
    if (!state.hasType(controlPanelStatusType))
        return;
    if (state.hasProperty(quantizationKey))
    {
        // Read wide: a saved value near the integer limits must not overflow on the way to a row.
        const auto id = static_cast<juce::int64>(state[quantizationKey]);
        // Saved ids count from 1 and rows from 0, so id 10 becomes row 9.
        if (id >= 1 && id <= 10)
            status.SetQuantizationByIndex(static_cast<int>(id - 1));
    }
    if (state.hasProperty(recordNoteKey))
        status.recordNotes = state[recordNoteKey];
    if (state.hasProperty(recordTempoKey))
        status.recordTempo = state[recordTempoKey];
    if (state.hasProperty(editToolKey))
    {
        // A tool outside the six would leave every button off and the panels without a tool role.
        const auto tool = static_cast<juce::int64>(state[editToolKey]);
        // The range is checked on the wide value, so the narrowing cast below loses nothing.
        if (tool >= 0 && tool < kToolCount)
        {
            status.editTool = tool;
            if (setSelectedTool)
                setSelectedTool(static_cast<int>(tool));
        }
    }
}
