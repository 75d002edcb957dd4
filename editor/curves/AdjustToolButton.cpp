/*
 * Paints one tab and routes its clicks, leaving the shared work to AdjustToolParts. The icon and
 * eye pictures depend on whether the tab is current, so they are rebuilt on each look-and-feel
 * change, which the bar sends when its current tab changes. Panel changes in the status refresh
 * only the eye.
 */
#include "editor/curves/AdjustToolButton.h"

#include "editor/curves/AdjustToolParts.h"

namespace
{
constexpr int kOtherTabColourId = 18;
}

juce::Rectangle<float> AdjustToolButton::SubPanelButton::getImageBounds() const
{
    // The jmax calls keep a button under 4 pixels from getting a negative size; a 26-pixel square
    // leaves 22.
    const auto bounds = getLocalBounds().toFloat();
    return {bounds.getX() + 2.0f, bounds.getY() + 2.0f, juce::jmax(0.0f, bounds.getWidth() - 4.0f),
            juce::jmax(0.0f, bounds.getHeight() - 4.0f)};
}

AdjustToolButton::AdjustToolButton(const juce::String& name, juce::TabbedButtonBar& owner, ControlPanelStatus& s,
                                   juce::ApplicationCommandManager& manager, const AdjustToolInfo& r)
    : juce::TabBarButton(name, owner), status(s), commandManager(manager), row(r)
{
    toolColour = findColour(row.colourId);
    AdjustToolParts::setUpEye(*this, eye, row, status);
    updatePictures();
    eye.addListener(this);
    // The button listens to itself as well as to the eye, so both clicks reach buttonClicked,
    // which passes on the pointer that tells them apart.
    addListener(this);
    status.addDisplayPanelListener(this);
}

AdjustToolButton::~AdjustToolButton()
{
    removeListener(this);
    eye.removeListener(this);
    status.removeDisplayPanelListener(this);
}

void AdjustToolButton::updatePictures()
{
    const bool current = getToggleState();
    AdjustToolParts::updateIcon(icon, row, current);
    AdjustToolParts::updateEyeImages(eye, row, current, toolColour);
    setTooltip(AdjustToolParts::tooltip(row, commandManager));
}

void AdjustToolButton::lookAndFeelChanged()
{
    updatePictures();
    repaint();
}

void AdjustToolButton::resized()
{
    AdjustToolParts::placeEye(*this, eye);
}

void AdjustToolButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool current = getToggleState();
    AdjustToolParts::paintToolButton(
        g, *this, highlighted, down, icon.get(), 4.0f,
        [&](float k)
        {
            const auto tool = AdjustToolParts::lighten(toolColour, k);
            g.setColour(tool);
            g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 4.0f);
            g.setColour(current ? tool : AdjustToolParts::lighten(findColour(kOtherTabColourId), k));
            // Covers all but the top 4 pixels of the rounded shape, leaving a strip in the tool's
            // colour with rounded upper corners above a square body.
            g.fillRect(0, 4, w, juce::jmax(0, h - 4));
            // The name gets what remains between a square of side h at each end. At h = 26 it
            // needs more than 56 pixels; a 100-pixel tab gives it 46, from x = 28 to 74.
            if (2 * h + 4 < w)
            {
                // Clipped rather than curtailed: a narrow tab still shows the start of its name.
                const juce::Rectangle<int> area(h + 2, 4, w - 2 * h - 2, h - 4);
                juce::Graphics::ScopedSaveState saved(g);
                g.reduceClipRegion(area);
                AdjustToolParts::setNameStyle(g, current);
                g.drawText(getName(), area.withWidth(juce::jmax(area.getWidth(), w)), juce::Justification::centredLeft,
                           false);
            }
        });
}

int AdjustToolButton::getBestTabLength(int)
{
    return 100;
}

void AdjustToolButton::buttonClicked(juce::Button* button)
{
    AdjustToolParts::toolButtonClicked(button, *this, eye, row, status, commandManager);
}

void AdjustToolButton::displayPanelsChanged(ControlPanelStatus&)
{
    AdjustToolParts::updateEye(eye, row, status);
}
