/*
 * Plays a controller through a JACK output and measures what reaches the device. The controller is
 * wrapped in an audio source, a player pulls blocks from it, and a callback around that player
 * counts blocks and tracks the peak on the audio thread. The device is opened first, the transport
 * runs around the caller's function, and the counters are read after the device has closed.
 */
#include "standalone/testing/JackPlayback.h"

#include "standalone/tracks/ControllerAudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{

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

void PeakWatchingCallback::audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out,
                                                            int numOut, int samples,
                                                            const juce::AudioIODeviceCallbackContext& context)
{
    // The player fills the output first; the scan below reads the finished block from the same
    // buffers.
    player.audioDeviceIOCallbackWithContext(in, numIn, out, numOut, samples, context);
    // The count before this block times the block size gives the samples gone by. With 512-sample
    // blocks and a limit of 1024, the blocks at 0 and 512 are skipped and the third one is
    // measured.
    if (callbacks++ * samples < samplesBeforeWatching)
        return;
    float loudest = peak.load();
    for (int c = 0; c < numOut; ++c)
        for (int i = 0; i < samples; ++i)
            loudest = std::max(loudest, std::abs(out[c][i]));
    // The audio thread is the sole writer, so a plain load and store is enough without a
    // compare-and-swap.
    peak.store(loudest);
}

// Selects the JACK device type, opens its first output at `sampleRate` and `blockSize` with `callback`
// attached. "" when the device runs, else what went wrong.
juce::String OpenJackOutput(juce::AudioDeviceManager& devices, juce::AudioIODeviceCallback& callback, double sampleRate,
                            int blockSize)
{
    // Called for its side effect: JUCE builds its list of device types here, and a type can be
    // selected by name once it is listed.
    devices.getAvailableDeviceTypes();
    devices.setCurrentAudioDeviceType("JACK", true);
    auto* jack = devices.getCurrentDeviceTypeObject();
    // Selecting an unknown type name changes nothing and reports nothing, so the type now current
    // is checked instead.
    if (jack == nullptr || jack->getTypeName() != "JACK")
        return "no JACK device type";
    // JUCE requires a scan before the device names are read.
    jack->scanForDevices();
    const auto outputs = jack->getDeviceNames(false);
    if (outputs.isEmpty())
        return "the JACK type sees no server";

    devices.addAudioCallback(&callback);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = outputs[0];
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = true;
    setup.sampleRate = sampleRate;
    setup.bufferSize = blockSize;
    if (const auto error = devices.setAudioDeviceSetup(setup, true); error.isNotEmpty())
        return error;
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return "no device after the set-up";
    // JACK's rate is set by the server, so the request may not be met. Asking for 44100 from a
    // server at 48000 ends here with an error.
    if (device->getCurrentSampleRate() != sampleRate)
        return "the device runs at " + juce::String(device->getCurrentSampleRate());
    return {};
}

// Detaches `callback`, closes the device and returns its xrun count.
int CloseJackOutput(juce::AudioDeviceManager& devices, PeakWatchingCallback& callback)
{
    // Read while the device is still open, because the device's own count goes away with it.
    const int xruns = devices.getXRunCount();
    devices.removeAudioCallback(&callback);
    devices.closeAudioDevice();
    callback.player.setSource(nullptr);
    return xruns;
}

} // namespace

JackPlayThrough PlayThroughJack(AudioController& controller, juce::AudioDeviceManager& devices, double sampleRate,
                                int blockSize, int samplesBeforeWatching, const std::function<void()>& whilePlaying)
{
    // Declared before the callback whose player points to it, so it is destroyed after that
    // callback.
    ControllerAudioSource source(&controller);
    PeakWatchingCallback watching(samplesBeforeWatching);
    watching.player.setSource(&source);
    JackPlayThrough seen;
    seen.error = OpenJackOutput(devices, watching, sampleRate, blockSize);
    if (seen.error.isEmpty())
    {
        controller.TransportPlay(true, false);
        whilePlaying();
        controller.TransportPlay(false, false);
    }
    // Runs after a failed opening too, since the callback may already be attached by then. Once
    // the device is closed the counters no longer change.
    seen.xruns = CloseJackOutput(devices, watching);
    seen.callbacks = watching.callbacks.load();
    seen.peak = watching.peak.load();
    return seen;
}
