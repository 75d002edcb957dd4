#pragma once
// WAV fixtures written in code: 32-bit float, so that every sample reads back exactly; and WAV files
// read back whole.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Writes `frames` frames of `channels` channels at `sampleRate`; sample(channel, frame) gives each
// value. Returns false when the file cannot be written.
bool WriteTestWav(const juce::File& file, double sampleRate, int channels, int frames,
                  const std::function<float(int channel, int frame)>& sample);

// The fixture `name` in the temporary folder's `folder`, written on first use and kept for later
// tests and runs. Tests run side by side in processes of their own, so it is written beside its
// place and renamed into it: a test that finds it finds it whole.
juce::File SharedTestWav(const juce::String& folder, const juce::String& name, double sampleRate, int channels,
                         int frames, const std::function<float(int channel, int frame)>& sample);

// A deterministic signal that tells every frame apart: a ramp in (-1, 1) with a channel offset.
float RampSample(int channel, int frame);

// A sine of `frequency` Hz and peak `amplitude` at `sampleRate`, the same on every channel.
std::function<float(int channel, int frame)> SineSample(float amplitude, double frequency, double sampleRate);

// Every sample of `file` with its rate and bit depth; an empty buffer (rate and bits untouched) when
// it is no WAV file.
juce::AudioBuffer<float> ReadTestWav(const juce::File& file, double& rate, int& bits);
