#pragma once
// The sung audition: a key on MIDI channel 2 sung as one short note by the track's voice, through an
// AuditionSinger that prepares each excerpt on its own worker. Pulling thread (the synthesiser calls
// every override from its render).

#include "document/AuditionSinger.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

struct SingerSound : juce::SynthesiserSound
{
    bool appliesToNote(int) override { return true; }
    bool appliesToChannel(int channel) override { return channel == 2; }
};

class SingerVoice : public juce::SynthesiserVoice
{
public:
    explicit SingerVoice(std::shared_ptr<AuditionSinger> singer);

    bool canPlaySound(juce::SynthesiserSound*) override;
    void setCurrentPlaybackSampleRate(double newRate) override;
    void startNote(int key, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote(float velocity, bool allowTailOff) override;
    void pitchWheelMoved(int) override {}
    void controllerMoved(int, int) override {}
    void renderNextBlock(juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    std::shared_ptr<AuditionSinger> singer;
    std::vector<double> samples;
};
