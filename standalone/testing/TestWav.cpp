/*
 * Writes generated samples to WAV files and reads such files back whole. SharedTestWav puts
 * WriteTestWav's output under a temporary name and renames it when it is complete, and the sample
 * functions supply the values by channel and frame.
 */
#include "standalone/testing/TestWav.h"

#include <cmath>
#include <cstdio>

#include <unistd.h>

bool WriteTestWav(const juce::File& file, double sampleRate, int channels, int frames,
                  const std::function<float(int, int)>& sample)
{
    // JUCE opens an existing file for appending, so an old file has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    // On failure the stream still belongs to `stream`, which frees it; release() may only follow a
    // writer that was made.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(channels), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            buffer.setSample(c, f, sample(c, f));
    return writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

juce::File SharedTestWav(const juce::String& folder, const juce::String& name, double sampleRate, int channels,
                         int frames, const std::function<float(int, int)>& sample)
{
    auto directory = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(folder);
    directory.createDirectory();
    auto file = directory.getChildFile(name);
    // A file already there is returned unchecked, so a fixture with other content needs another
    // name.
    if (file.existsAsFile())
        return file;
    // The process id keeps two processes from writing into the same part file.
    auto part = directory.getChildFile(name + "." + juce::String(static_cast<int>(getpid())) + ".part");
    if (WriteTestWav(part, sampleRate, channels, frames, sample))
        std::rename(part.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
    // After a rename there is nothing left to delete; after a failed write this removes the
    // remains.
    part.deleteFile();
    return file;
}

float RampSample(int channel, int frame)
{
    // On channel 0, frame 0 gives 0.000005 and frame 99999 gives 0.5; frame 100000 starts the ramp
    // again.
    return static_cast<float>((frame % 100000) + 1) / 200000.0f + 0.25f * static_cast<float>(channel);
}

std::function<float(int channel, int frame)> SineSample(float amplitude, double frequency, double sampleRate)
{
    return [=](int, int frame)
    {
        return amplitude *
               static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * frame / sampleRate));
    };
}

juce::AudioBuffer<float> ReadTestWav(const juce::File& file, double& rate, int& bits)
{
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> samples;
    // JUCE takes over the released stream, and `true` has it deleted even when no reader is made.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return samples;
    rate = reader->sampleRate;
    bits = static_cast<int>(reader->bitsPerSample);
    samples.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}
