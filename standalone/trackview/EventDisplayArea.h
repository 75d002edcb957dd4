#pragma once
// The right-hand column of the track panel: the time ruler on top, the event lanes below it, and along
// the bottom the horizontal scroll bar (seconds), the zoom-out button, the scale slider (pixels per
// second, 1 to 10000, 100 at mid-travel) and the zoom-in button. It owns the time display mode (0
// seconds, 1 bars) that the ruler and the grid share, draws the play-head and follows it (page or
// centre mode, from the settings). Play-head moves are repainted by a 40 ms one-shot timer, and only in
// the play-head's old and new columns unless the view moved. Message thread only, timer included.

#include "editor/widgets/ScaleBar.h"
#include "editor/widgets/ScaleBarButton.h"
#include "standalone/audio/IPlayControl.h"
#include "standalone/audio/ITrackControl.h"
#include "standalone/trackview/EventDisplayContent.h"
#include "standalone/trackview/TimeAxisComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EventDisplayArea : public juce::Component,
                         public juce::ScrollBar::Listener,
                         public juce::Slider::Listener,
                         private juce::Timer
{
public:
    static constexpr int zoomInCommand = 8206;
    static constexpr int zoomOutCommand = 8207;

    // `commands` may be null (no zoom buttons bound).
    EventDisplayArea(ITrackControl& tracks, IPlayControl& transport, juce::ApplicationCommandManager* commands);
    ~EventDisplayArea() override;

    void setLaneHeight(double pixels);
    void setVerticalScroll(double pixels);
    // Refreshes the lanes in place (true) or rebuilds them (false).
    void refreshLanes(bool refreshOnly);
    // The time range: never shorter than it was, than 180 s or than the longest track; the visible
    // length follows the width and the zoom around the same centre.
    void updateScrollRange();
    // The wheel as the track panel hands it on, deltas possibly changed: scrolls or zooms in time.
    void handleWheel(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    void setPlayPosition(double seconds);

    double getPlayPosition() const { return playPosition; }
    // How often the play-head has been repainted since construction.
    int getPlayHeadRepaints() const { return playHeadRepaints; }
    // A play-head repaint is held back, to come with the next tick (message thread).
    bool isPlayHeadRepaintPending() const { return isTimerRunning(); }
    int getTimeDisplayMode() const { return displayMode; }
    void setTimeDisplayMode(int mode);
    double getScale() const { return scaleSlider.getValue(); }
    double getOffset() const { return scrollBar.getCurrentRangeStart(); }
    // Where the track panel hands a plain wheel on to scroll in time: the ruler and the bottom row.
    bool isOverTimeStrips(juce::Point<int> local) const;

    TimeAxisComponent& getTimeAxis() { return timeAxis; }
    EventDisplayContent& getContent() { return content; }
    juce::ScrollBar& getScrollBar() { return scrollBar; }
    ScaleBar& getScaleSlider() { return scaleSlider; }
    ScaleBarButton& getZoomInButton() { return zoomInButton; }
    ScaleBarButton& getZoomOutButton() { return zoomOutButton; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    // Wheel events reach the track panel, which hands them on through handleWheel.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void lookAndFeelChanged() override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    void sliderValueChanged(juce::Slider* slider) override;

private:
    // A scroll bar that leaves the wheel to the track panel, so one notch is not applied twice.
    struct TimeScrollBar : juce::ScrollBar
    {
        TimeScrollBar() : juce::ScrollBar(false) {}
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    };

    void timerCallback() override;
    void readAutoScrollSettings();
    void setVisibleRange(double start, double length);
    // The pixels the play-head covers when drawn at the play position; empty when out of view.
    juce::Rectangle<int> playHeadColumn() const;

    ITrackControl& tracks;
    IPlayControl& transport;
    int displayMode = 1;
    TimeAxisComponent timeAxis;
    TimeScrollBar scrollBar;
    ScaleBar scaleSlider;
    ScaleBarButton zoomInButton{true};
    ScaleBarButton zoomOutButton{false};
    EventDisplayContent content;
    bool autoScroll = false;
    int autoScrollMode = 0;
    double playPosition = 0.0;
    // Where the play-head may still show on screen: repainted with its new column.
    juce::RectangleList<int> paintedColumns;
    int playHeadRepaints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EventDisplayArea)
};
