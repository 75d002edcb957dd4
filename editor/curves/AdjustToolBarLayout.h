#pragma once
// Where a panel controller puts its adjust tool bar: the tab bar when the free width F is more than
// 50 pixels per tab plus 10, min(100 per tab, F) wide; otherwise the simplified bar, min(F, 126) wide.
// Either is 26 pixels high and centred in the free area.

#include <juce_graphics/juce_graphics.h>

struct AdjustToolBarPlacement
{
    bool tabs; // the tab bar is shown, else the simplified bar
    juce::Rectangle<int> bounds;
};

AdjustToolBarPlacement placeAdjustToolBar(juce::Rectangle<int> freeArea, int numberOfTabs);
