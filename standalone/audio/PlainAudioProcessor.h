#pragma once
// The base of the standalone program's own graph nodes: a stereo-in, stereo-out processor with no
// MIDI, no tail, no editor, one empty program and no state of its own (its values live in the track
// record), so that each node writes only its audio.

#include <juce_audio_processors/juce_audio_processors.h>

class PlainAudioProcessor : public juce::AudioProcessor
{
public:
    // Message thread.
    explicit PlainAudioProcessor(const juce::String& name)
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
          name(name)
    {
    }

    const juce::String getName() const override { return name; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    const juce::String name;
};
