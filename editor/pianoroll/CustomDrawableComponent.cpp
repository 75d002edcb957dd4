/*
 * Shows an owned drawable as a child component over a background that is painted only while
 * enabled. Both flags, enabled and valid, end in one alpha for the drawable, and a null drawable
 * leaves just the background.
 */
#include "editor/pianoroll/CustomDrawableComponent.h"

CustomDrawableComponent::CustomDrawableComponent(std::unique_ptr<juce::Drawable> d) : drawable(std::move(d))
{
    if (drawable != nullptr)
    {
        drawable->setVisible(true);
        addAndMakeVisible(*drawable);
    }
}

void CustomDrawableComponent::setValid(bool isValid)
{
    valid = isValid;
    enablementChanged();
}

void CustomDrawableComponent::enablementChanged()
{
    if (drawable == nullptr)
        return;
    // The two factors multiply: a disabled icon that is also not valid gets 0.3 * 0.5 = 0.15.
    const float a = isEnabled() ? 1.0f : 0.3f;
    drawable->setAlpha(valid ? a : a * 0.5f);
}

void CustomDrawableComponent::paint(juce::Graphics& g)
{
    if (!isEnabled())
        return;
    g.setColour(findColour(15).withAlpha(valid ? 0.5f : 0.25f));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
}

void CustomDrawableComponent::resized()
{
    if (drawable == nullptr)
        return;
    const auto area = getLocalBounds().reduced(2);
    // The icon fills the area without keeping its proportions: a 24 by 20 component gives 20 by 16
    // at (2, 2).
    drawable->setTransformToFit(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(juce::jmax(0, area.getWidth())),
                                                       static_cast<float>(juce::jmax(0, area.getHeight())))
                                    .withPosition(area.getPosition().toFloat()),
                                juce::RectanglePlacement::stretchToFit);
}
