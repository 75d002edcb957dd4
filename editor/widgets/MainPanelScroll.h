#pragma once
// The main panel's scroll operation, reached without a pointer to the main panel: a panel inside it
// finds the nearest enclosing component that implements this, the way a status report finds its
// StatusBarContainer. The main panel moves its scroll bars, the visible range follows and it lays out
// its note layer again. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class MainPanelScroll
{
public:
    // Horizontal delta in clocks, vertical delta as a fraction of the vertical range.
    virtual void scrollBy(int clocks, double verticalFraction) = 0;

    // The nearest implementation among `from`'s parents (from itself excluded), or nullptr.
    static MainPanelScroll* findAbove(juce::Component& from);
    // Scrolls the nearest enclosing main panel; false when there is none.
    static bool scrollFrom(juce::Component& from, int clocks, double verticalFraction);

protected:
    ~MainPanelScroll() = default;
};
