#include "standalone/testing/JackPlayback.h"

#include <algorithm>
#include <cmath>

void PeakWatchingCallback::audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out,
                                                            int numOut, int samples,
                                                            const juce::AudioIODeviceCallbackContext& context)
{
    player.audioDeviceIOCallbackWithContext(in, numIn, out, numOut, samples, context);
    if (callbacks++ * samples < samplesBeforeWatching)
        return;
    float loudest = peak.load();
    for (int c = 0; c < numOut; ++c)
        for (int i = 0; i < samples; ++i)
            loudest = std::max(loudest, std::abs(out[c][i]));
    peak.store(loudest);
}

juce::String OpenJackOutput(juce::AudioDeviceManager& devices, juce::AudioIODeviceCallback& callback, double sampleRate,
                            int blockSize)
{
    devices.getAvailableDeviceTypes();
    devices.setCurrentAudioDeviceType("JACK", true);
    auto* jack = devices.getCurrentDeviceTypeObject();
    if (jack == nullptr || jack->getTypeName() != "JACK")
        return "no JACK device type";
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
    if (device->getCurrentSampleRate() != sampleRate)
        return "the device runs at " + juce::String(device->getCurrentSampleRate());
    return {};
}

int CloseJackOutput(juce::AudioDeviceManager& devices, PeakWatchingCallback& callback)
{
    const int xruns = devices.getXRunCount();
    devices.removeAudioCallback(&callback);
    devices.closeAudioDevice();
    callback.player.setSource(nullptr);
    return xruns;
}
