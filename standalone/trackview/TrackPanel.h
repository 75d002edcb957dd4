#pragma once
// The multi-track view: the track list on the left, the event display area (ruler, lanes, horizontal
// scroll and zoom) on the right, and a 14-pixel column with the vertical scroll bar and zoom controls
// at the far right. It owns the row height and the vertical scroll position that the list and the
// lanes share, maps the wheel and the pinch to scrolling and zooming, scrolls while a drag nears an
// edge, and keeps its zoom and grid mode in the "GUIStatus" tree of the solution file.
// Message thread only; play positions reach setPlayPosition after the shell has re-posted them there.

#include "editor/widgets/ScaleBar.h"
#include "editor/widgets/ScaleBarButton.h"
#include "services/catalogue/SpeakerInformation_V2.h"
#include "standalone/audio/IPlayControl.h"
#include "standalone/audio/ITrackControl.h"
#include "standalone/trackview/EventDisplayArea.h"
#include "standalone/trackview/TrackListArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SpeakerDataDownloadManager;

class TrackPanel : public juce::Component,
                   public juce::ScrollBar::Listener,
                   public juce::Slider::Listener,
                   private juce::Timer
{
public:
    static constexpr int zoomInVerticalCommand = 8208;
    static constexpr int zoomOutVerticalCommand = 8209;

    // `commands` and `downloads` may be null.
    TrackPanel(ITrackControl& tracks, IPlayControl& transport, juce::ApplicationCommandManager* commands,
               std::vector<SpeakerInformation_V2> speakers, SpeakerDataDownloadManager* downloads);
    ~TrackPanel() override;

    // After the track set or a track's state changed: headers and lanes refreshed in place (false) or
    // created anew (true).
    void refreshTracks(bool rebuild);
    // A newer catalogue for every track header.
    void setSpeakers(const std::vector<SpeakerInformation_V2>& list) { trackList.setSpeakers(list); }
    void setPlayPosition(double seconds);
    // One second, or in bars mode the measure in force at the play position.
    void stepPlayPosition(bool backward);
    void zoomHorizontal(bool zoomIn);
    void zoomVertical(bool zoomIn);
    void resetView();
    void storeGUIStatus(juce::ValueTree& tree) const;
    void restoreGUIStatus(const juce::ValueTree& tree);
    void updateVerticalScrollRange();

    // Pixels of one track row for a vertical zoom value.
    static double rowHeightFor(double zoomValue);
    double getRowHeight() const { return rowHeightFor(verticalZoom.getValue()); }

    TrackListArea& getTrackList() { return trackList; }
    EventDisplayArea& getEventArea() { return eventArea; }
    juce::ScrollBar& getVerticalScrollBar() { return verticalBar; }
    ScaleBar& getVerticalZoom() { return verticalZoom; }
    ScaleBarButton& getZoomInButton() { return zoomInButton; }
    ScaleBarButton& getZoomOutButton() { return zoomOutButton; }
    bool isAutoScrolling() const { return isTimerRunning(); }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    void lookAndFeelChanged() override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    void sliderValueChanged(juce::Slider* slider) override;

private:
    void timerCallback() override;
    void readWheelSettings();
    bool isOverTimeStrips(const juce::MouseEvent& e) const;
    // Events that a child passed up to its parent arrive a second time through the mouse listener.
    bool isBubbledUp(const juce::MouseEvent& e) const
    {
        return e.eventComponent == this && e.originalComponent != this;
    }

    TrackListArea trackList;
    EventDisplayArea eventArea;
    ITrackControl& tracks;
    IPlayControl& transport;
    juce::ScrollBar verticalBar{true};
    ScaleBar verticalZoom;
    ScaleBarButton zoomInButton{true};
    ScaleBarButton zoomOutButton{false};
    bool reverseHorizontalScroll = false;
    bool reverseHorizontalZoom = false;
    bool reverseVerticalZoom = false;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar resizer{&layout, 1, true};
    double horizontalSpeed = 0.0;
    double verticalSpeed = 0.0;
    double playPosition = 0.0;
    // Where the current drag began, in panel coordinates: a press on a lane's block would otherwise move
    // with the block as the view scrolls under it.
    juce::Point<int> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackPanel)
};
