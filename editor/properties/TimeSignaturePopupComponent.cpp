/*
 * Turns a fixed table of time signatures into buttons and writes the clicked one to the document.
 * Table and buttons share one index, which also fixes the place in the grid. A click goes through
 * commit(), which changes a copy of the mark, hands it over, runs the callback and then closes the
 * menu.
 */
#include "editor/properties/TimeSignaturePopupComponent.h"

namespace
{

struct Choice
{
    const char* text;
    int beats;
    int beatType;
};

// Entries 0 to 5 form the top row and 6 to 11 the bottom one. A missing entry would still compile
// and leave a null text with 0/0.
constexpr std::array<Choice, TimeSignaturePopupComponent::buttonCount> choices{{
    {"2/4", 2, 4},
    {"3/4", 3, 4},
    {"4/4", 4, 4},
    {"5/4", 5, 4},
    {"6/4", 6, 4},
    {"3/8", 3, 8},
    {"6/8", 6, 8},
    {"9/8", 9, 8},
    {"12/8", 12, 8},
    {"2/2", 2, 2},
    {"3/2", 3, 2},
    {"4/2", 4, 2},
}};

} // namespace

TimeSignaturePopupComponent::TimeSignaturePopupComponent(IMusicalMark* marks_, const juce::ValueTree& mark_, int index_,
                                                         std::function<void()> callback_)
    : juce::PopupMenu::CustomComponent(false), callback(std::move(callback_)), marks(marks_), mark(mark_), index(index_)
{
    const int currentBeats = mark["Beats"];
    const int currentBeatType = mark["BeatType"];
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        const auto& choice = choices[i];
        addAndMakeVisible(button);
        button.setButtonText(choice.text);
        button.onClick = [this, choice] { commit(choice.beats, choice.beatType); };
        // The current time signature cannot be chosen again.
        button.setEnabled(!(choice.beats == currentBeats && choice.beatType == currentBeatType));
    }
}

void TimeSignaturePopupComponent::resized()
{
    // At the ideal 240 x 80 each button is 40 x 40; buttons k and k + 6 share a column.
    const int column = getWidth() / 6;
    const int row = getHeight() / 2;
    for (int k = 0; k < 6; ++k)
    {
        buttons[static_cast<size_t>(k)].setBounds(k * column, 0, column, row);
        buttons[static_cast<size_t>(k + 6)].setBounds(k * column, row, column, row);
    }
}

void TimeSignaturePopupComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = 240;
    idealHeight = 80;
}

void TimeSignaturePopupComponent::commit(int beats, int beatType)
{
    // A ValueTree is a shared handle, so writing to the mark itself could alter the document's
    // tree outside ChangeMark. The copy also keeps the mark's other properties.
    auto copy = mark.createCopy();
    copy.setProperty("Beats", beats, nullptr);
    copy.setProperty("BeatType", beatType, nullptr);
    // The document reports its own failures; the menu closes either way.
    marks->ChangeMark(index, copy, false);
    if (callback)
        callback();
    // The base class was built with false, so a click does not close the menu by itself; this call
    // does.
    triggerMenuItem();
}
