#pragma once
// Reads one audio file ahead of the rendering thread, on a shared background thread, into a ring of
// 65536 frames (at least 32768 ahead of the play position), so that rendering never touches the
// disk. Rendering in real time, frames not read yet play as silence and are counted; in non-real-time
// rendering (an export) it waits for them, so the output holds exactly the file's samples. Frames
// before the file's start or past its end are silence and count as read.
//
// The lock guards only the positions: the rendering thread holds it while it copies one block, the
// background thread for a few assignments (it reads the file outside it, into ring slots that no
// reader can see yet).

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

class AudioEventReader : public juce::AudioSource, private juce::TimeSliceClient
{
public:
    // Message thread: registers with `thread`. Mono files play on both channels.
    AudioEventReader(std::unique_ptr<juce::AudioFormatReader> reader, juce::TimeSliceThread& thread);
    // Message thread: unregisters, waiting for a read in progress.
    ~AudioEventReader() override;

    // Any thread.
    juce::int64 GetLength() const { return length; }
    double GetFileSampleRate() const { return fileSampleRate; }
    // Frames that real-time rendering found not read yet, since construction.
    juce::int64 GetMissedFrames() const { return missed.load(); }

    // Rendering thread: the next frame to read (any value; negative is before the file).
    void Seek(juce::int64 frame);
    // Rendering thread: wait for unread frames instead of playing silence (non-real-time).
    void SetWaitForData(bool wait) { waitForData.store(wait); }

    // Rendering thread: the frames from the read position into the channel info's region (two
    // channels at most), then moves on.
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}

private:
    int useTimeSlice() override;
    // Under the lock: copies what is read of [from, from + count) into the region; returns the
    // frames inside the file that were not read yet.
    juce::int64 CopyReadFrames(const juce::AudioSourceChannelInfo& info, juce::int64 from);

    static constexpr int kCapacity = 65536;
    static constexpr int kChunk = 8192;

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::TimeSliceThread& thread;
    const juce::int64 length;
    const double fileSampleRate;
    juce::AudioBuffer<float> ring;
    float* ringData[2] = {};

    juce::SpinLock lock;
    // Guarded by the lock: the next frame rendering reads, the frames held in the ring, and a count
    // of the resets of that range (a read that started before a reset is thrown away).
    juce::int64 readPosition = 0;
    juce::int64 validStart = 0;
    juce::int64 validEnd = 0;
    juce::uint64 resets = 0;

    juce::WaitableEvent framesArrived;
    std::atomic<bool> waitForData{false};
    std::atomic<juce::int64> missed{0};
};
