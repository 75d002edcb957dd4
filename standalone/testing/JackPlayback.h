#pragma once
// Playing an audio source through a JACK server's first output in a test, and watching what comes out.

#include "standalone/tracks/AudioController.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

// What a play-through saw: "" or what kept the device from opening, and the device's callbacks, the
// loudest sample after the first `samplesBeforeWatching` and the xruns.
struct JackPlayThrough
{
    juce::String error;
    int callbacks = 0;
    float peak = 0.0f;
    int xruns = 0;
};

// Message thread: plays `controller` through the JACK server's first output at `sampleRate` and
// `blockSize` from the start of the song while `whilePlaying` runs (it pumps the messages), then stops
// and closes the device.
JackPlayThrough PlayThroughJack(AudioController& controller, juce::AudioDeviceManager& devices, double sampleRate,
                                int blockSize, int samplesBeforeWatching, const std::function<void()>& whilePlaying);
