#pragma once
// Playing an audio source through a JACK server's first output in a test, and watching what comes out.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

// Counts the device's callbacks and keeps the loudest output sample once `samplesBeforeWatching` have
// gone by. Audio thread: the callbacks; any thread: the counters.
struct PeakWatchingCallback : juce::AudioIODeviceCallback
{
    explicit PeakWatchingCallback(int samplesBeforeWatching) : samplesBeforeWatching(samplesBeforeWatching) {}

    void audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override { player.audioDeviceAboutToStart(device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    const int samplesBeforeWatching;
    juce::AudioSourcePlayer player;
    std::atomic<int> callbacks{0};
    std::atomic<float> peak{0.0f};
};

// Message thread: selects the JACK device type, opens its first output at `sampleRate` and
// `blockSize` with `callback` attached. "" when the device runs, else what went wrong.
juce::String OpenJackOutput(juce::AudioDeviceManager& devices, juce::AudioIODeviceCallback& callback, double sampleRate,
                            int blockSize);
// Message thread: detaches `callback`, closes the device and returns its xrun count.
int CloseJackOutput(juce::AudioDeviceManager& devices, PeakWatchingCallback& callback);
