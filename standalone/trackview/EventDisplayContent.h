#pragma once
// The stack of event lanes, one per track in track order, over the time grid (the ruler's ticks in
// seconds mode, the measure grid in bars mode). It is the drag container of the audio events: a block
// dropped on an audio track's row moves the dragged events there by the snapped time difference.
// Message thread only.

#include "standalone/audio/ITrackControl.h"
#include "standalone/trackview/TrackEventPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EventDisplayContent : public juce::Component, public juce::DragAndDropContainer, public juce::DragAndDropTarget
{
public:
    // `timeDisplayMode` belongs to the event display area; `commands` may be null.
    EventDisplayContent(ITrackControl& tracks, juce::ApplicationCommandManager* commands, const int* timeDisplayMode);
    ~EventDisplayContent() override;

    void setOffset(double seconds);
    void setScale(double pixelsPerSecond);
    void setRowHeight(double pixels) { rowHeight = pixels; }
    void setVerticalOffset(double pixels) { verticalOffset = pixels; }
    double getRowHeight() const { return rowHeight; }
    double getVerticalOffset() const { return verticalOffset; }

    // Refreshes every lane in place (false) or deletes them and creates one per track (true).
    void refreshLanes(bool rebuild);
    void layoutLanes();
    int getNumLanes() const { return lanes.size(); }
    TrackEventPanel* getLane(int index) const { return lanes[index]; }

    // The shift a drag of events by `shift` seconds becomes on the grid, its first event at `firstStart`.
    double snapShift(double shift, double firstStart) const;

    void resized() override;
    void paint(juce::Graphics& g) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    void deleteLanes();

    ITrackControl& tracks;
    juce::ApplicationCommandManager* commands;
    const int* timeDisplayMode;
    double offset = 0.0;
    double scale = 100.0;
    double rowHeight = 50.0;
    double verticalOffset = 0.0;
    juce::OwnedArray<TrackEventPanel> lanes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EventDisplayContent)
};
