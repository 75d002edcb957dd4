#pragma once
// The strip that shows and edits one per-frame parameter of a song track (volume, pitch, alpha or
// huskiness): the curve the engine sings with, fetched lazily in 2.5-second chunks by a 100 ms timer,
// the user's edits over it, and the strokes that draw, line, erase, shift, join, cut, copy, paste and
// delete them. Each stroke is an open ChangeBuffer (ChangeBuffer.h) that commits one undo step at the
// release, the next press, an Alt change or the panel's destruction. The editor destroys the panels
// before the track's wrapper; should a wrapper go first, the open stroke is dropped uncommitted.
// After a commit the wrapper's change message makes the editor call reload(), never the commit itself.
//
// Message thread only.

#include "editor/curves/AcousticFeatureInfo.h"
#include "editor/curves/BasePanel.h"

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AcousticFeaturePanel : public BasePanel, public juce::Timer
{
public:
    class ChangeBuffer;

    // `offsetSource` (may be empty) gives the display offset, the tuning pitch for the pitch panels.
    AcousticFeaturePanel(IFrameParameter* frameParameter, Score* score, bool editable,
                         ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus,
                         AcousticFeatureInfo info, std::function<double()> offsetSource);
    ~AcousticFeaturePanel() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;

    juce::Point<double> positionToPoint(juce::Point<float> position, bool snap) override;
    double getVerticalScale() override;

    void deleteSelection() override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;

    void timerCallback() override;

    // Drops the engine cache (every cell not loaded) and re-reads the display offset.
    void reload();

    const AcousticFeatureInfo& getInfo() const { return info; }
    // The value at a y position and the y of a value, through the vertical window.
    double valueAtY(double y);
    double yOfValue(double value);
    // The cell under x, unclamped and unsnapped; -1 without a time axis.
    int cellAt(float x) const;
    struct Hit
    {
        bool hit = false;
        double engineValue = 0.0, editedValue = 0.0;
    };
    // Whether the point lies within 20 px of the shown curve, with the two values of its cell.
    Hit hitTestCurve(juce::Point<float> point);
    // The shown text of a cell's engine and edited values, by the display mode.
    juce::String formatValue(double engineValue, double editedValue) const;
    // Whether an Alt stroke of the draw role joins the existing curve.
    bool isJoinMode() const;

    const std::vector<double>& getValueCache() const { return valueCache; }
    const ChangeBuffer* getChangeBuffer() const { return changeBuffer.get(); }
    const juce::Label& getReadoutLabel() const { return readoutLabel; }
    juce::Colour getCurveColour() const { return curveColour; }
    int getDisplayMode() const { return displayMode; }
    double getDisplayOffset() const { return displayOffset; }

    // The read-out label: 100 x 15 px, font height 13, white on transparent.
    static constexpr int readoutWidth = 100, readoutHeight = 15;
    static constexpr int timerMilliseconds = 100;
    static constexpr juce::uint32 strokeColour = 0xffffa500, joinStrokeColour = 0xffff0000;

protected:
    // Starts or stops the loading timer for the visible cells (and, while enabled, the selected ones).
    void updateTimer();
    // Adds the runs of real values from valueOf(i) over the visible cells to a path.
    void addRuns(juce::Path& path, int first, int last, const std::function<double(int cell)>& valueOf);
    // Cells [first, last) that the panel paints: first = viewStart / 10, last bounded by the cache.
    bool visibleCells(int& first, int& last) const;

    AcousticFeatureInfo info;
    IFrameParameter* frameParameter;
    std::vector<double> valueCache;
    std::unique_ptr<ChangeBuffer> changeBuffer;
    juce::Label readoutLabel;
    juce::Colour curveColour;
    int displayMode = 1;
    std::function<double()> offsetSource;
    double displayOffset = 0.0;
    bool altDown = false, ctrlDown = false;
    bool ctrlAtPress = false;
    bool overCurveInSelection = false;

private:
    void beginStroke(juce::int64 pressTime, juce::Point<double> point);
    void commitStroke();
    void drawStep(const juce::MouseEvent& e);
    void dragSelectedRange(const juce::MouseEvent& e);
    void showReadout(const juce::MouseEvent& e, const std::vector<double>& values, int startCell);
    // The collective range for bulk selection, else the panel's own.
    juce::Range<int> activeRange(bool ctrl) const;
    bool inSelection(double time) const;
    // Fills not-loaded cells of [first, end) from the engine, one chunk per round, until a round brings
    // nothing; end is bounded by the cache.
    void loadEngineCells(int first, int end);
    int endPosition();
    double bottomValue() const;
    double topValue() const;
};

// The display-only variant that draws the engine's pitch with vibrato (type 11): no edits, no fill, no
// selection.
class LogF0WithVibratoPanel : public AcousticFeaturePanel
{
public:
    using AcousticFeaturePanel::AcousticFeaturePanel;
    void paint(juce::Graphics& g) override;
};
