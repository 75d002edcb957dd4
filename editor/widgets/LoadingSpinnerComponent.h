#pragma once
// A loading overlay: the window background, partly transparent, with the look-and-feel's spinning wait
// animation in the middle. It animates only while visible, a repaint every tick of its WidgetClock (the
// system's unless a test gives its own); its owner shows and hides it. Message thread.

#include "editor/widgets/WidgetClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LoadingSpinnerComponent : public juce::Component
{
public:
    // `clock` outlives the spinner.
    explicit LoadingSpinnerComponent(WidgetClock& clock = WidgetClock::system());
    ~LoadingSpinnerComponent() override;

    static constexpr int tickMilliseconds = 50;

    bool isAnimating() const { return animating; }

    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void tick();

    WidgetClock& clock;
    std::unique_ptr<WidgetClock::Alarm> ticks;
    bool animating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoadingSpinnerComponent)
};
