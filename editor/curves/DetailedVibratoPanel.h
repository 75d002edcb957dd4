#pragma once
// The detailed view of the vibrato strip: the vibrato depth (type 9, 0-400 cents) in the upper row and
// the rate (type 10, 2-10 Hz) in the lower one, each the engine's curve with the user's edits over it.
// The user draws, lines, erases, shifts, joins, copies and pastes either curve; every change writes the
// matching stretch of the other curve too, as one "Change Vibrato" step.
//
// Engine values are loaded only by the 100 ms timer (one chunk per row per tick, for the visible cells
// and the selection) and by a grab of the selection; paint reads only the edited values in view. The
// editor destroys the view before the track's wrapper; should the wrapper go first, an open stroke is
// dropped uncommitted.
//
// Message thread only.

#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/BasePanel.h"
#include "editor/curves/ChangeBuffer.h"

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class DetailedVibratoPanel : public BasePanel, public juce::Timer
{
public:
    class ChangeBuffer;

    DetailedVibratoPanel(IFrameParameter* frameParameter, IGlobalParameter* globalParameter, Score* score,
                         bool editable, ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus);
    ~DetailedVibratoPanel() override;

    // Every cached engine value back to not loaded (the song's length in cells).
    void resetValueBuffers();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;

    juce::Point<double> positionToPoint(juce::Point<float> position, bool snap) override;

    void deleteSelection() override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;

    void timerCallback() override;

    // The geometry of row 0 (amplitude) and row 1 (frequency) at the panel's size.
    struct Row
    {
        int type;
        double min, max;
        int y0, a; // the value mapping's top and pixel height
        juce::Rectangle<int> area, badge;
    };
    Row row(int index) const;
    // The row whose area holds the point, -1 for none.
    int rowAt(juce::Point<float> position) const;
    double yOfValue(int rowIndex, double value) const;
    double valueAtY(int rowIndex, double y) const;
    const std::vector<double>& getEngineValues(int rowIndex) const
    {
        return engineValues[static_cast<size_t>(rowIndex)];
    }
    const juce::Label& getReadout() const { return readout; }
    bool hasStroke() const { return stroke != nullptr; }
    bool isJoinMode() const;

    static constexpr int timerMilliseconds = 100;
    static constexpr juce::uint32 strokeColour = 0xffffa500, joinStrokeColour = 0xffff0000;

private:
    // A size and a visible window that the mappings can divide by.
    bool hasMapping() const;
    bool nearCurve(juce::Point<float> position, int rowIndex);
    bool inSelection(double time, bool ctrl) const;
    juce::Range<int> activeRange(bool ctrl) const;
    void startStroke(juce::int64 pressTime, juce::Point<double> point, int type);
    void drawSegment(const juce::MouseEvent& e, int rowIndex, bool ctrl);
    void shiftRange(const juce::MouseEvent& e, int rowIndex, bool ctrl);
    void showReadout(const juce::MouseEvent& e, int rowIndex, const std::vector<double>& values, int startCell);
    bool visibleCells(int rowIndex, int& first, int& last) const;
    bool anyNotLoaded(int rowIndex, int first, int last) const;
    void updateTimer();
    void paintRow(juce::Graphics& g, int rowIndex);
    int rowOfType(std::int64_t type) const { return type == 10 ? 1 : 0; }
    int endPosition();

    juce::WeakReference<IFrameParameter> frameParameter;
    IGlobalParameter* globalParameter;
    std::array<std::vector<double>, 2> engineValues;
    bool altNow = false, ctrlNow = false, ctrlAtPress = false, hoverGrab = false;
    std::unique_ptr<ChangeBuffer> stroke;
    juce::Label readout;
    int displayMode = 1;
    std::unique_ptr<juce::Drawable> amplitudeIcon, frequencyIcon;
};

// A stroke of the detailed view. Its destruction writes the stroke's curve (joined and clamped) with
// the other curve's matching cells as one "Change Vibrato" step, and empties its values first, so the
// curve stroke buffer it derives from never commits on its own.
class DetailedVibratoPanel::ChangeBuffer : public AcousticFeaturePanel::ChangeBuffer
{
public:
    ChangeBuffer(IFrameParameter* frameParameter, IGlobalParameter* globalParameter, std::int64_t type,
                 const std::vector<double>& snapshot, const std::int64_t& pressTime, const juce::Point<double>& point,
                 bool joinAtEnds);
    ~ChangeBuffer() override;

private:
    IGlobalParameter* globalParameter;
};
