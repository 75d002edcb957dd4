/*
 * Implements the drawing and click handling of a tool button and the small eye inside it, as free
 * functions that keep no state of their own. ControlPanelStatus decides which panels show, and the
 * eye's toggle state only mirrors it. A click enters through toolButtonClicked, which either runs
 * the row's command or lets eyeClicked change the status and tell the panel controller. updateEye
 * brings the toggle back in line when the status has changed by another route.
 */
#include "editor/curves/AdjustToolParts.h"

#include "editor/widgets/AbstractPanelController.h"

namespace
{

// The parsed SVG document, or nullptr when the text is no XML.
std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    return juce::parseXML(text);
}

} // namespace

juce::Colour AdjustToolParts::lighten(juce::Colour colour, float k)
{
    // Shrinks the channel's distance to 255: with k = 0.2 a channel of 0 becomes 255 - 212.5,
    // truncated to 42, while 255 stays 255. With k = 0 the colour is unchanged.
    const auto channel = [k](juce::uint8 c)
    { return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - c) / (1.0f + k)); };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                        colour.getAlpha());
}

void AdjustToolParts::updateIcon(std::unique_ptr<juce::Drawable>& icon, const AdjustToolInfo& row, bool selected)
{
    const auto xml = parse(row.icon);
    if (xml == nullptr)
        return;
    icon = xml->hasTagName("svg") ? juce::Drawable::createFromSVG(*xml) : nullptr;
    // The document is parsed afresh on each call, so its white is there to be replaced whatever
    // the earlier selection state was.
    if (icon != nullptr && selected)
        icon->replaceColour(juce::Colours::white, juce::Colours::black);
}

void AdjustToolParts::updateEyeImages(AdjustToolButton::SubPanelButton& eye, const AdjustToolInfo& row, bool selected,
                                      juce::Colour toolColour)
{
    const auto eyeXml = parse(AdjustToolPictures::eye());
    const auto squareXml = parse(AdjustToolPictures::emptySquare());
    if (eyeXml == nullptr || squareXml == nullptr)
        return;
    auto eyePicture = juce::Drawable::createFromSVG(*eyeXml);
    auto square = juce::Drawable::createFromSVG(*squareXml);
    // The picture is drawn in black, so the selected tool needs no recolouring.
    if (eyePicture != nullptr && !selected)
        eyePicture->replaceColour(juce::Colours::black, toolColour);
    if (row.sidePanel)
        eye.setImages(square.get(), nullptr, nullptr, nullptr, eyePicture.get());
    else
        eye.setImages(eyePicture.get());
}

juce::String AdjustToolParts::tooltip(const AdjustToolInfo& row, juce::ApplicationCommandManager& commandManager)
{
    juce::String text = juce::translate(row.description);
    // Without key mappings the tooltip is the description alone.
    if (auto* mappings = commandManager.getKeyMappings())
        for (const auto& press : mappings->getKeyPressesAssignedToCommand(row.command))
            text << " [" << press.getTextDescription() << "]";
    return text;
}

bool AdjustToolParts::eyeShouldBeOn(const AdjustToolInfo& row, const ControlPanelStatus& status)
{
    return row.panelType == status.GetMainDisplayPanel() || status.IsPanelDisplayed(row.panelType);
}

void AdjustToolParts::setUpEye(juce::Component& owner, AdjustToolButton::SubPanelButton& eye, const AdjustToolInfo& row,
                               const ControlPanelStatus& status)
{
    owner.addAndMakeVisible(eye);
    eye.setClickingTogglesState(row.sidePanel);
    eye.setToggleState(eyeShouldBeOn(row, status), juce::dontSendNotification);
    // Without the side-panel flag a click on the eye is a click on the tool.
    if (!row.sidePanel)
        eye.setInterceptsMouseClicks(false, false);
    eye.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    eye.setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
}

void AdjustToolParts::eyeClicked(juce::Button& eye, const AdjustToolInfo& row, ControlPanelStatus& status,
                                 juce::Component& from)
{
    const int type = row.panelType;
    const int main = status.GetMainDisplayPanel();
    if (type == main)
    {
        // The main panel cannot be hidden.
        eye.setToggleState(true, juce::dontSendNotification);
        return;
    }
    // With main panel 1 and a row of type 7, a first click turns the eye on and shows panel 7
    // beside it, and a second click hides it. In note editing (-1) the toggle state is not
    // consulted.
    if (main == -1)
        status.SetMainDisplayPanel(type);
    else if (eye.getToggleState())
        status.ShowPanel(type, true);
    else
        status.HidePanel(type);
    // Comes after the status change, so the controller sees the new set of panels. A button
    // outside any such controller changes the status only.
    if (auto* controller = from.findParentComponentOfClass<AbstractPanelController>())
        controller->viewChanged();
}

void AdjustToolParts::drawIcon(juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> area)
{
    // updateIcon can leave no icon, in which case the face is painted without one.
    if (icon != nullptr)
        icon->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
}

void AdjustToolParts::paintToolButton(juce::Graphics& g, const juce::Button& button, bool highlighted, bool down,
                                      const juce::Drawable* icon, float iconX,
                                      const std::function<void(float k)>& paintFace)
{
    const bool disabled = !button.isEnabled();
    // One layer around face and icon fades them as a single picture. It must be closed under the
    // same condition, or the graphics context is left with an open layer.
    if (disabled)
        g.beginTransparencyLayer(0.5f);
    paintFace(highlighted || down ? 0.2f : 0.0f);
    const float side = static_cast<float>(juce::jmax(0, button.getHeight() - 6));
    drawIcon(g, icon, {iconX, 4.0f, side, side});
    if (disabled)
        g.endTransparencyLayer();
}

void AdjustToolParts::setNameStyle(juce::Graphics& g, bool selected)
{
    g.setColour(selected ? juce::Colours::black : juce::Colours::white);
    g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
}

void AdjustToolParts::placeEye(const juce::Component& button, juce::Component& eye)
{
    const int w = button.getWidth();
    const int e = juce::jmax(0, button.getHeight() - 2);
    // A button of 104 by 26 gets a 24 by 24 eye at x = 80. On a button narrower than that the eye
    // shrinks to the button's width but keeps its height, so x never goes below 0.
    const int side = juce::jmin(w, e);
    eye.setBounds(w - side, 2, side, e);
}

void AdjustToolParts::toolButtonClicked(juce::Button* clicked, juce::Button& button, juce::Button& eye,
                                        const AdjustToolInfo& row, ControlPanelStatus& status,
                                        juce::ApplicationCommandManager& commandManager)
{
    // One handler serves both buttons, told apart by address; any other button is ignored. The
    // command is invoked asynchronously, so it runs after the click callback has returned.
    if (clicked == &eye)
        eyeClicked(eye, row, status, button);
    else if (clicked == &button)
        commandManager.invokeDirectly(row.command, true);
}

void AdjustToolParts::updateEye(juce::Button& eye, const AdjustToolInfo& row, const ControlPanelStatus& status)
{
    const bool on = eyeShouldBeOn(row, status);
    if (eye.getToggleState() != on)
        eye.setToggleState(on, juce::dontSendNotification);
}
