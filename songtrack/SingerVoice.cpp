#include "editor/pianoroll/SingerVoice.h"

#include <algorithm>

SingerVoice::SingerVoice(std::shared_ptr<AuditionSinger> singer) : singer(std::move(singer)) {}

bool SingerVoice::canPlaySound(juce::SynthesiserSound* sound)
{
    return dynamic_cast<SingerSound*>(sound) != nullptr;
}

void SingerVoice::setCurrentPlaybackSampleRate(double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate(newRate);
    singer->Stop();
}

void SingerVoice::startNote(int key, float velocity, juce::SynthesiserSound*, int)
{
    singer->Start(key, velocity, getSampleRate());
}

void SingerVoice::stopNote(float, bool)
{
    // No tail: the excerpt ends with the key.
    singer->Stop();
    clearCurrentNote();
}

void SingerVoice::renderNextBlock(juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (!isVoiceActive())
        return;
    singer->Render(numSamples, samples);
    const int count = std::min(numSamples, static_cast<int>(samples.size()));
    for (int i = 0; i < count; ++i)
    {
        const float value =
            juce::jlimit(-1.0f, 1.0f, static_cast<float>(samples[static_cast<std::size_t>(i)] / 32768.0));
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.addSample(channel, startSample + i, value);
    }
    // The rest of the block is silent: the source cleared it before rendering.
}
