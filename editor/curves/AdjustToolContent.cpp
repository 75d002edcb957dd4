/*
 * Builds one tool button per table row, then sizes the list, which makes JUCE call resized to
 * stack the buttons in equal rows.
 */
#include "editor/curves/AdjustToolContent.h"

AdjustToolContent::AdjustToolContent(ControlPanelStatus& status, juce::ApplicationCommandManager& commandManager,
                                     const std::vector<AdjustToolInfo>& table, bool restricted)
{
    for (const auto& row : table)
    {
        auto button = std::make_unique<SimplifiedAdjustToolButton>(status, commandManager, row);
        addAndMakeVisible(*button);
        if (restricted && !row.inputExcitation)
            button->setEnabled(false);
        buttons.push_back(std::move(button));
    }
    // Set after the loop, because the size change lays out the buttons already stored; seven rows
    // give 104 by 182.
    setSize(104, 26 * static_cast<int>(buttons.size()));
}

void AdjustToolContent::resized()
{
    // An empty list would otherwise divide by zero below.
    if (buttons.empty())
        return;
    const int n = static_cast<int>(buttons.size());
    const int a = getHeight() / n;
    for (int i = 0; i < n; ++i)
        buttons[static_cast<size_t>(i)]->setBounds(0, i * a, juce::jmax(0, getWidth()), juce::jmax(0, a));
}
