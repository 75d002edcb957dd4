#pragma once
// One audio file placed at an offset on the song's time line. It follows the shared play head:
// silent before its offset and after its end, and it moves its read position only when the play head
// jumps (or the offset changes), never while the time line runs on. The file is read ahead on the
// controller's shared background thread (AudioEventReader), and a waveform overview is kept for the
// event lanes in the shared cache. "Position" holds the offset in whole milliseconds.
//
// Only a regular file (after links are resolved) is opened, so a FIFO, a device or a socket can never
// block the message thread; anything that is not a file some format reads gives a silent event of
// length 0.

#include "document/MusicalTime.h"
#include "standalone/audio/AudioEventReader.h"
#include "standalone/audio/AudioEventServices.h"
#include "standalone/audio/PlainAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>

class AudioFileProcessor : public PlainAudioProcessor, private juce::AudioProcessorListener
{
public:
    struct EventInfo
    {
        juce::String path;
        Seconds offset;
        // 0 when no format reads the file.
        Seconds length;
    };

    // Message thread. A negative offset counts as 0.
    AudioFileProcessor(const juce::String& path, Seconds offset, AudioEventServices& services);
    ~AudioFileProcessor() override;

    // Message thread (the graph prepares its nodes in its rebuild).
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // Audio thread, or the export's thread in non-real-time mode.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using PlainAudioProcessor::processBlock;

    // Message thread.
    EventInfo GetEventInfo() const;
    juce::AudioParameterInt& GetPositionParameter() const { return *position; }
    // Message thread: the overview's levels are all read.
    bool IsLoaded() const;
    // Message thread: the overview for the time-line window [start, end] (file time = time - offset).
    void DrawEvent(juce::Graphics& g, juce::Rectangle<int> area, Seconds start, Seconds end);
    // Any thread: file frames that real-time rendering played as silence because they were not read
    // yet.
    juce::int64 GetMissedFrames() const { return source != nullptr ? source->GetMissedFrames() : 0; }

private:
    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int index, float) override;
    void audioProcessorChanged(juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    Seconds GetOffset() const;
    // Rendering thread: the read position for time-line sample `time`.
    void SeekTo(juce::int64 time, double sampleRate);

    juce::AudioFormatManager formats;
    std::unique_ptr<AudioEventReader> source;
    // Only when the file's rate is not the device's.
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::AudioThumbnail thumbnail;
    const juce::String path;
    Seconds length;
    // Rendering thread (and prepareToPlay before rendering starts).
    juce::int64 expectedNextPosition = 0;
    // Set by an offset change on the message thread: the next block seeks.
    std::atomic<bool> seekPending{false};
    juce::AudioParameterInt* position = nullptr;
};
