#pragma once
// One row of the simplified bar's tool list: the tool's colour stripe, icon, name and eye, drawn as
// selected while its panel is the main display panel. A click asks for the tool's command; the eye
// works as on the tab bar.
//
// Message thread. The status and command manager must outlive the button.

#include "editor/curves/AdjustToolButton.h"

class SimplifiedAdjustToolButton : public juce::Button,
                                   public juce::Button::Listener,
                                   public ControlPanelStatus::DisplayPanelListener
{
public:
    SimplifiedAdjustToolButton(ControlPanelStatus& status, juce::ApplicationCommandManager& commandManager,
                               const AdjustToolInfo& row);
    ~SimplifiedAdjustToolButton() override;

    const AdjustToolInfo& getRow() const { return row; }
    AdjustToolButton::SubPanelButton& getEyeButton() { return eye; }
    const juce::Drawable* getIcon() const { return icon.get(); }
    bool isSelected() const { return row.panelType == status.GetMainDisplayPanel(); }

    void resized() override;
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    void buttonClicked(juce::Button*) override;
    void displayPanelsChanged(ControlPanelStatus&) override;

private:
    void updatePictures();

    std::unique_ptr<juce::Drawable> icon;
    juce::Colour toolColour;
    AdjustToolButton::SubPanelButton eye;
    ControlPanelStatus& status;
    juce::ApplicationCommandManager& commandManager;
    const AdjustToolInfo row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SimplifiedAdjustToolButton)
};
