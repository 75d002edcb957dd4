#pragma once
// The adjust tool bar: one tab per adjust tool. A tab asks for its tool's command, whose target makes
// the tool's panel the main display panel; the bar follows the status, making the main panel's tab
// current. Also saves and restores the choice with the editor state ("AdjustToolBarStatus").
//
// Message thread. The status and command manager must outlive the bar.

#include "editor/curves/AdjustToolButton.h"

#include <vector>

class AdjustToolBar : public juce::TabbedButtonBar, public ControlPanelStatus::DisplayPanelListener
{
public:
    AdjustToolBar(ControlPanelStatus& status, juce::ApplicationCommandManager& commandManager);
    ~AdjustToolBar() override;

    // Replaces the child "AdjustToolBarStatus" of `parent`: "MainPanel" (the main panel's type, when it
    // is a row's) and "SubPanel" (bit i set when row i's panel is shown).
    void saveState(juce::ValueTree& parent) const;
    // Reads that child when present: "MainPanel" (10 counts as 9; other values no row has change
    // nothing), then the "SubPanel" rows' panels shown at once.
    void restoreState(const juce::ValueTree& parent);

    AdjustToolButton* getToolButton(int row) const { return dynamic_cast<AdjustToolButton*>(getTabButton(row)); }

    void currentTabChanged(int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    juce::TabBarButton* createTabButton(const juce::String& tabName, int tabIndex) override;
    void displayPanelsChanged(ControlPanelStatus&) override;

private:
    // The tabs are the table's rows: JUCE uses whatever createTabButton returns unchecked, so no other
    // tab may be added.
    using juce::TabbedButtonBar::addTab;

    ControlPanelStatus& status;
    juce::ApplicationCommandManager& commandManager;
    const std::vector<AdjustToolInfo> table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdjustToolBar)
};
