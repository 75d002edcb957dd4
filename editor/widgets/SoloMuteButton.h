#pragma once
// A track header's solo or mute button: a lower-case s or m on a dark face that lights up amber (solo)
// or red (mute) when toggled on. Its images and colours are fixed, whatever the look-and-feel; the
// owner sets the toggling and what a click does. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class SoloMuteButton : public juce::DrawableButton
{
public:
    // solo: true for the solo button, false for the mute button.
    explicit SoloMuteButton(bool solo);

    bool isSolo() const { return solo; }

    static constexpr juce::uint32 offColour = 0xff505050;
    static constexpr juce::uint32 soloOnColour = 0xffffc000;
    static constexpr juce::uint32 muteOnColour = 0xffda2a2a;

    // The face colour for a state, as the button paints it.
    static juce::Colour faceColour(juce::Colour base, bool focused, bool enabled, bool highlighted, bool down);
    // The face, a rounded rectangle squared on connected edges, over (0.5, 0.5, W - 1, H - 1).
    static void paintFace(juce::Graphics& g, juce::Button& button, juce::Colour base, bool highlighted, bool down);

    juce::Rectangle<float> getImageBounds() const override;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    const bool solo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SoloMuteButton)
};
