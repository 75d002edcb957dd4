#pragma once
// The audio source that a device drives for the shell: it forwards the device's preparation to the
// controller and renders each block through it, except while the graph is in non-real-time mode (an
// export renders the graph itself then) or there is no controller.

#include "standalone/tracks/AudioController.h"

#include <juce_audio_basics/juce_audio_basics.h>

class ControllerAudioSource : public juce::AudioSource
{
public:
    // Message thread. `controller` may be null; it must outlive its use here.
    explicit ControllerAudioSource(AudioController* controller) : controller(controller) {}

    // Message thread (the device start).
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    // Audio thread.
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

private:
    AudioController* controller;
};
