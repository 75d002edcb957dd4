#include "editor/curves/SimplifiedAdjustToolButton.h"

#include "editor/curves/AdjustToolParts.h"

namespace
{
constexpr int kOtherToolColourId = 18;
}

SimplifiedAdjustToolButton::SimplifiedAdjustToolButton(ControlPanelStatus& s, juce::ApplicationCommandManager& manager,
                                                       const AdjustToolInfo& r)
    : juce::Button(r.shortName), status(s), commandManager(manager), row(r)
{
    toolColour = findColour(row.colourId);
    AdjustToolParts::setUpEye(*this, eye, row, status);
    updatePictures();
    eye.addListener(this);
    addListener(this);
    status.addDisplayPanelListener(this);
}

SimplifiedAdjustToolButton::~SimplifiedAdjustToolButton()
{
    removeListener(this);
    eye.removeListener(this);
    status.removeDisplayPanelListener(this);
}

void SimplifiedAdjustToolButton::updatePictures()
{
    const bool selected = isSelected();
    AdjustToolParts::updateIcon(icon, row, selected);
    AdjustToolParts::updateEyeImages(eye, row, selected, toolColour);
    setTooltip(AdjustToolParts::tooltip(row, commandManager));
}

void SimplifiedAdjustToolButton::resized()
{
    const int w = getWidth();
    const int e = juce::jmax(0, getHeight() - 2);
    const int side = juce::jmin(w, e);
    eye.setBounds(w - side, 2, side, e);
}

void SimplifiedAdjustToolButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const float k = highlighted || down ? 0.2f : 0.0f;
    const int w = getWidth();
    const int h = getHeight();
    const bool selected = isSelected();
    const bool disabled = !isEnabled();
    if (disabled)
        g.beginTransparencyLayer(0.5f);

    const juce::Rectangle<float> face(0.5f, 0.5f, static_cast<float>(juce::jmax(0, w - 1)),
                                      static_cast<float>(juce::jmax(0, h - 1)));
    const auto tool = AdjustToolParts::lighten(toolColour, k);
    if (selected)
    {
        g.setColour(tool);
        g.fillRect(face);
    }
    else
    {
        g.setColour(AdjustToolParts::lighten(findColour(kOtherToolColourId), k));
        g.fillRect(face);
        g.setColour(tool);
        g.fillRect(face.withWidth(juce::jmin(4.0f, face.getWidth())));
    }
    if (2 * h + 4 < w)
    {
        g.setColour(selected ? juce::Colours::black : juce::Colours::white);
        g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
        g.drawText(getName(), juce::Rectangle<int>(h + 6, 0, w - h - 6, h), juce::Justification::centredLeft, true);
    }
    const float side = static_cast<float>(juce::jmax(0, h - 6));
    AdjustToolParts::drawIcon(g, icon.get(), {6.0f, 4.0f, side, side});

    if (disabled)
        g.endTransparencyLayer();
}

void SimplifiedAdjustToolButton::buttonClicked(juce::Button* button)
{
    if (button == &eye)
        AdjustToolParts::eyeClicked(eye, row, status, *this);
    else if (button == this)
        commandManager.invokeDirectly(row.command, true);
}

void SimplifiedAdjustToolButton::displayPanelsChanged(ControlPanelStatus&)
{
    // The icon's colour follows the selection.
    updatePictures();
    repaint();
    const bool on = AdjustToolParts::eyeShouldBeOn(row, status);
    if (eye.getToggleState() != on)
        eye.setToggleState(on, juce::dontSendNotification);
}
