#pragma once
// The common base of the event lanes: one horizontal strip per track, as tall as a track row, whose x
// axis is time (t = x / scale + offset). A press selects the lane's track unless it is a right-click on
// a lane already selected. Message thread only.

#include "standalone/audio/ITrackControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TrackEventPanel : public juce::Component
{
public:
    TrackEventPanel(int trackIndex, ITrackControl& tracks, double offset, double scale);

    virtual void setOffset(double seconds) = 0;
    virtual void setScale(double pixelsPerSecond) = 0;
    // Re-reads the track's selection flag and repaints.
    virtual void refresh() = 0;
    virtual bool hasSelectedEvents() const { return false; }
    virtual void removeSelectedEvents() {}

    int getTrackIndex() const { return trackIndex; }
    bool isTrackSelected() const { return selected; }
    double getOffset() const { return offset; }
    double getScale() const { return scale; }

    void mouseDown(const juce::MouseEvent& e) override;

protected:
    void readSelection();
    int toX(double seconds) const;
    double toTime(double x) const;
    // The selected fill and the outline both lanes paint first.
    void paintLaneBackground(juce::Graphics& g);
    void paintHoverOutline(juce::Graphics& g);

    const int trackIndex;
    ITrackControl& tracks;
    bool selected = false;
    double offset;
    double scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackEventPanel)
};
