#pragma once
// The compact adjust tool bar for a narrow editor: the current tool between a previous and a next arrow
// (commands 41 and 40). A click on the current tool opens a call-out list of every tool in the bar's
// parent, built anew each time; choosing a tool there leaves the list open.
//
// Message thread. The status and command manager must outlive the bar.

#include "editor/curves/AdjustToolContent.h"

class SimplifiedAdjustToolBar : public juce::Component, public ControlPanelStatus::DisplayPanelListener
{
public:
    // The tool shown: its colour stripe, icon and name.
    class CurrentToolButton : public juce::Button
    {
    public:
        CurrentToolButton() : juce::Button("CurrentToolButton") {}
        // Copies the row and its icon (kept white; an icon that does not parse keeps the previous one).
        void setTool(const AdjustToolInfo& row);
        const juce::String& getToolName() const { return tool.shortName; }
        const juce::Drawable* getIcon() const { return icon.get(); }
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        AdjustToolInfo tool{};
        std::unique_ptr<juce::Drawable> icon;
    };

    // An open angle pointing left (previous) or right (next).
    class CustomArrowButton : public juce::Button
    {
    public:
        explicit CustomArrowButton(bool pointsRight);
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::Path arrow;
    };

    SimplifiedAdjustToolBar(ControlPanelStatus& status, juce::ApplicationCommandManager& commandManager);
    ~SimplifiedAdjustToolBar() override;

    // Set while the voice's excitation comes from incoming audio (effect builds): lists opened from then
    // on disable the tools without the input-excitation flag.
    void setInputExcitationRestriction(bool restricted) { restriction = restricted; }
    bool getInputExcitationRestriction() const { return restriction; }

    CurrentToolButton& getCurrentToolButton() { return currentTool; }
    CustomArrowButton& getNextButton() { return next; }
    CustomArrowButton& getPreviousButton() { return previous; }

    void resized() override;
    void displayPanelsChanged(ControlPanelStatus&) override;

private:
    void openToolList();
    void showMainPanelTool();

    CurrentToolButton currentTool;
    CustomArrowButton next{true};
    CustomArrowButton previous{false};
    ControlPanelStatus& status;
    juce::ApplicationCommandManager& commandManager;
    const std::vector<AdjustToolInfo>* table;
    bool restriction = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SimplifiedAdjustToolBar)
};
