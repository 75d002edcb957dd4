/*
 * Lets the user pick a tuning frequency on a slider and ends the dialog through one of two
 * buttons. Nothing is stored here: both buttons leave the slider as it stands, so the exit code
 * alone tells the caller whether the frequency counts.
 */
#include "editor/properties/TuningPitchContent.h"

#include "editor/properties/InputDialog.h"

#include <algorithm>

void TuningPitchContent::TuningPitchSlider::paint(juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const auto track = lf.getSliderLayout(*this).sliderBounds.toFloat();
    const float r = static_cast<float>(lf.getSliderThumbRadius(*this));
    g.setColour(findColour(21));
    // The centre of the track means 440 only while the range is symmetric around it and has no
    // skew. Drawing before the base class keeps the thumb on top.
    g.fillRect(juce::Rectangle<float>(2.0f, 2.0f * r).withCentre(track.getCentre()));
    juce::Slider::paint(g);
}

TuningPitchContent::TuningPitchContent(double initialHz)
{
    label.setText(TRANS("Tuning Pitch") + " (" + juce::String(430.0, 1) + "Hz - " + juce::String(450.0, 1) + "Hz)",
                  juce::dontSendNotification);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::TextBoxAbove, false, 80, 20);
    slider.setRange(430.0, 450.0, 0.1);
    slider.setNumDecimalPlacesToDisplay(1);
    slider.setTextValueSuffix("Hz");
    slider.setDoubleClickReturnValue(true, 440.0);
    // Set after the range, so an initial 455 becomes 450.
    slider.setValue(initialHz, juce::dontSendNotification);
    changeButton.setButtonText(TRANS("Change"));
    changeButton.onClick = [this] { exitInputDialog(*this, 1); };
    cancelButton.setButtonText(TRANS("Cancel"));
    cancelButton.onClick = [this] { exitInputDialog(*this, 0); };
    addAndMakeVisible(label);
    addAndMakeVisible(slider);
    addAndMakeVisible(changeButton);
    addAndMakeVisible(cancelButton);
    setSize(270, 130);
}

void TuningPitchContent::resized()
{
    const int w = std::max(0, getWidth() - 10);
    const int h = std::max(0, getHeight() - 10);
    label.setBounds(5, 5, w, std::min(20, h));
    // The 25 leaves room for the label and the 35 for the buttons. At 270 x 130 the slider spans
    // 30 to 80 and the buttons start at y = 95, at x = 50 and 140.
    slider.setBounds(10, 30, std::max(0, w - 10), std::clamp(h - 25 - 35, 0, 50));
    const int x = (w - 170) / 2 + 5;
    const int y = std::max(0, getHeight() - 35);
    changeButton.setBounds(x, y, 80, 30);
    cancelButton.setBounds(x + 90, y, 80, 30);
}
