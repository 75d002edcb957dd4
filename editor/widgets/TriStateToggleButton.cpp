/*
 * Keeps the state as a plain number that both a click and setState change, and draws box, mark and
 * label from it. Only a click notifies, and it does so after the new state is stored, so the owner
 * can read getState in its callback.
 */
#include "editor/widgets/TriStateToggleButton.h"

#include <algorithm>
#include <cmath>

void TriStateToggleButton::setState(int newState)
{
    state = newState;
    repaint();
}

void TriStateToggleButton::mouseUp(const juce::MouseEvent& event)
{
    if (event.eventComponent != this || !getLocalBounds().contains(event.getPosition()))
        return;
    state = state == 0 ? 1 : 0;
    // The callback may delete the button.
    juce::WeakReference<TriStateToggleButton> alive(this);
    if (onClick)
        onClick();
    else
        sendSynchronousChangeMessage();
    if (alive != nullptr)
        repaint();
}

void TriStateToggleButton::paint(juce::Graphics& g)
{
    const float height = static_cast<float>(getHeight());
    // For a height of 24 the font is 15, the box 16.5 wide starting at y 3.75, and the label
    // begins at lround(16.5) + 10 = 27. Above a height of 20 the font, and with it the box, stops
    // growing.
    const float fontHeight = std::min(0.75f * height, 15.0f);
    const float side = 1.1f * fontHeight;
    const juce::Rectangle<float> box(4.0f, (height - side) / 2.0f, side, side);

    g.setColour(findColour(juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle(box, 4.0f, 1.0f);
    g.setColour(findColour(juce::ToggleButton::tickColourId));
    if (state == 1)
    {
        const auto tick = getLookAndFeel().getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(box.reduced(4.0f, 5.0f), true));
    }
    else if (state == 2)
    {
        g.fillRect(box.getX() + 5.0f, box.getY() + 5.0f, side - 10.0f, side - 10.0f);
    }

    auto text = findColour(juce::ToggleButton::textColourId);
    if (!isEnabled())
        text = text.withMultipliedAlpha(0.5f);
    g.setColour(text);
    g.setFont(fontHeight);
    const int left = static_cast<int>(std::lround(side)) + 10;
    g.drawFittedText(TRANS(getName()), getLocalBounds().withTrimmedLeft(left).withTrimmedRight(2),
                     juce::Justification::centredLeft, 10);
}
