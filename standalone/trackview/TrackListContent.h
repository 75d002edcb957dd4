#pragma once
// The stack of track headers under the track list's strip: one TrackInfoPanel per track, at the row
// height and vertical offset the track panel shares with the event lanes, so that header i and lane i
// cover the same rows. Dragging a header (or its name) moves the selected track to the gap nearest the
// pointer; a right click on the empty part offers to add a track. Message thread.

#include "standalone/trackview/TrackInfoPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class TrackListContent : public juce::Component
{
public:
    // `speakers` and `downloads` go to every header. `voicesFolder`: the settings' singer voices
    // folder unless given (tests).
    TrackListContent(ITrackControl& control, std::vector<SpeakerInformation_V2> speakers,
                     SpeakerDataDownloadManager* downloads, std::optional<juce::File> voicesFolder = std::nullopt);
    ~TrackListContent() override;

    // Store the value, refresh the headers in place and lay them out.
    void setRowHeight(double pixels);
    void setVerticalOffset(double pixels);
    double getRowHeight() const { return rowHeight; }
    double getVerticalOffset() const { return verticalOffset; }

    // refreshOnly: every header re-reads its track. Otherwise every header is deleted and one is made
    // per track anew.
    void rebuildHeaders(bool refreshOnly);
    // A newer catalogue, for every header now and later.
    void setSpeakers(const std::vector<SpeakerInformation_V2>& list);
    // Header i at (0, -int(offset) + i * int(row height), width, int(row height)).
    void layoutHeaders();

    int getNumHeaders() const { return static_cast<int>(headers.size()); }
    TrackInfoPanel* getHeader(int index) const;
    // The gap where dragged tracks would go; -1 when no header is being dragged.
    int getDropIndex() const { return dropIndex; }
    // The gap nearest to y (content coordinates), 0 to the track count.
    int dropIndexAt(int y) const;

    // The two items of the plus button and of the empty part's menu.
    static juce::PopupMenu createAddTrackMenu();
    // Shows that menu; its choice appends a song (1) or an audio (2) track.
    static void showAddTrackMenu(ITrackControl& control, juce::Component& owner);

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    bool isHeaderOrItsName(const juce::Component* component) const;

    ITrackControl& control;
    std::vector<SpeakerInformation_V2> speakers;
    SpeakerDataDownloadManager* downloads;
    std::optional<juce::File> voicesFolder;
    double rowHeight = 50.0;
    double verticalOffset = 0.0;
    int dropIndex = -1;
    std::vector<std::unique_ptr<TrackInfoPanel>> headers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackListContent)
};
