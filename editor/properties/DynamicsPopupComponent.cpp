/*
 * Builds a grid of buttons from a fixed table of texts and values, and turns a click into a
 * changed copy of the mark. The constructor binds each button to its value, and every click ends
 * in the same commit step.
 */
#include "editor/properties/DynamicsPopupComponent.h"

namespace
{

// One button's text and the number stored in the mark's "Value".
struct Choice
{
    const char* text;
    int value;
};

// The order sets the layout: the first five entries fill the upper row, the last five the lower.
// Value 5 is absent because it belongs to the "N" button.
constexpr std::array<Choice, DynamicsPopupComponent::buttonCount> choices{{
    {"mf", 6},
    {"f", 7},
    {"ff", 8},
    {"fff", 9},
    {"ffff", 10},
    {"mp", 4},
    {"p", 3},
    {"pp", 2},
    {"ppp", 1},
    {"pppp", 0},
}};

} // namespace

DynamicsPopupComponent::DynamicsPopupComponent(IMusicalMark* marks_, const juce::ValueTree& mark_, int index_,
                                               std::function<void()> callback_)
    : juce::PopupMenu::CustomComponent(false), callback(std::move(callback_)), marks(marks_), mark(mark_), index(index_)
{
    const int currentValue = mark["Value"];
    setUp(normalButton, "N", 5, currentValue);
    for (size_t i = 0; i < buttons.size(); ++i)
        setUp(buttons[i], choices[i].text, choices[i].value, currentValue);
}

void DynamicsPopupComponent::setUp(MusicalSymbolPopupButton& button, const juce::String& text, int value,
                                   int currentValue)
{
    addAndMakeVisible(button);
    button.setButtonText(text);
    button.onClick = [this, value] { commit(value); };
    button.setEnabled(value != currentValue);
}

void DynamicsPopupComponent::resized()
{
    const int column = getWidth() / 6;
    const int row = getHeight() / 2;
    // Twice the row height, not the full height, keeps the lower edges level when the height is
    // odd.
    normalButton.setBounds(0, 0, column, 2 * row);
    for (int k = 0; k < 5; ++k)
    {
        buttons[static_cast<size_t>(k)].setBounds((k + 1) * column, 0, column, row);
        buttons[static_cast<size_t>(k + 5)].setBounds((k + 1) * column, row, column, row);
    }
}

void DynamicsPopupComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = 240;
    idealHeight = 80;
}

void DynamicsPopupComponent::commit(int value)
{
    // The edit goes into a copy, so the stored mark keeps its old value.
    auto copy = mark.createCopy();
    copy.setProperty("Value", value, nullptr);
    marks->ChangeMark(index, copy, false);
    if (callback)
        callback();
    // This comes last because it dismisses the menu that owns this component.
    triggerMenuItem();
}
