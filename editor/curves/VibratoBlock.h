#pragma once
// The box around one vibrato region of the simplified vibrato view: the region's cells across, the
// range of the sung pitch over them in height. The view places, selects and removes blocks; a block
// reshapes itself under the mouse and writes the result when the button is released: a side edge
// stretches or squeezes the vibrato in time, the top or bottom edge scales its depth, a sideways drag
// inside scales its rate (with a sine preview). The block never rebuilds anything itself: the view
// reloads from the editor's change message after the write, so the block outlives its own handler.
// A block that outlives the track's wrapper writes nothing.
//
// Message thread only.

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ControlPanelStatus;

class VibratoBlock : public juce::Component
{
public:
    // Edge zones under the mouse; corners count as left or right.
    enum Zone
    {
        inside = 0,
        leftEdge = 1,
        topEdge = 2,
        rightEdge = 4,
        bottomEdge = 8
    };
    static constexpr int border = 5;

    // `values`: the sung pitch (log Hz) over the region's cells from `startCell`.
    VibratoBlock(IFrameParameter* wrapper, ControlPanelStatus* controlPanelStatus, int startCell,
                 const std::vector<double>& values);
    ~VibratoBlock() override;

    int getStartCell() const { return startCell; }
    int getLengthCells() const { return lengthCells; }
    double getMaxValue() const { return maxValue; }
    double getMinValue() const { return minValue; }
    bool isSelected() const { return selected; }
    // Repaints when it changes.
    void setSelected(bool shouldBeSelected);
    // A block of a track that cannot be edited takes no reshape.
    void setEditable(bool shouldBeEditable) { editable = shouldBeEditable; }
    float getFrequencyFactor() const { return frequencyFactor; }

    // The zone of (x, y) in a block of w x h pixels.
    static int zoneAt(juce::Point<int> position, int w, int h);
    // The bounds a drag of (dx, dy) from `saved` gives in `zone`.
    static juce::Rectangle<int> draggedBounds(juce::Rectangle<int> saved, int zone, int dx, int dy);
    // The rate factor of a sideways drag of `a` pixels: right by 50 doubles, left by 50 halves.
    static float frequencyFactorFor(int a);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    bool isEraseRole(const juce::MouseEvent&) const;
    void updateZone(const juce::MouseEvent&);
    void commit();
    void restoreBounds();
    // Scales the block's cells of `type` by `factor` within [min, max] as one step.
    void scaleCurve(int type, double min, double max, double factor);
    void stretch(double t, bool fromLeft);

    juce::WeakReference<IFrameParameter> wrapper;
    ControlPanelStatus* controlPanelStatus;
    int startCell;
    int lengthCells;
    double maxValue;
    double minValue;
    float frequencyFactor = 1.0f;
    bool selected = false;
    bool editable = true;
    bool reshaping = false; // the press may reshape (not erasing, editable)
    juce::Rectangle<int> savedBounds;
    int zone = inside;
    int pressZone = inside;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VibratoBlock)
};
