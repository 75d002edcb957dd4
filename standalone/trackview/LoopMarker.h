#pragma once
// One of the two handles of the loop range on the time ruler: a grey triangle pointing down at the
// loop start or end, with the left-right resize cursor. The ruler listens to its mouse. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class LoopMarker : public juce::Component
{
public:
    // startKind: true for the loop-start handle (apex on the left), false for the end (apex on the right).
    explicit LoopMarker(bool startKind);

    bool isStartKind() const { return startKind; }
    void paint(juce::Graphics& g) override;

private:
    const bool startKind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoopMarker)
};
