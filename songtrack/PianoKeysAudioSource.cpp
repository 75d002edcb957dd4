#include "editor/pianoroll/PianoKeysAudioSource.h"

#include "document/LyricRules.h"
#include "editor/pianoroll/SingerVoice.h"

#include <cmath>

PianoKeysAudioSource::PianoKeysAudioSource(juce::MidiKeyboardState& keyboardState) : keyboardState(keyboardState)
{
    useSineWaveVoice();
}

void PianoKeysAudioSource::prepareToPlay(int, double sampleRate)
{
    synthesiser.setCurrentPlaybackSampleRate(sampleRate);
}

void PianoKeysAudioSource::releaseResources()
{
    clearVoicesAndSounds();
}

void PianoKeysAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& region)
{
    region.clearActiveBufferRegion();
    juce::MidiBuffer events;
    keyboardState.processNextMidiBuffer(events, region.startSample, region.numSamples, true);
    synthesiser.renderNextBlock(*region.buffer, events, region.startSample, region.numSamples);
}

void PianoKeysAudioSource::useSineWaveVoice()
{
    synthesiser.addVoice(new SineWaveVoice());
    synthesiser.addSound(new SineWaveSound());
}

void PianoKeysAudioSource::clearVoicesAndSounds()
{
    // Each takes the synthesiser's lock.
    synthesiser.clearVoices();
    synthesiser.clearSounds();
    // The last reference: the worker is joined and the engine finalised without the lock.
    audition.reset();
}

void PianoKeysAudioSource::useSingerVoice(const AuditionSinger::Setup& setup, AuditionSinger::EngineFactory factory)
{
    clearVoicesAndSounds();
    useSineWaveVoice();
    audition = std::make_shared<AuditionSinger>(setup, std::move(factory));
    auto* voice = new SingerVoice(audition);
    // The synthesiser passes its rate to voices as they are added.
    synthesiser.addVoice(voice);
    synthesiser.addSound(new SingerSound());
}

void PianoKeysAudioSource::resetToSineWaveVoice()
{
    clearVoicesAndSounds();
    useSineWaveVoice();
}

bool SineWaveVoice::canPlaySound(juce::SynthesiserSound* sound)
{
    return dynamic_cast<SineWaveSound*>(sound) != nullptr;
}

void SineWaveVoice::startNote(int key, float velocity, juce::SynthesiserSound*, int)
{
    angle = 0.0;
    tailLevel = 0.0;
    tailFactor = 0.99;
    step = juce::MathConstants<double>::twoPi * 440.0 * std::pow(2.0, (key - 69) / 12.0) / getSampleRate();
    if (velocity != 1.0f)
    {
        tailLevel = 1.0;
        tailFactor = 0.9999;
    }
}

void SineWaveVoice::stopNote(float, bool allowTailOff)
{
    if (allowTailOff)
    {
        if (tailLevel == 0.0)
            tailLevel = 1.0;
        return;
    }
    clearCurrentNote();
    step = 0.0;
}

void SineWaveVoice::renderNextBlock(juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    for (int i = startSample; i < startSample + numSamples && step != 0.0; ++i)
    {
        double value = std::sin(angle) * level;
        if (tailLevel > 0.0)
            value *= tailLevel;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.addSample(channel, i, static_cast<float>(value));
        angle += step;
        if (tailLevel > 0.0)
        {
            tailLevel *= tailFactor;
            if (tailLevel <= 0.005)
            {
                clearCurrentNote();
                step = 0.0;
            }
        }
    }
}

bool sendAuditionNoteOn(juce::MidiKeyboardState& keyboardState, int soundType, int key, float sineVelocity, bool minor,
                        int fifths)
{
    // Only the two channels the synthesiser answers; JUCE asserts on others and wraps 0 and 17.
    if (soundType == 1)
        keyboardState.noteOn(1, key, sineVelocity);
    else if (soundType == 2)
        keyboardState.noteOn(2, key, EncodeKeyParameter(minor, fifths));
    else
        return false;
    return true;
}
