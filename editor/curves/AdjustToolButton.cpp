#include "editor/curves/AdjustToolButton.h"

#include "editor/curves/AdjustToolParts.h"

namespace
{
constexpr int kOtherTabColourId = 18;
}

juce::Rectangle<float> AdjustToolButton::SubPanelButton::getImageBounds() const
{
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
    const int w = getWidth();
    const int e = juce::jmax(0, getHeight() - 2);
    const int side = juce::jmin(w, e);
    eye.setBounds(w - side, 2, side, e);
}

void AdjustToolButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const float k = highlighted || down ? 0.2f : 0.0f;
    const int w = getWidth();
    const int h = getHeight();
    const bool current = getToggleState();
    const bool disabled = !isEnabled();
    if (disabled)
        g.beginTransparencyLayer(0.5f);

    const auto tool = AdjustToolParts::lighten(toolColour, k);
    g.setColour(tool);
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 4.0f);
    g.setColour(current ? tool : AdjustToolParts::lighten(findColour(kOtherTabColourId), k));
    g.fillRect(0, 4, w, juce::jmax(0, h - 4));

    if (2 * h + 4 < w)
    {
        // Clipped rather than curtailed: a narrow tab still shows the start of its name.
        const juce::Rectangle<int> area(h + 2, 4, w - 2 * h - 2, h - 4);
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(area);
        g.setColour(current ? juce::Colours::black : juce::Colours::white);
        g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
        g.drawText(getName(), area.withWidth(juce::jmax(area.getWidth(), w)), juce::Justification::centredLeft, false);
    }
    const float side = static_cast<float>(juce::jmax(0, h - 6));
    AdjustToolParts::drawIcon(g, icon.get(), {4.0f, 4.0f, side, side});

    if (disabled)
        g.endTransparencyLayer();
}

int AdjustToolButton::getBestTabLength(int)
{
    return 100;
}

void AdjustToolButton::buttonClicked(juce::Button* button)
{
    if (button == &eye)
        AdjustToolParts::eyeClicked(eye, row, status, *this);
    else if (button == this)
        commandManager.invokeDirectly(row.command, true);
}

void AdjustToolButton::displayPanelsChanged(ControlPanelStatus&)
{
    const bool on = AdjustToolParts::eyeShouldBeOn(row, status);
    if (eye.getToggleState() != on)
        eye.setToggleState(on, juce::dontSendNotification);
}
