/*
 * Keeps tabs, table rows and saved mask bits on one shared index, so row i is tab i and bit i. The
 * status decides which tab is current: the constructor and displayPanelsChanged both look up its
 * main panel in the table, and saveState writes out what it reports. restoreState writes only to
 * the status and never touches the tabs itself.
 */
#include "editor/curves/AdjustToolBar.h"

#include "editor/widgets/AbstractPanelController.h"

namespace
{

const juce::Identifier statusType{"AdjustToolBarStatus"};
const juce::Identifier mainPanelKey{"MainPanel"};
const juce::Identifier subPanelKey{"SubPanel"};

} // namespace

// The table is filled before the body runs because addTab calls back into createTabButton, which
// reads it. Inserting at -1 appends, which keeps the tabs in row order.
AdjustToolBar::AdjustToolBar(ControlPanelStatus& s, juce::ApplicationCommandManager& manager)
    : juce::TabbedButtonBar(juce::TabbedButtonBar::TabsAtTop), status(s), commandManager(manager),
      table(adjustToolTable())
{
    // A tab asks for 100 pixels (getBestTabLength), so 0.5 lets it shrink to 50, the width per tab
    // that placeAdjustToolBar counts on.
    setMinimumTabScaleFactor(0.5);
    status.addDisplayPanelListener(this);
    setColour(juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);
    for (const auto& row : table)
        addTab(row.shortName, findColour(row.colourId), -1);
    // JUCE makes the first tab current as it is added; the main panel's tab is the one to show.
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
        if (table[static_cast<size_t>(i)].panelType == status.GetMainDisplayPanel())
        {
            setCurrentTabIndex(i);
            break;
        }
}

AdjustToolBar::~AdjustToolBar()
{
    status.removeDisplayPanelListener(this);
}

juce::TabBarButton* AdjustToolBar::createTabButton(const juce::String& tabName, int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= static_cast<int>(table.size()))
        return nullptr;
    return new AdjustToolButton(tabName, *this, status, commandManager, table[static_cast<size_t>(tabIndex)]);
}

void AdjustToolBar::currentTabChanged(int, const juce::String&)
{
    // Every tab redraws its icon and eye: the current tab's turn black.
    sendLookAndFeelChange();
}

// When the main panel has no row in the table, the loop runs out and the current tab stays as it
// was.
void AdjustToolBar::displayPanelsChanged(ControlPanelStatus&)
{
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
    {
        if (table[static_cast<size_t>(i)].panelType != status.GetMainDisplayPanel())
            continue;
        // Leaving here keeps viewChanged for notifications that really move the tab.
        if (i == getCurrentTabIndex())
            return;
        setCurrentTabIndex(i);
        if (auto* controller = findParentComponentOfClass<AbstractPanelController>())
            controller->viewChanged();
        return;
    }
}

void AdjustToolBar::saveState(juce::ValueTree& parent) const
{
    // Dropping the earlier child first keeps a repeated save from piling up duplicates. The null
    // undo manager keeps the change out of any undo history.
    parent.removeChild(parent.getChildWithName(statusType), nullptr);
    juce::ValueTree child(statusType);
    int mask = 0;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const int type = table[i].panelType;
        if (type == status.GetMainDisplayPanel())
            child.setProperty(mainPanelKey, type, nullptr);
        // With the panels of rows 0 and 2 shown, the mask is 1 | 4 = 5.
        if (status.IsPanelDisplayed(type))
            mask |= 1 << i;
    }
    child.setProperty(subPanelKey, mask, nullptr);
    parent.appendChild(child, nullptr);
}

void AdjustToolBar::restoreState(const juce::ValueTree& parent)
{
    const auto child = parent.getChildWithName(statusType);
    if (!child.isValid())
        return;
    if (child.hasProperty(mainPanelKey))
    {
        // Read wide: a damaged file's number must not wrap onto a panel type.
        const auto saved = static_cast<juce::int64>(child[mainPanelKey]);
        const juce::int64 type = saved == 10 ? 9 : saved;
        for (const auto& row : table)
            if (row.panelType == type)
            {
                status.SetMainDisplayPanel(row.panelType);
                break;
            }
    }
    if (child.hasProperty(subPanelKey))
    {
        const auto mask = static_cast<juce::int64>(child[subPanelKey]);
        std::vector<int> types;
        // Bits beyond the last row are ignored; a mask of 5 gives rows 0 and 2. An empty result
        // leaves the shown panels alone.
        for (size_t i = 0; i < table.size(); ++i)
            if ((mask >> i) & 1)
                types.push_back(table[i].panelType);
        if (!types.empty())
            status.ShowPanels(types);
    }
}
