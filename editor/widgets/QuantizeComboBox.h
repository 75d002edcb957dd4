#pragma once
// The grid chooser of a song track's control strip: it looks like a combo box, shows the current
// quantization of the track's ControlPanelStatus (read at every paint) and offers the ten grids in a
// pop-up menu whose items set it. The box has no state of its own; the strip repaints it when the grid
// changes.
//
// Message thread. The ControlPanelStatus must outlive the box.

#include "document/ControlPanelStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class QuantizeComboBox : public juce::Component
{
public:
    using Quantization = ControlPanelStatus::Quantization;

    explicit QuantizeComboBox(ControlPanelStatus* status);

    // The ten grids, as ControlPanelStatus holds them, coarsest first.
    static const std::array<Quantization, 10>& quantizations();
    // "1/4(Triplet)" in the menu, "1/4 T " in the box; "1/4" in both without the triplet flag.
    static juce::String menuText(const Quantization& entry);
    static juce::String boxText(const Quantization& entry);

    // The grid menu, ticked at the current grid; each item selects its grid.
    juce::PopupMenu createMenu();
    // Where and how it shows: below the box, at least as wide, one column, the current grid in view.
    juce::PopupMenu::Options createMenuOptions();

    void mouseMove(const juce::MouseEvent&) override { repaint(); }
    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    ControlPanelStatus* status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuantizeComboBox)
};
