#pragma once
// What a curve-panel GUI test sets up around its window: the program's look-and-feel (dark or light)
// as the default for the test's lifetime, a backdrop in the panel colour, and a wait until JUCE's splash
// has left a new window, which may otherwise take a press. Message thread.

#include "editor/shell/widgets/LookAndFeel_HV.h"
#include "editor/testing/WindowDriver.h"

namespace editor_testing
{

class ScopedProgramLook
{
public:
    explicit ScopedProgramLook(bool dark);
    ~ScopedProgramLook();
    ScopedProgramLook(const ScopedProgramLook&) = delete;
    ScopedProgramLook& operator=(const ScopedProgramLook&) = delete;

    LookAndFeel_HV& get() { return lookAndFeel; }

private:
    LookAndFeel_HV lookAndFeel;
};

// A window content that fills itself with the panel background (colour 15) under the panels a test
// puts on it, as the editor's own background lies under its strips.
class Backdrop : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }
};

// Pumps until the splash has gone from the driver's window, then a little more.
void waitForSplash(WindowDriver& driver);

} // namespace editor_testing
