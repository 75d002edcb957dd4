#pragma once
// The content of the "Insert Measures" dialog: a number of measures from 1 to 999 and a confirm
// button with the caller's text; the dialog's exit code is the number (0 for "Cancel"). 300 x 120.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class EditMeasuresSettingsComponent : public juce::Component
{
public:
    explicit EditMeasuresSettingsComponent(const juce::String& confirmText);

    int getNumberOfMeasures() const { return static_cast<int>(slider.getValue()); }
    juce::Slider& getSlider() { return slider; }
    juce::TextButton& getConfirmButton() { return confirmButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    juce::Label label{"MeasureLabel"};
    juce::Slider slider;
    juce::TextButton confirmButton, cancelButton;
};
