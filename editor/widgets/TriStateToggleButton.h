#pragma once
// A tick box with a third, mixed state, for a property several selected items share: 0 off, 1 on,
// 2 mixed (the items differ). A click turns 0 into 1 and both 1 and 2 into 0, then tells the owner
// through onClick, or, when none is set, its change listeners. Its label is its component name,
// translated. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TriStateToggleButton : public juce::Component, public juce::ChangeBroadcaster, public juce::SettableTooltipClient
{
public:
    TriStateToggleButton() = default;

    int getState() const { return state; }
    // Repaints; tells no one.
    void setState(int newState);

    std::function<void()> onClick;

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    int state = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(TriStateToggleButton)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TriStateToggleButton)
};
