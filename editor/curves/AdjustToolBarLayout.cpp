/*
 * Chooses the bar by width: with 9 tabs, 460 free pixels still give the simplified bar, 461 the
 * tabs.
 */
#include "editor/curves/AdjustToolBarLayout.h"

AdjustToolBarPlacement placeAdjustToolBar(juce::Rectangle<int> freeArea, int numberOfTabs)
{
    const int free = freeArea.getWidth();
    const bool tabs = free > numberOfTabs * 50 + 10;
    const int width = tabs ? juce::jmin(numberOfTabs * 100, free) : juce::jmin(free, 126);
    return {tabs, juce::Rectangle<int>(juce::jmax(0, width), 26).withCentre(freeArea.getCentre())};
}
