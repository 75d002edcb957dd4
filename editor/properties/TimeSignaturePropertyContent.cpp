/*
 * Shows a time signature as a numerator slider and a denominator box and commits a change of
 * either at once. Each handler writes its own property into the page's mark and then commits the
 * whole mark, so the other half goes along unchanged. The initial values are set silently and
 * before the handlers exist, so opening the page commits nothing.
 */
#include "editor/properties/TimeSignaturePropertyContent.h"

#include "editor/settings/ConstantTables.h"

#include <algorithm>

TimeSignaturePropertyContent::TimeSignaturePropertyContent(IMusicalMark* marks, const juce::ValueTree& mark_, int index)
    : MarkPropertyContent(marks, mark_, index, "Time signature")
{
    if (!hasMark())
        return;
    if (index < 0)
    {
        mark.setProperty("Beats", 4, nullptr);
        mark.setProperty("BeatType", 4, nullptr);
    }
    numerator.setSliderStyle(juce::Slider::IncDecButtons);
    numerator.setTextBoxStyle(juce::Slider::TextBoxAbove, false, 80, 20);
    numerator.setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Horizontal);
    numerator.setRange(1.0, 99.0, 1.0);
    numerator.setValue(static_cast<int>(mark["Beats"]), juce::dontSendNotification);

    denominator.setEditableText(false);
    denominator.setJustificationType(juce::Justification::centred);
    const auto& denominators = NoteLengthDenominators();
    // Item ids start at 1 because a ComboBox uses 0 for no selection.
    for (int i = 0; i < denominators.size(); ++i)
        denominator.addItem(denominators[i], i + 1);
    // The table holds texts, so the number is looked up as text: 8 is found as "8". An unlisted
    // value shows the first entry and leaves the mark as it is.
    const int found = denominators.indexOf(mark["BeatType"].toString());
    denominator.setSelectedId(found >= 0 ? found + 1 : 1, juce::dontSendNotification);

    fractionBar.setJustificationType(juce::Justification::centredTop);

    for (juce::Component* c : std::initializer_list<juce::Component*>{&numerator, &fractionBar, &denominator})
        addAndMakeVisible(c);
    // This runs on each change of value, not at the end of a gesture, so a drag across several
    // numbers commits several times.
    numerator.onValueChange = [this]
    {
        mark.setProperty("Beats", static_cast<int>(numerator.getValue()), nullptr);
        commit(false, "Failed to change beat mark.");
    };
    denominator.onChange = [this]
    {
        mark.setProperty("BeatType", denominator.getText().getIntValue(), nullptr);
        commit(false, "Failed to change beat mark.");
    };
    finishConstruction();
}

void TimeSignaturePropertyContent::resized()
{
    int w, h, l;
    layOutTitle(w, h, l);
    const int g = std::max(0, w - 10);
    const int q = g / 5;
    const int s = std::min(g, 2 * q);
    // The denominator takes what integer division leaves over: g = 203 gives q = 40, then widths
    // of 80, 40 and 83.
    const int b = std::min(g - s, q);
    const int height = std::max(0, std::min(h - l, 50));
    numerator.setBounds(10, l + 5, s, height);
    fractionBar.setBounds(10 + s, l + 5, b, height);
    denominator.setBounds(10 + s + b, l + 5, g - s - b, 20);
}
