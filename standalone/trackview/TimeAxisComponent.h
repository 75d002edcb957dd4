#pragma once
// The time ruler above the track lanes: minutes and seconds or measure numbers, the two loop-range
// handles, and the gestures on it: a click sets the play position, a drag scrubs it, a drag in the
// 5-pixel top strip or on a handle sets the loop range, and the right button chooses seconds or bars
// for the ruler and the grid behind the lanes together. Message thread only.

#include "standalone/audio/IPlayControl.h"
#include "standalone/audio/ITrackControl.h"
#include "standalone/trackview/LoopMarker.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TimeAxisComponent : public juce::Component
{
public:
    // `timeDisplayMode` (0 seconds, 1 bars) belongs to the event display area and outlives the axis.
    TimeAxisComponent(IPlayControl& transport, ITrackControl& tracks, int* timeDisplayMode);
    ~TimeAxisComponent() override;

    void setScale(double pixelsPerSecond);
    void setOffset(double seconds);
    double getScale() const { return scale; }
    double getOffset() const { return offset; }

    const LoopMarker& getStartMarker() const { return startMarker; }
    const LoopMarker& getEndMarker() const { return endMarker; }
    // The strip at the top where a drag sets the loop range.
    juce::Rectangle<int> getLoopStrip() const { return {0, 0, getWidth(), juce::jmin(getHeight(), 5)}; }

    // The label of the seconds-mode tick at `seconds`: tenths from 200 pixels per second on.
    static juce::String tickLabel(double seconds, double pixelsPerSecond);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void placeMarkers();
    int toX(double seconds) const;
    double toTime(double x) const;
    void paintSeconds(juce::Graphics& g, double endTime);
    void showModeMenu();

    IPlayControl& transport;
    ITrackControl& tracks;
    LoopMarker startMarker{true};
    LoopMarker endMarker{false};
    double offset = 0.0;
    double scale = 100.0;
    int loopStartX = 0;
    int loopEndX = 0;
    int* timeDisplayMode;
    // Where the press of the current gesture landed, in axis coordinates.
    juce::Point<int> pressPosition;

    JUCE_DECLARE_WEAK_REFERENCEABLE(TimeAxisComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TimeAxisComponent)
};
