#pragma once
// What the panels of a song track's editor see of the panel controller that owns them: play-position
// requests, and viewChanged after they changed the view or which panels are shown. The panels find it
// as their nearest ancestor of this class (the controller is a component). Also the icon toggle button
// of the controllers' tool strips, shared by every controller.
//
// Message thread.

#include "editor/widgets/PlayPositionListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AbstractPanelController : public PlayPositionListener
{
public:
    // A toggle button showing a white-on-transparent icon: while on, the same drawing with its pure
    // white turned opaque black. The icon fills the button inset by 3 pixels on every side. Its tooltip
    // is settable, as every juce::Button's is.
    class IconButton : public juce::DrawableButton
    {
    public:
        explicit IconButton(const juce::String& name);

        // Builds both drawings from the SVG text; false (and no image) when it is not an SVG document.
        bool setIcon(const juce::String& svgText);
        // The tooltip for `label` and the command the button stands for: "Hide " + label while on, "Show "
        // + label while off, translated, then " [key]" for each key press mapped to the command.
        void updateTooltip(const juce::String& label, juce::CommandID command,
                           juce::ApplicationCommandManager& commandManager);
        static juce::String tooltipFor(bool on, const juce::String& label, juce::CommandID command,
                                       juce::ApplicationCommandManager& commandManager);

        juce::Rectangle<float> getImageBounds() const override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButton)
    };

    ~AbstractPanelController() override = default;
    void playPositionRequested(double seconds) override = 0;
    virtual void viewChanged() = 0;
};
