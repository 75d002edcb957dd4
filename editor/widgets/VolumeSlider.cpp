/*
 * Paints a slider as three plain bars; paint only forwards to a static routine that takes any
 * juce::Slider, so a pan slider can share it.
 */
#include "editor/widgets/VolumeSlider.h"

#include <cmath>

void VolumeSlider::paint(juce::Graphics& g)
{
    paintTrackSlider(g, *this, false);
}

void VolumeSlider::paintTrackSlider(juce::Graphics& g, juce::Slider& slider, bool fromCentre)
{
    const auto area = slider.getLookAndFeel().getSliderLayout(slider).sliderBounds.toFloat();
    const float x = area.getX(), w = area.getWidth();
    const float d = std::max(area.getHeight() - 4.0f, 0.0f);
    const float t = area.getY() + 2.0f;
    // An area 34 high gives d = 30 and m = 10, so the groove covers y 12 to 22 of the area and the
    // thumb y 2 to 32.
    const float m = d / 3.0f;
    g.setColour(slider.getLookAndFeel().findColour(18));
    g.fillRect(x, t + m, w, m);
    if (d < 0.0f)
        return;

    const auto style = slider.getSliderStyle();
    const bool linear =
        style == LinearHorizontal || style == LinearVertical || style == LinearBar || style == LinearBarVertical;
    const float p = linear ? slider.getPositionOfValue(slider.getValue()) : 0.0f;
    g.setColour(slider.findColour(juce::Slider::trackColourId));
    if (fromCentre)
    {
        const float c = x + w / 2.0f;
        // The band joins centre and thumb, whichever is further left.
        g.fillRect(std::min(p, c), t + m, std::abs(p - c), m);
    }
    else
    {
        g.fillRect(x, t + m, p - x, m);
    }
    g.setColour(slider.getLookAndFeel().findColour(0));
    g.fillRect(p - 2.5f, t, 5.0f, d);
}
