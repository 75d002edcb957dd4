#include "editor/shell/NewsInfoButton.h"

#include "editor/widgets/Artwork.h"

NewsInfoButton::NewsInfoButton() : juce::DrawableButton("NewsInfoButton", juce::DrawableButton::ImageOnButtonBackground)
{
    setWantsKeyboardFocus(false);
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    updateImageAndTooltip();
}

void NewsInfoButton::setUnreadMark(bool unread)
{
    unreadMark = unread;
    repaint();
}

void NewsInfoButton::updateImageAndTooltip()
{
    if (auto icon = Artwork::createDrawable("Information.svg"))
    {
        icon->replaceColour(juce::Colours::white, findColour(juce::TextButton::textColourOffId));
        setImages(icon.get());
    }
    setTooltip(TRANS("New Arrivals"));
}

juce::Rectangle<float> NewsInfoButton::getImageBounds() const
{
    return juce::Rectangle<float>(7.0f, 7.0f, static_cast<float>(getWidth() - 14),
                                  static_cast<float>(getHeight() - 14));
}

void NewsInfoButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();
    updateImageAndTooltip();
}

void NewsInfoButton::paintOverChildren(juce::Graphics& g)
{
    if (!unreadMark)
        return;
    const auto diameter = juce::jmin(static_cast<float>(getHeight()) / 4.0f, static_cast<float>(getWidth()) / 4.0f);
    g.setColour(juce::Colour(0xffff0000));
    g.fillEllipse(2.0f, 2.0f, diameter, diameter);
}
