/*
 * Replaces the whole painting of a text button with one flat fill under the look-and-feel's button
 * text, so no look-and-feel button background is drawn.
 */
#include "editor/properties/MusicalSymbolPopupButton.h"

MusicalSymbolPopupButton::MusicalSymbolPopupButton() : juce::TextButton(juce::String())
{
    setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop |
                      juce::Button::ConnectedOnBottom);
}

void MusicalSymbolPopupButton::paint(juce::Graphics& g)
{
    juce::Colour fill;
    if (!isEnabled())
        fill = findColour(18).overlaidWith(
            findColour(juce::PopupMenu::backgroundColourId).withAlpha(static_cast<juce::uint8>(153)));
    else
        fill = isOver() || isDown() ? findColour(0) : findColour(18);
    g.setColour(fill);
    // Leaves a one-pixel rim unpainted: a 60 by 20 button fills 58 by 18.
    g.fillRect(1, 1, juce::jmax(0, getWidth() - 2), juce::jmax(0, getHeight() - 2));
    getLookAndFeel().drawButtonText(g, *this, false, false);
}
