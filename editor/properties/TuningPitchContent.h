#pragma once
// The content of the "Tuning Pitch" dialog: the frequency of A4 from 430 to 450 Hz in steps of 0.1,
// with a mark at 440 Hz, where a double-click or Alt-click returns it. The dialog's exit code is 1
// for "Change" and 0 for "Cancel"; the caller then reads the frequency. 270 x 130.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class TuningPitchContent : public juce::Component
{
public:
    // A mark of colour 21 across the middle of the track (440 Hz).
    class TuningPitchSlider : public juce::Slider
    {
    public:
        void paint(juce::Graphics& g) override;
    };

    explicit TuningPitchContent(double initialHz);

    double getFrequency() const { return slider.getValue(); }
    juce::Label& getLabel() { return label; }
    TuningPitchSlider& getSlider() { return slider; }
    juce::TextButton& getChangeButton() { return changeButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

    void resized() override;

private:
    juce::Label label{"Label"};
    TuningPitchSlider slider;
    juce::TextButton changeButton, cancelButton;
};
