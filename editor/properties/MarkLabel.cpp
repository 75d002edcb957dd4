/*
 * Draws one mark's text on a rounded face and lets a double-click open an editor in place. The
 * text is read from the getter once, in the constructor, so a later change to the mark does not
 * show here by itself.
 */
#include "editor/properties/MarkLabel.h"

MarkLabel::MarkLabel(const juce::ValueTree& mark_, TextGetter getter_)
    : juce::Label({}, {}), mark(mark_), getter(std::move(getter_))
{
    setText(getter(mark), juce::dontSendNotification);
    setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
    // No editing on a single click, editing on a double-click; losing the focus keeps the typed
    // text instead of discarding it.
    setEditable(false, true, false);
    setColour(juce::Label::textWhenEditingColourId, juce::Colours::black);
    setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
}

void MarkLabel::setSelected(bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

juce::MouseCursor MarkLabel::getMouseCursor()
{
    return juce::MouseCursor::ParentCursor;
}

void MarkLabel::paint(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    if (selected)
        g.setGradientFill(
            juce::ColourGradient(findColour(25), 0.0f, 0.95f * height, findColour(26), 0.0f, 0.1f * height, false));
    else
        g.setColour(findColour(18).withAlpha(static_cast<juce::uint8>(isEnabled() ? 255 : 128)));
    g.fillRoundedRectangle(1.0f, 3.0f, juce::jmax(0.0f, width - 2.0f), juce::jmax(0.0f, height - 6.0f), 3.0f);

    // While the editor is open only the face is drawn, or the old text would show through its
    // transparent background.
    if (isBeingEdited())
        return;
    g.setColour(selected ? juce::Colours::black : findColour(juce::Label::textColourId));
    const auto font = getFont();
    g.setFont(font);
    const auto area = getBorderSize().subtractedFrom(getLocalBounds());
    // As many lines as whole font heights fit the area, but at least one.
    g.drawFittedText(getText(), area, getJustificationType(),
                     juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
                     getMinimumHorizontalScale());
}
