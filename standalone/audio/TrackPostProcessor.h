#pragma once
// The volume and pan stage after every track: "Volume" in dB (-100 is silence) applied at once, then
// a sin3dB pan whose two gains ramp over 50 ms at the device rate. A centred track at 0 dB passes
// unchanged, bit for bit. The values live in the track record; state save and restore do nothing.

#include "standalone/audio/PlainAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

class TrackPostProcessor : public PlainAudioProcessor
{
public:
    // Message thread.
    TrackPostProcessor();
    ~TrackPostProcessor() override;

    // Message thread (the graph prepares its nodes in its rebuild).
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    // Audio thread.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using PlainAudioProcessor::processBlock;

    // Message thread: the two parameters, index 0 and 1.
    juce::AudioParameterFloat& GetVolumeParameter() const { return *volume; }
    juce::AudioParameterFloat& GetPanParameter() const { return *pan; }

private:
    void SetPanTargets(float p);

    // The sin3dB rule's gains, worked out in double so that the centre is exactly 1.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> leftGain{1.0f};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> rightGain{1.0f};
    float lastPan = 0.0f;
    juce::AudioParameterFloat* volume = nullptr;
    juce::AudioParameterFloat* pan = nullptr;
};
