/*
 * Applies a track's volume and pan to each block in place. The audio thread reads both parameters
 * once per block: volume acts on the whole block at once, while a changed pan only sets new
 * targets that the two smoothed gains ramp towards. prepareToPlay has to run first to fit the
 * ramps to the device rate and start them at the current pan.
 */
#include "standalone/audio/TrackPostProcessor.h"

#include <cmath>

TrackPostProcessor::TrackPostProcessor() : PlainAudioProcessor("TrackPostProcessor")
{
    auto volumeParameter = std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{"Volume", 1}, "Volume", juce::NormalisableRange<float>(-100.0f, 10.0f, 0.1f), 0.0f);
    auto panParameter = std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{"Pan", 1}, "Pan", juce::NormalisableRange<float>(-1.0f, 1.0f, 0.01f), 0.0f);
    // The plain pointers are kept for reading; addParameter below takes over ownership, and the
    // order of the two calls fixes the indices, volume 0 and pan 1.
    volume = volumeParameter.get();
    pan = panParameter.get();
    addParameter(volumeParameter.release());
    addParameter(panParameter.release());
    leftGain.reset(44100.0, 0.05);
    rightGain.reset(44100.0, 0.05);
}

TrackPostProcessor::~TrackPostProcessor() = default;

void TrackPostProcessor::prepareToPlay(double sampleRate, int)
{
    jassert(juce::MessageManager::existsAndIsCurrentThread());
    lastPan = juce::jlimit(-1.0f, 1.0f, pan->get());
    // Has to come before the resets: reset jumps a smoothed value to its target, so playback
    // starts at the set pan rather than gliding there.
    SetPanTargets(lastPan);
    leftGain.reset(sampleRate, 0.05);
    rightGain.reset(sampleRate, 0.05);
}

void TrackPostProcessor::SetPanTargets(float p)
{
    // Maps pan -1..1 to n 0..1. Full left gives n = 0, left gain 1.414 and right 0; the centre
    // gives n = 0.5 and sqrt(2) * sin(pi/4) = 1 on both sides.
    const double n = (static_cast<double>(p) + 1.0) / 2.0;
    const double halfPi = juce::MathConstants<double>::halfPi;
    leftGain.setTargetValue(static_cast<float>(std::sqrt(2.0) * std::sin(halfPi * (1.0 - n))));
    rightGain.setTargetValue(static_cast<float>(std::sqrt(2.0) * std::sin(halfPi * n)));
}

void TrackPostProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    const float v = volume->get();
    // -6 dB gives about 0.501. The bottom of the range is treated apart, since the formula would
    // still give 0.00001 at -100 dB instead of silence.
    const float gain = v > -100.0f ? static_cast<float>(std::pow(10.0, 0.05 * static_cast<double>(v))) : 0.0f;
    if (gain != 1.0f)
        buffer.applyGain(gain);

    if (buffer.getNumChannels() <= 1)
        return;
    const float p = juce::jlimit(-1.0f, 1.0f, pan->get());
    if (p != lastPan)
    {
        lastPan = p;
        SetPanTargets(p);
    }
    // Pan is defined for a stereo pair only; a buffer with more channels gets the volume but no
    // pan.
    if (buffer.getNumChannels() == 2)
    {
        leftGain.applyGain(buffer.getWritePointer(0), buffer.getNumSamples());
        rightGain.applyGain(buffer.getWritePointer(1), buffer.getNumSamples());
    }
}
