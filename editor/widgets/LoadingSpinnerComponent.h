#pragma once
// A loading overlay: the window background, partly transparent, with the look-and-feel's spinning wait
// animation in the middle. It animates only while visible; its owner shows and hides it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class LoadingSpinnerComponent : public juce::Component, private juce::Timer
{
public:
    LoadingSpinnerComponent() = default;
    ~LoadingSpinnerComponent() override;

    static constexpr int tickMilliseconds = 50;

    bool isAnimating() const { return isTimerRunning(); }

    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void timerCallback() override { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoadingSpinnerComponent)
};
