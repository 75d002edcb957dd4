#pragma once
// A track header's pan slider: painted like VolumeSlider, its band running from the centre to the
// thumb, and its text "L35", "C" or "R20" (the value times 100, rounded half to even). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class PanSlider : public juce::Slider
{
public:
    PanSlider() = default;
    using juce::Slider::Slider;

    void paint(juce::Graphics& g) override;
    juce::String getTextFromValue(double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PanSlider)
};
