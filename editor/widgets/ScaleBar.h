#pragma once
// The zoom slider beside the piano roll and the track list: a juce::Slider painted as a thin rounded
// groove in the slider background colour with a 4-pixel thumb across it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class ScaleBar : public juce::Slider
{
public:
    ScaleBar() = default;
    using juce::Slider::Slider;

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScaleBar)
};
