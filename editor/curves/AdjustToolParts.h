#pragma once
// What the tab bar's buttons and the simplified bar's list buttons share: the lightened fills, the
// icons, the eye's pictures, the tooltip and what an eye click does.
//
// Message thread.

#include "editor/curves/AdjustToolButton.h"

#include <functional>

namespace AdjustToolParts
{

// Each of red, green and blue becomes 255 - (255 - c) / (1 + k), truncated; alpha stays.
juce::Colour lighten(juce::Colour colour, float k);

// Replaces `icon` by the row's icon (black instead of white when `selected`). A text that does not
// parse leaves `icon` as it is; a document that is not SVG leaves no icon.
void updateIcon(std::unique_ptr<juce::Drawable>& icon, const AdjustToolInfo& row, bool selected);

// The eye's pictures: with the side-panel flag an empty square, and the eye when on; without it the
// eye alone. The eye is black on the selected tool, else in the tool colour. When either picture does
// not parse the eye keeps its previous ones.
void updateEyeImages(AdjustToolButton::SubPanelButton& eye, const AdjustToolInfo& row, bool selected,
                     juce::Colour toolColour);

// The description, translated, then " [key]" for every key mapped to the row's command.
juce::String tooltip(const AdjustToolInfo& row, juce::ApplicationCommandManager& commandManager);

// The eye is on for the main panel and for every panel shown beside it.
bool eyeShouldBeOn(const AdjustToolInfo& row, const ControlPanelStatus& status);

// Sets up the eye of a row as a child of `owner`; it ignores clicks without the side-panel flag.
void setUpEye(juce::Component& owner, AdjustToolButton::SubPanelButton& eye, const AdjustToolInfo& row,
              const ControlPanelStatus& status);

// The eye was clicked (its toggle state already flipped): the main panel's eye turns back on and nothing
// changes; in note editing the row becomes the main panel; otherwise the row's panel is shown or hidden.
// Then the nearest AbstractPanelController above `from` hears viewChanged.
void eyeClicked(juce::Button& eye, const AdjustToolInfo& row, ControlPanelStatus& status, juce::Component& from);

// Draws the icon fitted into `area`, centred, in proportion, at full opacity.
void drawIcon(juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> area);

// The painting both buttons share: `paintFace` fills the face and writes the name, given the hover
// lightening (0.2 while highlighted or down, else 0); then the icon, a square of the height less 6 at
// (iconX, 4). All of it at half opacity while the button is disabled.
void paintToolButton(juce::Graphics& g, const juce::Button& button, bool highlighted, bool down,
                     const juce::Drawable* icon, float iconX, const std::function<void(float k)>& paintFace);

// The name's colour and font: black on the selected tool, else white, in Arial 15.
void setNameStyle(juce::Graphics& g, bool selected);

// The eye at the right end of `button`: a square of the height less 2, 2 pixels from the top.
void placeEye(const juce::Component& button, juce::Component& eye);

// A click on the eye (see eyeClicked) or on `button` itself (the row's command).
void toolButtonClicked(juce::Button* clicked, juce::Button& button, juce::Button& eye, const AdjustToolInfo& row,
                       ControlPanelStatus& status, juce::ApplicationCommandManager& commandManager);

// Turns the eye on or off as eyeShouldBeOn says, without notification.
void updateEye(juce::Button& eye, const AdjustToolInfo& row, const ControlPanelStatus& status);

} // namespace AdjustToolParts
