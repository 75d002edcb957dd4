#pragma once
// One tab of the adjust tool bar: the tool's colour, icon and name, and at its right end an eye button
// that shows the tool's panel beside the main one. A click on the tab asks for the tool's command; the
// eye changes which panels are shown (see AdjustToolParts) and tells the nearest panel controller.
//
// Message thread. The status and command manager must outlive the button.

#include "editor/curves/AdjustToolInfo.h"

#include "document/ControlPanelStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AdjustToolButton : public juce::TabBarButton,
                         public juce::Button::Listener,
                         public ControlPanelStatus::DisplayPanelListener
{
public:
    // The eye: the picture on the button's background, inset by 2 pixels.
    class SubPanelButton : public juce::DrawableButton
    {
    public:
        SubPanelButton() : juce::DrawableButton({}, juce::DrawableButton::ImageOnButtonBackground) {}
        juce::Rectangle<float> getImageBounds() const override;
    };

    AdjustToolButton(const juce::String& name, juce::TabbedButtonBar& owner, ControlPanelStatus& status,
                     juce::ApplicationCommandManager& commandManager, const AdjustToolInfo& row);
    ~AdjustToolButton() override;

    const AdjustToolInfo& getRow() const { return row; }
    SubPanelButton& getEyeButton() { return eye; }
    const juce::Drawable* getIcon() const { return icon.get(); }
    juce::Colour getToolColour() const { return toolColour; }

    void lookAndFeelChanged() override;
    void resized() override;
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    int getBestTabLength(int depth) override;
    void buttonClicked(juce::Button*) override;
    void displayPanelsChanged(ControlPanelStatus&) override;

private:
    void updatePictures();

    std::unique_ptr<juce::Drawable> icon;
    juce::Colour toolColour;
    SubPanelButton eye;
    ControlPanelStatus& status;
    juce::ApplicationCommandManager& commandManager;
    const AdjustToolInfo row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdjustToolButton)
};
