#include "editor/widgets/ScaleBar.h"

void ScaleBar::paint(juce::Graphics& g)
{
    const auto area = getLookAndFeel().getSliderLayout(*this).sliderBounds.toFloat();
    const auto style = getSliderStyle();
    const bool horizontal =
        style == LinearHorizontal || style == LinearBar || style == TwoValueHorizontal || style == ThreeValueHorizontal;
    const juce::Line<float> groove =
        horizontal ? juce::Line<float>(area.getX(), area.getCentreY(), area.getRight(), area.getCentreY())
                   : juce::Line<float>(area.getCentreX(), area.getBottom(), area.getCentreX(), area.getY());
    const float thickness = std::min(0.25f * (horizontal ? area.getHeight() : area.getWidth()), 6.0f);
    juce::Path path;
    path.startNewSubPath(groove.getStart());
    path.lineTo(groove.getEnd());
    g.setColour(findColour(backgroundColourId));
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float p = getPositionOfValue(getValue());
    g.setColour(findColour(thumbColourId));
    if (horizontal)
        g.fillRect(p - 2.0f, 1.0f, 4.0f, static_cast<float>(std::max(getHeight() - 2, 0)));
    else
        g.fillRect(1.0f, p - 2.0f, static_cast<float>(std::max(getWidth() - 2, 0)), 4.0f);
}
