#pragma once
// The stack of event lanes, one per track in track order, over the time grid (the ruler's ticks in
// seconds mode, the measure grid in bars mode). It hosts the drags of the audio events inside its
// lanes: while one is over it, it shows where the events would land, and a drop on an audio track's
// row moves them there by the snapped time difference. It also takes files from the desktop: an audio
// file dropped where no lane takes it becomes a new audio track at the end. Message thread only.

#include "standalone/audio/ITrackControl.h"
#include "standalone/trackview/TrackEventPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class EventDisplayContent : public juce::Component,
                            public juce::DragAndDropContainer,
                            public juce::DragAndDropTarget,
                            public juce::FileDragAndDropTarget
{
public:
    // `displayMode` belongs to the event display area; `commands` may be null.
    EventDisplayContent(ITrackControl& tracks, juce::ApplicationCommandManager* commands, const int* displayMode);
    ~EventDisplayContent() override;

    void setOffset(double seconds);
    void setScale(double pixelsPerSecond);
    void setLaneHeight(double pixels) { laneHeight = pixels; }
    void setVerticalScroll(double pixels) { verticalScroll = pixels; }
    double getLaneHeight() const { return laneHeight; }
    double getVerticalScroll() const { return verticalScroll; }
    double getOffset() const { return viewStart; }
    double getScale() const { return pixelsPerSecond; }

    // Every lane re-reads its track (true), or all are deleted and one is created per track (false).
    void rebuildLanes(bool refreshOnly);
    void layoutLanes();
    int getNumLanes() const { return lanes.size(); }
    TrackEventPanel* getLane(int index) const { return lanes[index]; }
    // The track whose row holds `y` (lanes coordinates); may be past the last track or negative.
    int trackAt(int y) const;

    // Seconds mode: the correction that puts `seconds` on the zoom's time grid (0 from 200 px/s on).
    double getTimeGridSnapOffset(double seconds) const;
    bool isFileHovering() const { return fileHover; }
    bool isEventDragOver() const { return currentDrag.has_value(); }

    // Whether a desktop file of this path is one the lanes take: an audio file (its extension in any
    // case) or a score or track file (the exact extension).
    static bool isInterestingFile(const juce::String& path);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    struct EventDrag
    {
        int sourceTrack = 0;
        juce::Array<int> events;
        double pressTime = 0.0;
    };
    // The drag's description read, or nothing when it is not one of ours.
    static std::optional<EventDrag> readDrag(const juce::var& description);
    // The snapped time shift of a drag whose pointer is at `x`.
    double dragDelta(const EventDrag& drag, int x) const;
    int rowHeight() const;
    void deleteLanes();
    void paintDragPreview(juce::Graphics& g, const SourceDetails& details);

    ITrackControl& tracks;
    juce::ApplicationCommandManager* commands;
    const int* displayMode;
    double viewStart = 0.0;
    double pixelsPerSecond = 100.0;
    double laneHeight = 50.0;
    double verticalScroll = 0.0;
    juce::OwnedArray<TrackEventPanel> lanes;
    bool fileHover = false;
    std::optional<SourceDetails> currentDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EventDisplayContent)
};
