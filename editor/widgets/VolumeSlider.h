#pragma once
// A track header's volume slider: a juce::Slider that paints a thin groove over the middle third of
// its area, the band from the left end to the thumb in the slider track colour, and a 5-pixel thumb.
// Its text is the slider's standard one. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class VolumeSlider : public juce::Slider
{
public:
    VolumeSlider() = default;
    using juce::Slider::Slider;

    void paint(juce::Graphics& g) override;

    // The groove, the value band and the thumb of a volume (fromCentre false) or pan (true) slider.
    static void paintTrackSlider(juce::Graphics& g, juce::Slider& slider, bool fromCentre);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VolumeSlider)
};
