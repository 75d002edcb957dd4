#pragma once
// One audio event on an audio track's lane: a block in the event's time span with its waveform and
// file name, tinted when selected. While its waveform overview is still loading, a 100 ms timer
// repaints it until the overview is ready. Message thread only.

#include "standalone/audio/ITrackControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioEventContent : public juce::Component, private juce::Timer
{
public:
    AudioEventContent(int trackIndex, int eventIndex, ITrackControl& tracks, double offset, double scale);
    ~AudioEventContent() override;

    int getTrackIndex() const { return trackIndex; }
    int getEventIndex() const { return eventIndex; }
    bool isSelected() const { return selected; }
    void setSelected(bool shouldBeSelected);
    void setOffset(double seconds) { offset = seconds; }
    void setScale(double pixelsPerSecond) { scale = pixelsPerSecond; }
    bool isWaitingForThumbnail() const { return isTimerRunning(); }

    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;

    const int trackIndex;
    const int eventIndex;
    ITrackControl& tracks;
    double offset;
    double scale;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioEventContent)
};
