#pragma once
// The processor of an audio track: a small graph with one AudioFileProcessor per audio event, summed
// into its output. Its input is wired through to its output, but nothing is ever fed into it, so the
// only sound is the events'. Each change of the events suspends this track's processing while it
// happens (the audio thread renders silence for it meanwhile) and then sends a change message.
// An index outside the events makes any operation do nothing.

#include "document/MusicalTime.h"
#include "standalone/audio/AudioEventServices.h"
#include "standalone/audio/AudioFileProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

class AudioTrackProcessor : public juce::AudioProcessorGraph
{
public:
    // Message thread.
    explicit AudioTrackProcessor(AudioEventServices& services);
    ~AudioTrackProcessor() override;

    // Message thread (the graph prepares its nodes in its rebuild).
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;

    // Message thread, all below. The event operations return whether they changed anything.
    bool AddEvent(const juce::String& path, Seconds offset);
    // index 0 to the event count.
    bool InsertEvent(int index, const juce::String& path, Seconds offset);
    bool RemoveEvent(int index);
    // The offset in whole milliseconds (negative counts as 0); the parameter's listeners hear of it
    // only when the value changes.
    bool SetEventOffset(int index, Seconds offset);
    int GetNumEvents() const { return static_cast<int>(events.size()); }
    std::optional<AudioFileProcessor::EventInfo> GetEventInfo(int index) const;
    // The largest offset + length; 0 without events.
    Seconds GetEndTime() const;
    // True for an index outside the events.
    bool IsEventLoaded(int index) const;
    void DrawEvent(int index, juce::Graphics& g, juce::Rectangle<int> area, Seconds start, Seconds end);
    AudioFileProcessor* GetEventProcessor(int index) const;

    const juce::String getName() const override { return "AudioTrackProcessor"; }

private:
    void Wire(const Node::Ptr& event);

    AudioEventServices& services;
    Node::Ptr inputNode;
    Node::Ptr outputNode;
    std::vector<Node::Ptr> events;
};
