#include "editor/widgets/ScaleBarButton.h"

#include "editor/widgets/Artwork.h"

namespace
{
constexpr float imageWidth = 11.5f, imageHeight = 11.6f;
}

ScaleBarButton::ScaleBarButton(bool zoomIn_) : juce::DrawableButton({}, ImageOnButtonBackground), zoomIn(zoomIn_)
{
    updateArtwork();
}

juce::Rectangle<float> ScaleBarButton::getImageBounds() const
{
    return getLocalBounds().toFloat().withSizeKeepingCentre(imageWidth, imageHeight);
}

void ScaleBarButton::lookAndFeelChanged()
{
    updateArtwork();
    juce::DrawableButton::lookAndFeelChanged();
}

void ScaleBarButton::parentHierarchyChanged()
{
    // A new parent may bring another look-and-feel without a change message.
    updateArtwork();
    juce::DrawableButton::parentHierarchyChanged();
}

void ScaleBarButton::updateArtwork()
{
    auto& lookAndFeel = getLookAndFeel();
    setColour(juce::TextButton::buttonColourId, lookAndFeel.findColour(16));
    auto image = Artwork::createDrawable(zoomIn ? "ZoomIn.svg" : "ZoomOut.svg");
    if (image != nullptr)
        image->replaceColour(juce::Colours::white, lookAndFeel.findColour(juce::Label::textColourId));
    setImages(image.get());
}
