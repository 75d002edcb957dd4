#pragma once
// One singing-expression icon over a note: a rounded background and the icon's drawable, faded when
// the voice does not support the expression (`valid` false) and further while disabled. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CustomDrawableComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Takes the drawable (may be null: an icon without picture).
    explicit CustomDrawableComponent(std::unique_ptr<juce::Drawable> drawable);

    void setValid(bool isValid);
    bool isValid() const { return valid; }
    const juce::Drawable* getDrawable() const { return drawable.get(); }

    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<juce::Drawable> drawable;
    bool valid = true;
};
