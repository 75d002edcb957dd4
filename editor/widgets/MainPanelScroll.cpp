/*
 * Climbs from a nested panel to its closest scrollable ancestor and hands that the deltas.
 */
#include "editor/widgets/MainPanelScroll.h"

MainPanelScroll* MainPanelScroll::findAbove(juce::Component& from)
{
    // MainPanelScroll is not a Component, so each parent is cross-cast at run time.
    for (auto* parent = from.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* scroll = dynamic_cast<MainPanelScroll*>(parent))
            return scroll;
    return nullptr;
}

bool MainPanelScroll::scrollFrom(juce::Component& from, int clocks, double verticalFraction)
{
    auto* scroll = findAbove(from);
    if (scroll == nullptr)
        return false;
    scroll->scrollBy(clocks, verticalFraction);
    return true;
}
