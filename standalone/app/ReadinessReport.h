#pragma once
// For a test that runs the program as a process: writes a file once the main window takes input (it
// is showing, the program's splash has gone and JUCE's own overlay, which eats input for its first
// seconds, too), so the test waits on that instead of on a guess of the time. Made only when the test
// names the file (VOXTREL_TEST_READY). Message thread, every method.

#include <juce_gui_basics/juce_gui_basics.h>

class ReadinessReport : private juce::Timer
{
public:
    // `window` outlives the report; `file` is written once, whole (a temporary renamed into place).
    ReadinessReport(juce::Component& window, const juce::File& file);
    ~ReadinessReport() override;
    ReadinessReport(const ReadinessReport&) = delete;
    ReadinessReport& operator=(const ReadinessReport&) = delete;

    // True once the main window takes input.
    static bool takesInput(juce::Component& window);

private:
    void timerCallback() override;

    juce::Component& window;
    const juce::File file;
};
