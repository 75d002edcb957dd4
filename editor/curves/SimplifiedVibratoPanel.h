#pragma once
// The simplified view of the vibrato strip: the sung pitch with vibrato (type
// 11) wherever vibrato is on, and a VibratoBlock around every vibrato region
// that starts and ends inside the view. Blocks are selected by click, Shift,
// Ctrl, a rubber band or the collective range, removed by the eraser, Delete
// and cut, and reshape themselves (VibratoBlock.h). A line drawn near the pitch
// creates vibrato whose depth is the line's distance from the pitch, at 3 Hz,
// as one "Change Vibrato" step at the release.
//
// Engine values are loaded only by the 100 ms timer, one chunk per curve per
// tick for the visible cells; blocks are built once loading has finished and
// kept while unchanged. The view learns of its own writes only through reset(),
// which the container calls from the editor's asynchronous change message, so
// no block is deleted under its own mouse handler. The editor destroys the view
// before the track's wrapper; should the wrapper go first, an open stroke is
// dropped uncommitted.
//
// Message thread only.

#include "editor/curves/BasePanel.h"
#include "editor/curves/VibratoBlock.h"

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class SimplifiedVibratoPanel : public BasePanel,
                               public juce::Timer,
                               public MainPanelStatus::CollectiveSelectedRangeListener
{
public:
    class ChangeBuffer;

    // `minLog` and `maxLog` bound the pitch axis (natural-log Hz).
    SimplifiedVibratoPanel(IFrameParameter* frameParameter, Score* score, bool editable,
                           ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus, double minLog,
                           double maxLog);
    ~SimplifiedVibratoPanel() override;

    // Drops every block and every loaded value.
    void reset();
    // Builds the blocks of the visible regions (once loading has finished) and
    // places all blocks.
    void updateBlocks();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void resized() override;

    void setEditable(bool shouldBeEditable) override;
    void clearSelection() override;
    juce::Point<double> positionToPoint(juce::Point<float> position, bool snap) override;
    double getVerticalScale() override;

    void deleteSelection() override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;

    void timerCallback() override;
    void collectiveSelectedRangeChanged(MainPanelStatus& status) override;

    const std::vector<std::unique_ptr<VibratoBlock>>& getBlocks() const { return blocks; }
    bool hasStroke() const { return stroke != nullptr; }
    // Whether every visible cell of the sung pitch is loaded and the loading timer has stopped.
    bool isLoaded() const;
    // The y of a log-Hz value and the value at a y.
    double yOfValue(double value);
    double valueAtY(double y);

    static constexpr int timerMilliseconds = 100;

private:
    // The vertical and horizontal mappings exist (a size, a visible window, a
    // pitch span).
    bool hasMapping() const;
    double bottomValue() const;
    // Cells [first, last) in view, bounded by the pitch cache.
    bool visibleCells(int& first, int& last) const;
    bool visiblePitchNotLoaded(int first, int last) const;
    bool vibratoOn(int cell, double editedAmplitude, double editedFrequency) const;
    bool loadedAt(int cell) const;
    void buildBlocks();
    void placeBlock(VibratoBlock& block);
    VibratoBlock* blockOf(juce::Component* component) const;
    void deselectAll();
    // Selects every block whose clocks overlap [rangeStart, rangeEnd).
    void selectOverlapping(int rangeStart, int rangeEnd);
    void selectByClick(VibratoBlock& block, const juce::MouseEvent& e);
    void selectByBand(const juce::MouseEvent& e, bool ctrl);
    void eraserSweep(const juce::MouseEvent& e);
    void drawSegment(const juce::MouseEvent& e, bool ctrl);
    void deleteBlock(VibratoBlock& block);
    // The cells of the selected blocks, [a, b); false when none is selected or a
    // cache is too short.
    bool selectedCells(int& a, int& b) const;
    // The cells a deletion writes inside a block: off where the engine sings
    // vibrato, else unedited.
    void writeDeletion(const VibratoBlock& block, int from, std::vector<double>& amplitude,
                       std::vector<double>& frequency) const;
    bool ctrlState() const;
    int endPosition();

    juce::WeakReference<IFrameParameter> frameParameter;
    std::vector<std::unique_ptr<VibratoBlock>> blocks;
    bool ctrlAtPress = false, ctrlNow = false;
    std::optional<juce::Point<double>> pressPoint;
    // Where the mouse was at the last press or drag (panel coordinates): the band's far corner.
    juce::Point<float> mousePosition;
    // The blocks the running eraser gesture has deleted, so that a sweep writes
    // each once.
    std::set<const VibratoBlock*> erasedInGesture;
    std::unique_ptr<ChangeBuffer> stroke;
    std::vector<double> engineAmplitude, engineFrequency, enginePitch;
    double minLog, maxLog;
};

// The pending line of the view, in log Hz; its destruction writes the vibrato
// it draws.
class SimplifiedVibratoPanel::ChangeBuffer
{
public:
    ChangeBuffer(IFrameParameter* frameParameter, juce::Point<double> point);
    ~ChangeBuffer();
    ChangeBuffer(const ChangeBuffer&) = delete;
    ChangeBuffer& operator=(const ChangeBuffer&) = delete;

    // Merges a segment into the run (as the curve stroke buffer does); a negative
    // start is ignored.
    void addSegment(int startCell, std::vector<double> values, juce::Point<double> point);

    int getStartCell() const { return startCell; }
    const std::vector<double>& getValues() const { return values; }
    juce::Point<double> getLastPoint() const { return lastPoint; }
    bool getHasContent() const { return hasContent; }

private:
    juce::WeakReference<IFrameParameter> frameParameter;
    int startCell = 0;
    std::vector<double> values;
    bool hasContent = false;
    juce::Point<double> lastPoint;
    bool leftToRight = true;
};
