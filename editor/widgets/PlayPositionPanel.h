#pragma once
// The play cursor over the editor's panels: a white one-pixel line from y = 2 down and a 9 x 6 px
// head, at the play position within the visible clock range of the editor's MainPanelStatus. It paints
// nothing else and takes no mouse events. The owner feeds it the position and decides when it is drawn
// again: setPosition never repaints.
//
// Message thread only.

#include "document/MainPanelStatus.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PlayPositionPanel : public juce::Component
{
public:
    // `view` (not owned) must outlive the panel; its viewStart and viewEnd are read at each paint.
    explicit PlayPositionPanel(const MainPanelStatus* view);

    // Clocks.
    void setPosition(double clock);
    double getPosition() const { return position; }

    // Nothing when the visible range is empty (end <= start).
    void paint(juce::Graphics& g) override;

private:
    const MainPanelStatus* view;
    double position = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayPositionPanel)
};

// The play head's time in seconds; 0 when the position carries none. Any thread.
double getPlayHeadSeconds(const juce::AudioPlayHead::PositionInfo& position);
