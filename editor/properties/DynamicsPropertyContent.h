#pragma once
// The property page of one dynamics mark: a slider over the eleven marks "pppp" to "ffff" with the
// mark's name above it. The end of a gesture (a drag, a wheel step, a double-click or Alt-click that
// returns it to "N") writes "Value" as one "Change Dynamic" step.
//
// Message thread only.

#include "editor/properties/MarkPropertyContent.h"

class DynamicsPropertyContent : public MarkPropertyContent
{
public:
    // One tick per mark on a thick line, and the thumb; the name shows in the text box above.
    class DynamicsSlider : public juce::Slider
    {
    public:
        void paint(juce::Graphics& g) override;
    };

    DynamicsPropertyContent(IMusicalMark* marks, const juce::ValueTree& mark, int index);

    DynamicsSlider& getSlider() { return slider; }

    void resized() override;

private:
    DynamicsSlider slider;
};
