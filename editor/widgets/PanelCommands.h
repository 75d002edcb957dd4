#pragma once
// What a song track's panel controller does with the edit-mode, tab, edit-tool and grid commands, and how it restores
// the control strip's part of a saved editor state. The controller and the control strip own the objects;
// these functions only change them, calling the hooks for what lies beyond the shared state.
//
// Message thread.

#include "document/ControlPanelStatus.h"
#include "document/MainPanelStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

struct PanelCommandHooks
{
    std::function<void(int tool)> setSelectedTool; // the edit tool bar's toggles (EditToolBar::setSelectedTool)
    std::function<void(int tool)> clearSelection;  // MainPanel::clearSelection
    std::function<void()> panelsChanged;           // the controller's panels-changed report
};

// The main display panel of each edit-mode tab, in tab order (commands 27-33): note editing, then the
// timing, volume, pitch, vibrato, alpha and huskiness panels.
inline constexpr std::array<int, 7> editModePanelTypes{-1, 1, 7, 8, 9, 6, 12};

// Commands 27-33 make their tab's panel the main display panel (listeners called only when it changes)
// and then report the panel change; 40 and 41 step the main panel to the next or previous tab, wrapping,
// and do nothing while the main panel is none of the tabs'.
// Commands 34-39 (the edit tools 0-5): set the tool and the bar's toggles; Bulk Selection and Split
// and Join clear the main panel's selection, the other tools reset the collective range; then the panel
// change is reported. 46 and 47: the finer or coarser grid. While any mouse button is held down they
// change nothing. Returns whether the id is one of these commands; hooks left empty are skipped.
bool performPanelCommand(juce::CommandID id, ControlPanelStatus& status, MainPanelStatus& mainPanelStatus,
                         const PanelCommandHooks& hooks);

// Restores a "ControlPanelStatus" tree (as the control strip saves it): each property that is present,
// "Quantization" (ids 1-10), "RecordNote", "RecordTempo" and "EditTool" (0-5, also set on the bar
// through `setSelectedTool`). A grid id or tool outside its range leaves that value, and the bar,
// unchanged; a tree of another type changes nothing.
void restoreControlPanelStatus(const juce::ValueTree& state, ControlPanelStatus& status,
                               const std::function<void(int tool)>& setSelectedTool);
