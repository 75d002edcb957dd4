#pragma once
// The property page of one time-signature mark: a numerator slider (1 to 99, each change written at
// once), the fraction bar and a denominator box of the allowed note lengths (written when chosen).
// Each write is one "Change Time Signature" step.
//
// Message thread only.

#include "editor/properties/MarkPropertyContent.h"

class TimeSignaturePropertyContent : public MarkPropertyContent
{
public:
    TimeSignaturePropertyContent(IMusicalMark* marks, const juce::ValueTree& mark, int index);

    juce::Slider& getNumeratorSlider() { return numerator; }
    juce::ComboBox& getDenominatorBox() { return denominator; }
    juce::Label& getFractionBar() { return fractionBar; }

    void resized() override;

private:
    juce::Slider numerator;
    juce::ComboBox denominator;
    juce::Label fractionBar{"Fraction bar", "/"};
};
