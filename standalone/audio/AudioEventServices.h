#pragma once
// What every audio event of one controller shares: one background thread that reads the events'
// files ahead of playback, and one waveform-overview cache (one thread, room for 64 overviews).
// It must outlive every event that uses it.

#include <juce_audio_utils/juce_audio_utils.h>

class AudioEventServices
{
public:
    // Message thread: starts both threads.
    AudioEventServices();
    // Message thread: stops them.
    ~AudioEventServices();
    AudioEventServices(const AudioEventServices&) = delete;
    AudioEventServices& operator=(const AudioEventServices&) = delete;

    juce::TimeSliceThread& GetReadThread() { return readThread; }
    juce::AudioThumbnailCache& GetThumbnailCache() { return thumbnails; }

private:
    juce::TimeSliceThread readThread{"Audio event reading"};
    juce::AudioThumbnailCache thumbnails{64};
};
