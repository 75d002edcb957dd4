#pragma once
// The lane of a song track: an overview of the track's sung notes along the time axis, tinted when
// the track is selected; a press selects the track. Message thread only.

#include "standalone/trackview/TrackEventPanel.h"

class PluginEventPanel : public TrackEventPanel
{
public:
    PluginEventPanel(int trackIndex, ITrackControl& tracks, double offset, double scale);

    void setOffset(double seconds) override;
    void setScale(double pixelsPerSecond) override;
    void refresh() override;

    void paint(juce::Graphics& g) override;

protected:
    // True while files are dragged over the lane.
    bool fileHover = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEventPanel)
};
