#pragma once
// The look of the side panels beside the piano roll (the property panel, the global parameter panel):
// the panel colour, a title in the top 40 pixels over a separator line when the panel is tall enough
// for one, and a one-pixel frame. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

// Paints `panel`'s background, its title (when `titled`) and its frame.
void paintSidePanelFrame(juce::Graphics& g, const juce::Component& panel, const juce::String& title, bool titled);
