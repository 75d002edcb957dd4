#pragma once
// The one-click time-signature chooser, a custom item of a juce::PopupMenu: twelve common time
// signatures in two rows of six. A click writes the chosen signature into the mark through
// IMusicalMark::ChangeMark (one undo step), calls the callback and closes the menu; the current
// signature's button is disabled. The menu owns the chooser; the mark is read only at construction.
//
// Message thread only.

#include "editor/properties/MusicalSymbolPopupButton.h"

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class TimeSignaturePopupComponent : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int buttonCount = 12;

    // `marks` (not owned) must outlive the menu; `mark` is a "Time" event, `index` its index in its track.
    TimeSignaturePopupComponent(IMusicalMark* marks, const juce::ValueTree& mark, int index,
                                std::function<void()> callback);

    MusicalSymbolPopupButton& getButton(int index) { return buttons[static_cast<size_t>(index)]; }

    void resized() override;
    // 240 x 80.
    void getIdealSize(int& idealWidth, int& idealHeight) override;

private:
    void commit(int beats, int beatType);

    std::function<void()> callback;
    IMusicalMark* marks;
    juce::ValueTree mark;
    int index;
    std::array<MusicalSymbolPopupButton, buttonCount> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TimeSignaturePopupComponent)
};
