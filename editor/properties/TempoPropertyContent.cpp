/*
 * Loads a mark's tempo into one slider and sends it back through commitTempo() when a gesture
 * ends. The notice about the recommended range follows an accepted commit, so it never blocks a
 * tempo. Painting and layout follow one vertical plan, with the range text between the title and
 * the slider.
 */
#include "editor/properties/TempoPropertyContent.h"

#include "editor/settings/Translations.h"
#include "editor/widgets/StatusBarContainer.h"

#include <algorithm>
#include <cmath>

double TempoPropertyContent::TempoSlider::snapValue(double attemptedValue, DragMode dragMode)
{
    // JUCE passes notDragging for a typed value, so 120.375 stays as typed, while a drag that
    // reaches 120.375 gives 120.
    return dragMode == notDragging ? attemptedValue : std::round(attemptedValue);
}

TempoPropertyContent::TempoPropertyContent(IMusicalMark* marks, const juce::ValueTree& mark_, int index, int lower_,
                                           int upper_)
    : MarkPropertyContent(marks, mark_, index, "Tempo"), lower(lower_), upper(upper_)
{
    if (!hasMark())
        return;
    if (index < 0)
        mark.setProperty("Tempo", 120.0, nullptr);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::TextBoxAbove, false, 80, 20);
    // The range must come before the value: JUCE clamps a value to the current range, which starts
    // as 0 to 10.
    slider.setRange(20.0, 400.0, 0.001);
    slider.setNumDecimalPlacesToDisplay(3);
    slider.setValue(static_cast<double>(mark["Tempo"]), juce::dontSendNotification);
    addAndMakeVisible(slider);
    slider.onDragEnd = [this] { commitTempo(); };
    finishConstruction();
}

void TempoPropertyContent::commitTempo()
{
    mark.setProperty("Tempo", slider.getValue(), nullptr);
    if (!commit(false, "Failed to change tempo mark."))
        return;
    // An empty range (no voice, or a voice without one) recommends nothing.
    if (lower == upper)
        return;
    // Rounding first lets a tempo just past a limit through: with 90 to 140, 140.4 counts as 140
    // and brings no notice, while 140.6 counts as 141 and does.
    const double rounded = std::nearbyint(static_cast<double>(mark["Tempo"]));
    if (rounded == upper || (rounded >= lower && rounded < upper))
        return;
    StatusBarContainer::report(*this, 2,
                               translateReplacing("The tempo changed is outside the recommended tempo range for the "
                                                  "currently selected voice library. (XXX - YYY BPM)",
                                                  {{"XXX", juce::String(lower)}, {"YYY", juce::String(upper)}}));
}

juce::String TempoPropertyContent::getRangeText() const
{
    return " (" + TRANS("Recommended Tempo: ") + juce::String(lower) + " - " + juce::String(upper) + " BPM)";
}

void TempoPropertyContent::paint(juce::Graphics& g)
{
    if (!hasMark())
        return;
    const int w = std::max(0, getWidth() - 10);
    const int h = std::max(0, getHeight() - 10);
    const int l = std::min(h, 20);
    auto font = getTitleLabel().getFont();
    font.setHeight(juce::jlimit(0.1f, 10000.0f, font.getHeight() - 2.0f));
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(font);
    g.drawFittedText(getRangeText(), 10, l + 5, std::max(0, w - 10), std::max(0, std::min(h - l, 20)),
                     juce::Justification::centredLeft, 1);
}

void TempoPropertyContent::resized()
{
    int w, h, l;
    layOutTitle(w, h, l);
    const int m = std::min(h - l, 25);
    const int r = h - l - m;
    // With h = 90 and l = 20, the range text takes 25 to 45 and the slider starts at 50 with a
    // height of 45.
    slider.setBounds(10, l + m + 5, std::max(0, w - 10), r < 0 ? 0 : std::min(r, 50));
}
