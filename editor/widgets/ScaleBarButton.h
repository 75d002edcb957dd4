#pragma once
// A zoom button: a magnifier with a plus (zoom in) or minus (zoom out) sign on a button face, drawn in
// the look-and-feel's label text colour on its deepest background colour; both follow every change of
// look-and-feel. The owner binds it to a zoom command. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class ScaleBarButton : public juce::DrawableButton
{
public:
    // zoomIn: true for the plus sign, false for the minus sign.
    explicit ScaleBarButton(bool zoomIn);

    bool isZoomIn() const { return zoomIn; }

    // The magnifier at its own size, centred.
    juce::Rectangle<float> getImageBounds() const override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

private:
    void updateArtwork();

    const bool zoomIn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScaleBarButton)
};
