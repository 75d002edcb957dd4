#include "editor/widgets/SoloMuteButton.h"

#include "editor/widgets/Artwork.h"

namespace
{

std::unique_ptr<juce::Drawable> letter(bool solo, juce::Colour colour)
{
    auto drawable = Artwork::createDrawable(solo ? "SoloLetter.svg" : "MuteLetter.svg");
    if (drawable != nullptr)
        drawable->replaceColour(juce::Colours::white, colour);
    return drawable;
}

} // namespace

SoloMuteButton::SoloMuteButton(bool solo_)
    : juce::DrawableButton(solo_ ? "solo button" : "mute button", ImageFitted), solo(solo_)
{
    setColour(backgroundColourId, juce::Colour(offColour));
    setColour(backgroundOnColourId, juce::Colour(solo ? soloOnColour : muteOnColour));
    const auto off = letter(solo, juce::Colour(0xffa0a0a0));
    const auto on = letter(solo, juce::Colour(solo ? 0xff02020a : 0xfffaeaea));
    setImages(off.get(), nullptr, nullptr, nullptr, on.get());
}

juce::Rectangle<float> SoloMuteButton::getImageBounds() const
{
    return {4.5f, 4.5f, static_cast<float>(getWidth()) - 9.0f, static_cast<float>(getHeight()) - 9.0f};
}

juce::Colour SoloMuteButton::faceColour(juce::Colour base, bool focused, bool enabled, bool highlighted, bool down)
{
    auto colour = base.withMultipliedSaturation(focused ? 1.3f : 0.9f).withMultipliedAlpha(enabled ? 1.0f : 0.5f);
    if (down)
        return colour.contrasting(0.2f);
    if (highlighted)
        return colour.contrasting(0.05f);
    return colour;
}

void SoloMuteButton::paintFace(juce::Graphics& g, juce::Button& button, juce::Colour base, bool highlighted, bool down)
{
    g.setColour(faceColour(base, button.hasKeyboardFocus(true), button.isEnabled(), highlighted, down));
    const auto face = button.getLocalBounds().toFloat().reduced(0.5f);
    const float corner = 4.0f;
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    if (!(left || right || top || bottom))
    {
        g.fillRoundedRectangle(face, corner);
        return;
    }
    juce::Path path;
    path.addRoundedRectangle(face.getX(), face.getY(), face.getWidth(), face.getHeight(), corner, corner,
                             !(left || top), !(right || top), !(left || bottom), !(right || bottom));
    g.fillPath(path);
}

void SoloMuteButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // Our face replaces the look-and-feel's; the current image is a child and paints itself.
    paintFace(g, *this, findColour(getToggleState() ? backgroundOnColourId : backgroundColourId), highlighted, down);
}
