/*
 * Edits one dynamics value through a slider whose positions are indices into the DynamicsMarks
 * list. The constructor sets the range and the text conversion before it loads the mark's value,
 * and the end of a gesture writes the slider's value back to the mark and commits it. The nested
 * slider class paints its own ticks, line and thumb.
 */
#include "editor/properties/DynamicsPropertyContent.h"

#include "editor/settings/ConstantTables.h"

#include <algorithm>

DynamicsPropertyContent::DynamicsPropertyContent(IMusicalMark* marks, const juce::ValueTree& mark_, int index)
    : MarkPropertyContent(marks, mark_, index, "Dynamics")
{
    // Without a mark the slider is never added and construction stops here.
    if (!hasMark())
        return;
    // A negative index starts the mark at 5, the middle of the eleven, which is "N".
    if (index < 0)
        mark.setProperty("Value", 5, nullptr);
    const int size = DynamicsMarks().size();
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::TextBoxAbove, true, 80, 20);
    // The range must be set before the value, since a slider limits its value to its range. Eleven
    // marks give 0 to 10, and 11 / 2 gives 5 as the double-click value.
    slider.setRange(0.0, size - 1, 1.0);
    slider.setDoubleClickReturnValue(true, size / 2);
    slider.textFromValueFunction = [](double value)
    {
        const int v = static_cast<int>(value);
        return v >= 0 && v < DynamicsMarks().size() ? DynamicsMarks()[v] : juce::String("N");
    };
    // Text that matches no mark falls back to the middle value.
    slider.valueFromTextFunction = [](const juce::String& text)
    {
        const int found = DynamicsMarks().indexOf(text);
        return static_cast<double>(found >= 0 ? found : DynamicsMarks().size() / 2);
    };
    slider.setValue(static_cast<int>(mark["Value"]), juce::dontSendNotification);
    // The text box took its text before the conversion was set.
    slider.updateText();
    addAndMakeVisible(slider);
    slider.onDragEnd = [this]
    {
        mark.setProperty("Value", static_cast<int>(slider.getValue()), nullptr);
        commit(false, "Failed to change dynamics mark.");
    };
    finishConstruction();
}

void DynamicsPropertyContent::resized()
{
    int w, h, l;
    layOutTitle(w, h, l);
    slider.setBounds(10, l + 5, std::max(0, w - 10), std::max(0, std::min(h - l, 50)));
}

// Tick positions assume a minimum of 0. With a maximum of 10 and a track 200 pixels wide, tick 5
// is centred at 100. The thumb is r across, so its radius is half the one the look-and-feel
// reports.
void DynamicsPropertyContent::DynamicsSlider::paint(juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const auto bounds = lf.getSliderLayout(*this).sliderBounds.toFloat();
    const float r = static_cast<float>(lf.getSliderThumbRadius(*this));
    const float cy = bounds.getY() + bounds.getHeight() / 2.0f;
    const float maximum = static_cast<float>(getMaximum());
    g.setColour(findColour(juce::Slider::backgroundColourId));
    for (int i = static_cast<int>(getMinimum()); i <= static_cast<int>(getMaximum()); ++i)
        g.fillRect(bounds.getX() + static_cast<float>(i) * bounds.getWidth() / maximum - 1.0f, cy - 0.75f * r, 2.0f,
                   1.5f * r);
    g.drawLine(bounds.getX(), cy, bounds.getRight(), cy, 6.0f);
    g.setColour(findColour(juce::Slider::thumbColourId));
    const float x = getPositionOfValue(getValue());
    g.fillEllipse(x - r / 2.0f, cy - r / 2.0f, r, r);
}
