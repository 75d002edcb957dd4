#pragma once
// The flat text button of the time-signature and dynamics choosers: square on all four edges, colour 18
// at rest, the accent (colour 0) under the mouse or held down, and dimmed towards the menu's background
// when disabled (the current value).
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class MusicalSymbolPopupButton : public juce::TextButton
{
public:
    MusicalSymbolPopupButton();

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MusicalSymbolPopupButton)
};
