#pragma once
// The view state of one main editor panel, shared by pointer with its children: the visible clock
// range, the visible vertical range, the second range (the range selected in the parameter panels)
// and the collective selected range across all panels, whose changes are announced.
//
// Message thread only: every member, the listeners' calls included.

#include <juce_core/juce_core.h>

class MainPanelStatus
{
public:
    class CollectiveSelectedRangeListener
    {
    public:
        virtual ~CollectiveSelectedRangeListener() = default;
        virtual void collectiveSelectedRangeChanged(MainPanelStatus& status) = 0;
    };

    // Read and written directly.
    int viewStart = 0; // clocks
    int viewEnd = 0;
    // The visible vertical window of the zoomable curves, normalised: -0.5 stands for a curve's
    // maximum and +0.5 for its minimum, so top <= bottom.
    double top = 0.0;
    double bottom = 0.0;
    int secondRangeStart = -1; // clocks, -1 when nothing is selected
    int secondRangeEnd = -1;

    int GetCollectiveSelectedStart() const { return collectiveStart_; }
    int GetCollectiveSelectedEnd() const { return collectiveEnd_; }
    // Stores the range and calls the listeners when it differs from the stored one; (-1, -1)
    // clears it.
    void SetCollectiveSelectedRange(int start, int end);

    void addCollectiveSelectedRangeListener(CollectiveSelectedRangeListener* listener) { listeners_.add(listener); }
    void removeCollectiveSelectedRangeListener(CollectiveSelectedRangeListener* listener)
    {
        listeners_.remove(listener);
    }

private:
    int collectiveStart_ = -1;
    int collectiveEnd_ = -1;
    juce::ListenerList<CollectiveSelectedRangeListener> listeners_;
};
