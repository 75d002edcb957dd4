#pragma once
// The base of every editing strip under the piano roll that shares its time axis (the curve panels, the
// timing panel, the vibrato panels and the piano roll's note layer): mouse x to clock time with grid
// snapping, one selected time range with its shading, the editable switch, the clipboard face, the
// custom cursors, the hand-over of Bulk Selection gestures to the collective strip, and the rules that
// map the edit tool and Ctrl onto the select, draw and erase roles.
//
// Message thread only.

#include "editor/curves/CollectiveSelectionPanel.h"
#include "editor/widgets/ClippedField.h"
#include "editor/widgets/CustomMouseCursor.h"

#include "document/ControlPanelStatus.h"
#include "document/MainPanelStatus.h"
#include "document/Score.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BasePanel : public juce::Component,
                  public juce::SettableTooltipClient,
                  public juce::ChangeBroadcaster,
                  public ClippedField,
                  public CustomMouseCursor,
                  public CollectiveSelectionPanel::RangeSelector
{
public:
    // None of the pointers is owned. `playPosition` is kept for the note layer (seconds); the curve
    // panels pass 0.
    BasePanel(Score* score, bool editable, double playPosition, ControlPanelStatus* controlPanelStatus,
              MainPanelStatus* mainPanelStatus);
    ~BasePanel() override;

    virtual void setEditable(bool shouldBeEditable);
    // Drops the selected range and repaints.
    virtual void clearSelection();
    // True unless Alt is held.
    virtual bool shouldSnap(const juce::MouseEvent& e);
    // Pixel position to (clock time, value): x clamped to the panel, snapped to the grid when asked
    // (a grid of 0 counts as 1); the base's value is 0. A panel without width maps to viewStart.
    virtual juce::Point<double> positionToPoint(juce::Point<float> position, bool snap);
    // Pixels per value unit; 0 in the base.
    virtual double getVerticalScale();

    bool isEditable() const { return editable; }
    juce::Range<int> getSelectedRange() const { return selectedRange; }
    juce::Point<double> getAnchorPoint() const { return anchorPoint; }

    // The roles of the current tool, with `ctrl` the Ctrl state that counts (gestureCtrl).
    // Select: tools 0, 1, 5, or 4 with Ctrl. Draw: tools 2, 3, or 0, 1, 5 with Ctrl. Erase: tool 4, or 2, 3
    // with Ctrl. Bulk selection: tool 1 without Ctrl.
    bool isSelectRole(bool ctrl) const;
    bool isDrawRole(bool ctrl) const;
    bool isEraseRole(bool ctrl) const;
    bool isBulkSelection(bool ctrl) const;
    // Whether a left, right or middle button is down on this panel (through juce::Desktop's sources).
    bool isButtonDownOnPanel() const;
    // The Ctrl state of the running gesture: the one captured at the press while a button is down on
    // the panel, else the live one.
    bool gestureCtrl(bool ctrlAtPress, bool liveCtrl) const { return isButtonDownOnPanel() ? ctrlAtPress : liveCtrl; }

    // The shading of the selected range, grey at half alpha with black edge lines.
    static constexpr juce::uint32 selectionColour = 0xff555555;

protected:
    // Whether the panel and its window map x to time (a width and a window of non-zero length).
    bool hasTimeAxis() const;
    // Shades selectedRange over the full height; nothing without a time axis.
    void paintSelection(juce::Graphics& g, int height);
    // Stretches selectedRange from the anchor to the mouse.
    void dragSelection(const juce::MouseEvent& e);
    int gridClocks() const;

    Score* score;
    ControlPanelStatus* controlPanelStatus;
    MainPanelStatus* mainPanelStatus;
    // The point of the last press, as positionToPoint mapped it.
    juce::Point<double> anchorPoint{0.0, 0.0};
    // The panel's own selection in clocks; (-1, -1) is none.
    juce::Range<int> selectedRange{-1, -1};
    bool editable;
};
