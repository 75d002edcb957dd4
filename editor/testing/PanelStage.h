#pragma once
// What a panel's GUI test sets up around its window: a backdrop in the panel colour, and a wait until
// JUCE's splash has left a new window, which may otherwise take a press or the keyboard focus (the look
// itself is ScopedTheme's). Message thread.

#include "editor/testing/ScopedTheme.h"
#include "editor/testing/WindowDriver.h"

namespace editor_testing
{

// A window content that fills itself with the panel background (colour 15) under the panels a test
// puts on it, as the editor's own background lies under its strips.
class Backdrop : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }
};

// Pumps until the splash has gone from the window and what its going posted has arrived.
void waitForSplash(juce::Component& window);
void waitForSplash(WindowDriver& driver);

} // namespace editor_testing
