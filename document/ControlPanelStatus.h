#pragma once
// The editor state of one song track's editor that its panels share by pointer: the edit tool, the
// quantization (the grid) and which parameter panels are displayed, with listeners for the grid and
// for the displayed panels. Parameter panel types: 1 timing, 6 alpha, 7 volume, 8 pitch,
// 9 vibrato amplitude, 12 huskiness; -1 is no panel.
//
// Message thread only: every member, the listeners' calls included.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

class ControlPanelStatus
{
public:
    // One row of the quantization table; `clocks` is the grid step.
    struct Quantization
    {
        int id = 0;
        int denominator = 0;
        int clocks = 0;
        bool triplet = false;
        bool operator==(const Quantization&) const = default;
    };

    class QuantizationListener
    {
    public:
        virtual ~QuantizationListener() = default;
        virtual void quantizationChanged(ControlPanelStatus& status) = 0;
    };

    class DisplayPanelListener
    {
    public:
        virtual ~DisplayPanelListener() = default;
        virtual void displayPanelsChanged(ControlPanelStatus& status) = 0;
    };

    // Starts at 1/16 (id 8), no main panel, nothing displayed, the Draw tool, both record flags on.
    ControlPanelStatus();

    const Quantization& GetQuantization() const { return quantization_; }
    // Rows 0-9 (ids 1-10); another row, or the current id, changes nothing and calls nobody.
    void SetQuantizationByIndex(int row);
    // One row coarser or finer, wrapping between 1/1 and 1/32; nothing when the current entry is no
    // row of the table.
    void SelectCoarserQuantization();
    void SelectFinerQuantization();

    // While no main panel is set, true only for -1.
    bool IsPanelDisplayed(int type) const;
    int GetMainDisplayPanel() const { return mainDisplayPanel_; }
    void ShowPanel(int type, bool notify);
    void ShowPanelAndNotify(int type) { ShowPanel(type, true); }
    void HidePanel(int type);
    // Sets the flags of the listed types, then calls the listeners once.
    void ShowPanels(const std::vector<int>& types);
    // Clears every flag without calling anyone.
    void HideAllPanels();
    // Makes the type the main panel; when it was not displayed, the other panels are hidden first
    // (vibrato amplitude keeps the pitch panel).
    void SetMainDisplayPanel(int type);

    // `alternate` is true while the alternate modifier is held: Selection, Bulk Selection and Split
    // and Join act as Draw, Draw and Line as Eraser, Eraser as Selection.
    bool IsSelectionTool(bool alternate) const;
    bool IsBulkSelectionTool(bool alternate) const;
    bool IsDrawTool(bool alternate) const;
    bool IsLineTool(bool alternate) const;
    bool IsEraserTool(bool alternate) const;
    bool IsSplitTool(bool alternate) const;

    void addQuantizationListener(QuantizationListener* listener) { quantizationListeners_.add(listener); }
    void removeQuantizationListener(QuantizationListener* listener) { quantizationListeners_.remove(listener); }
    void addDisplayPanelListener(DisplayPanelListener* listener) { displayPanelListeners_.add(listener); }
    void removeDisplayPanelListener(DisplayPanelListener* listener) { displayPanelListeners_.remove(listener); }

private:
    // Index of the type's flag, -1 for a type without one.
    static int FlagIndex(int type);
    void SetCurrent(const Quantization& entry);
    void NotifyDisplayPanels();

    Quantization quantization_;
    int mainDisplayPanel_ = -1;
    std::array<bool, 6> displayed_{}; // types 1, 7, 8, 9, 6, 12
    juce::ListenerList<QuantizationListener> quantizationListeners_;
    juce::ListenerList<DisplayPanelListener> displayPanelListeners_;

public:
    // Read and written directly, without notification. 0 Selection, 1 Bulk Selection, 2 Draw,
    // 3 Line, 4 Eraser, 5 Split and Join.
    std::int64_t editTool = 2;
    // MIDI recording takes notes, and tempo.
    bool recordNotes = true;
    bool recordTempo = true;
};
