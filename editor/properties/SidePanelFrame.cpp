/*
 * Fills the panel first, then draws the optional title with its separator at y 39, and the frame
 * last, so that it lies over the fill.
 */
#include "editor/properties/SidePanelFrame.h"

void paintSidePanelFrame(juce::Graphics& g, const juce::Component& panel, const juce::String& title, bool titled)
{
    g.fillAll(panel.findColour(15));
    if (titled)
    {
        g.setColour(panel.findColour(juce::Label::textColourId));
        g.setFont(18.0f);
        g.drawFittedText(title, 5, 5, panel.getWidth() - 10, 30, juce::Justification::centredLeft, 1);
        g.setColour(panel.findColour(21));
        g.fillRect(5, 39, panel.getWidth() - 10, 1);
    }
    g.setColour(panel.findColour(21));
    g.drawRect(panel.getLocalBounds(), 1);
}
