#pragma once
// One musical mark (tempo, time signature, key or dynamics) in a row of the symbol strip: its text from
// the row's getter, a rounded face that turns into the yellow selection gradient, and an in-place editor
// opened by a double-click. The label never writes the mark: the row listens to the edits
// (juce::Label::Listener) and decides what they mean. It shows the row's mouse cursor.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MarkLabel : public juce::Label
{
public:
    using TextGetter = std::function<juce::String(const juce::ValueTree&)>;

    // `getter` must be set; the label keeps a copy and shows getter(mark).
    MarkLabel(const juce::ValueTree& mark, TextGetter getter);

    void setSelected(bool selected);
    bool isSelected() const { return selected; }
    const juce::ValueTree& getMark() const { return mark; }

    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics& g) override;

private:
    juce::ValueTree mark;
    TextGetter getter;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MarkLabel)
};
