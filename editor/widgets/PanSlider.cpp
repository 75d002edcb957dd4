#include "editor/widgets/PanSlider.h"

#include "editor/widgets/VolumeSlider.h"

#include <cmath>

void PanSlider::paint(juce::Graphics& g)
{
    VolumeSlider::paintTrackSlider(g, *this, true);
}

juce::String PanSlider::getTextFromValue(double value)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const auto n = static_cast<long long>(std::nearbyint(value * 100.0));
    if (n < 0)
        return "L" + juce::String(-n);
    if (n == 0)
        return "C";
    return "R" + juce::String(n);
}
