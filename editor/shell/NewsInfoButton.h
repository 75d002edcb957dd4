#pragma once
// The news button: the information icon in the text-button text colour, with a red dot while some
// news is unread. Takes no keyboard focus. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class NewsInfoButton : public juce::DrawableButton
{
public:
    NewsInfoButton();

    void setUnreadMark(bool unread);
    bool getUnreadMark() const { return unreadMark; }

    juce::Rectangle<float> getImageBounds() const override;
    void lookAndFeelChanged() override;
    void paintOverChildren(juce::Graphics&) override;

private:
    void updateImageAndTooltip();

    bool unreadMark = false;
};
