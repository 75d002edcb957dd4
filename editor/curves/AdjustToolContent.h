#pragma once
// The call-out list of the simplified adjust tool bar: one button per adjust tool, 26 pixels each, 104
// wide. With the input-excitation restriction the tools that need the voice's own excitation are
// disabled (only in lists opened while it holds).
//
// Message thread. The status and command manager must outlive the list.

#include "editor/curves/SimplifiedAdjustToolButton.h"

#include <memory>
#include <vector>

class AdjustToolContent : public juce::Component
{
public:
    AdjustToolContent(ControlPanelStatus& status, juce::ApplicationCommandManager& commandManager,
                      const std::vector<AdjustToolInfo>& table, bool restricted);

    int getNumButtons() const { return static_cast<int>(buttons.size()); }
    SimplifiedAdjustToolButton& getButton(int row) const { return *buttons[static_cast<size_t>(row)]; }

    void resized() override;

private:
    std::vector<std::unique_ptr<SimplifiedAdjustToolButton>> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdjustToolContent)
};
