/*
 * Asks for a number of measures and ends the input dialog with the answer as its result.
 * Confirming returns the slider's number and cancelling returns 0, which the slider's range of 1
 * to 999 can never produce.
 */
#include "editor/properties/EditMeasuresSettingsComponent.h"

#include "editor/properties/InputDialog.h"

#include <algorithm>

EditMeasuresSettingsComponent::EditMeasuresSettingsComponent(const juce::String& confirmText)
{
    slider.setSliderStyle(juce::Slider::IncDecButtons);
    slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 100, 30);
    slider.setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Vertical);
    slider.setNumDecimalPlacesToDisplay(0);
    slider.setRange(1.0, 999.0, 1.0);
    label.setText(TRANS("Number of Measures: "), juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredLeft);
    // The attached label follows the slider into its parent, so it is not added separately.
    label.attachToComponent(&slider, true);
    confirmButton.setButtonText(confirmText);
    confirmButton.onClick = [this] { exitInputDialog(*this, getNumberOfMeasures()); };
    cancelButton.setButtonText(TRANS("Cancel"));
    cancelButton.onClick = [this] { exitInputDialog(*this, 0); };
    addAndMakeVisible(slider);
    addAndMakeVisible(confirmButton);
    addAndMakeVisible(cancelButton);
    setSize(300, 120);
}

void EditMeasuresSettingsComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // The 155 pixels on the left leave room for the label. At a width of 300 the slider and the
    // Cancel button both end at 285.
    slider.setBounds(155, 15, std::max(0, w - 170), 30);
    confirmButton.setBounds(w - 190, h - 45, 80, 30);
    cancelButton.setBounds(w - 95, h - 45, 80, 30);
}
