#pragma once
// The one-click key chooser, a custom item of a juce::PopupMenu: a circle of fifths, twelve segments per
// ring clockwise from C at the top, major keys on the outer ring and minor keys on the inner one. The
// current key is shaded and the segment under the mouse lit. A release on another key writes it into
// the mark through IMusicalMark::ChangeMark (one undo step, solfege lyrics following the key as
// "adjust_background_and_lyrics" says), calls the callback and closes the menu; a release on the current
// key or outside the rings does nothing. The menu owns the chooser; the mark is read only at
// construction.
//
// Message thread only.

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class KeySignaturePopupComponent : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int segmentCount = 12;

    // Ring sizes from the component's size: R = min(width, height) / 2, rings T = R / 3 - 2 thick at
    // radii 5R/6 (major) and R/2 (minor).
    struct Geometry
    {
        juce::Point<float> centre;
        float radius;
        float thickness;
        float outerRadius;
        float innerRadius;
    };

    // `marks` (not owned) must outlive the menu; `mark` is a "Key" event, `index` its index.
    KeySignaturePopupComponent(IMusicalMark* marks, const juce::ValueTree& mark, int index,
                               std::function<void()> callback);

    Geometry getGeometry() const;
    // The outline of segment j (0-11) of the outer (mode 0) or inner (mode 1) ring.
    juce::Path getSegmentPath(int segment, int mode) const;
    // The segment's key name.
    static juce::String getSegmentText(int segment, int mode);
    // "Fifths" of segment j: j for j < 7, j - 12 otherwise.
    static int fifthsOfSegment(int segment) { return segment < 7 ? segment : segment - 12; }
    int getCurrentSegment() const { return currentSegment; }
    int getCurrentMode() const { return currentMode; }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    // 240 x 240.
    void getIdealSize(int& idealWidth, int& idealHeight) override;

private:
    void hover(const juce::MouseEvent& event);
    void commit(int segment, int mode, bool adjust);

    std::function<void()> callback;
    IMusicalMark* marks;
    juce::ValueTree mark;
    int index;
    int currentMode;
    int currentSegment;
    std::optional<juce::Point<int>> hoverPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KeySignaturePopupComponent)
};
