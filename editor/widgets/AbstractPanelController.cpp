/*
 * Shows an SVG icon on a toggle button in two colours and words its tooltip after the toggle
 * state. setIcon derives the "on" drawing from the normal one; updateTooltip reads the state when
 * called, so it has to be called again after the button toggles.
 */
#include "editor/widgets/AbstractPanelController.h"

using IconButton = AbstractPanelController::IconButton;

IconButton::IconButton(const juce::String& name) : juce::DrawableButton(name, ImageOnButtonBackground)
{
    setClickingTogglesState(true);
}

bool IconButton::setIcon(const juce::String& svgText)
{
    auto xml = juce::parseXML(svgText);
    std::unique_ptr<juce::Drawable> normal;
    if (xml != nullptr && xml->hasTagName("svg"))
        normal = juce::Drawable::createFromSVG(*xml);
    if (normal == nullptr)
    {
        // Drops an earlier icon too, so a failed call never leaves the old one showing.
        setImages(nullptr);
        return false;
    }
    auto on = normal->createCopy();
    // Done on a copy, so the normal drawing stays white.
    on->replaceColour(juce::Colour(0xffffffff), juce::Colour(0xff000000));
    setImages(normal.get(), nullptr, nullptr, nullptr, on.get());
    return true;
}

juce::String IconButton::tooltipFor(bool on, const juce::String& label, juce::CommandID command,
                                    juce::ApplicationCommandManager& commandManager)
{
    juce::String keys;
    if (auto* mappings = commandManager.getKeyMappings())
        for (const auto& press : mappings->getKeyPressesAssignedToCommand(command))
            keys << " [" << press.getTextDescription() << "]";
    // The whole phrase, such as "Hide " plus the label, is the translation key; the key names are
    // appended untranslated.
    return juce::translate((on ? "Hide " : "Show ") + label) + keys;
}

void IconButton::updateTooltip(const juce::String& label, juce::CommandID command,
                               juce::ApplicationCommandManager& commandManager)
{
    setTooltip(tooltipFor(getToggleState(), label, command, commandManager));
}

juce::Rectangle<float> IconButton::getImageBounds() const
{
    // A button narrower than 6 pixels gets width 0, not a negative one.
    return juce::Rectangle<int>(3, 3, juce::jmax(0, getWidth() - 6), juce::jmax(0, getHeight() - 6)).toFloat();
}
