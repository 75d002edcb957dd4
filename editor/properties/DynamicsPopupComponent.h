#pragma once
// The one-click dynamics chooser, a custom item of a juce::PopupMenu: "N" as a tall button on the
// left, the louder marks "mf" to "ffff" above the softer "mp" to "pppp". A click writes the chosen value
// into the mark through IMusicalMark::ChangeMark (one undo step), calls the callback and closes the
// menu; the current value's button is disabled. The menu owns the chooser; the mark is read only at
// construction.
//
// Message thread only.

#include "editor/properties/MusicalSymbolPopupButton.h"

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class DynamicsPopupComponent : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int buttonCount = 10;

    // `marks` (not owned) must outlive the menu; `mark` is a "Dynamics" event, `index` its index.
    DynamicsPopupComponent(IMusicalMark* marks, const juce::ValueTree& mark, int index, std::function<void()> callback);

    MusicalSymbolPopupButton& getNormalButton() { return normalButton; }
    // 0-4 "mf" to "ffff", 5-9 "mp" to "pppp".
    MusicalSymbolPopupButton& getButton(int index) { return buttons[static_cast<size_t>(index)]; }

    void resized() override;
    // 240 x 80.
    void getIdealSize(int& idealWidth, int& idealHeight) override;

private:
    void setUp(MusicalSymbolPopupButton& button, const juce::String& text, int value, int currentValue);
    void commit(int value);

    std::function<void()> callback;
    IMusicalMark* marks;
    juce::ValueTree mark;
    int index;
    MusicalSymbolPopupButton normalButton;
    std::array<MusicalSymbolPopupButton, buttonCount> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DynamicsPopupComponent)
};
