/*
 * Carries frames from an audio file through a ring to the renderer. On the background thread,
 * useTimeSlice reads the next chunk into slots past validEnd and publishes it by raising validEnd.
 * getNextAudioBlock copies what is published and raises validStart, which frees slots for further
 * reading. File frame f sits in slot f % kCapacity, so both sides find it without exchanging
 * indices. Seek keeps the held range if the target lies in it, and otherwise empties it and raises
 * the reset count.
 */
#include "standalone/audio/AudioEventReader.h"

#include <algorithm>

namespace
{
// Real-time rendering never waits; an export waits at most this long for one block, so that a
// stopped read thread cannot hang it.
constexpr int kWaitSliceMilliseconds = 20;
// At 20 ms a slice this is about 30 s at most; a signal that ends a slice early still uses it up.
constexpr int kMaximumWaitSlices = 1500;
} // namespace

AudioEventReader::AudioEventReader(std::unique_ptr<juce::AudioFormatReader> fileReader,
                                   juce::TimeSliceThread& readThread)
    : reader(std::move(fileReader)), thread(readThread), length(reader->lengthInSamples),
      fileSampleRate(reader->sampleRate), ring(2, kCapacity)
{
    ring.clear();
    // Taken once: the buffer object itself is never touched by two threads.
    ringData[0] = ring.getWritePointer(0);
    ringData[1] = ring.getWritePointer(1);
    // Registered last, because useTimeSlice may run on the other thread at once and needs ringData
    // and the cleared ring.
    thread.addTimeSliceClient(this);
}

AudioEventReader::~AudioEventReader()
{
    thread.removeTimeSliceClient(this);
}

void AudioEventReader::Seek(juce::int64 frame)
{
    {
        const juce::SpinLock::ScopedLockType sl(lock);
        readPosition = frame;
        const auto first = std::max<juce::int64>(frame, 0);
        // With frames 1000 up to 9192 held, a seek to 9192 keeps the range, as reading goes on
        // there; 9193 would leave a gap.
        if (first < validStart || first > validEnd)
        {
            validStart = validEnd = first;
            ++resets;
        }
    }
    thread.notify();
}

juce::int64 AudioEventReader::CopyReadFrames(const juce::AudioSourceChannelInfo& info, juce::int64 from)
{
    const juce::int64 fileFirst = std::max<juce::int64>(from, 0);
    const juce::int64 fileLast = std::min<juce::int64>(from + info.numSamples, length);
    if (fileFirst >= fileLast)
        return 0;
    // A block of 512 from frame -100 spans file frames 0 to 412. If 300 are held from 0, they land
    // 100 samples into the region and 112 are returned as unread.
    const juce::int64 copyFirst = std::max(fileFirst, validStart);
    const juce::int64 copyLast = std::min(fileLast, validEnd);
    const juce::int64 copied = std::max<juce::int64>(copyLast - copyFirst, 0);
    const int channels = std::min(2, info.buffer->getNumChannels());
    for (juce::int64 frame = copyFirst; frame < copyLast;)
    {
        const int index = static_cast<int>(frame % kCapacity);
        const int count = static_cast<int>(std::min<juce::int64>(copyLast - frame, kCapacity - index));
        const int destination = info.startSample + static_cast<int>(frame - from);
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::copy(info.buffer->getWritePointer(channel, destination),
                                              ringData[channel] + index, count);
        frame += count;
    }
    return (fileLast - fileFirst) - copied;
}

void AudioEventReader::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    info.clearActiveBufferRegion();
    const bool wait = waitForData.load();
    for (int slice = 0;; ++slice)
    {
        {
            // The lock ends with this scope, before the wait below, so that the background thread
            // can publish frames.
            const juce::SpinLock::ScopedLockType sl(lock);
            const juce::int64 from = readPosition;
            const juce::int64 notRead = CopyReadFrames(info, from);
            if (notRead == 0 || !wait || slice >= kMaximumWaitSlices)
            {
                // Moves on past unread frames too, so a late read leaves a gap instead of delaying
                // the time line.
                readPosition = from + info.numSamples;
                // Frames behind the read position are no longer needed.
                validStart = std::clamp(readPosition, validStart, validEnd);
                missed += notRead;
                return;
            }
        }
        thread.notify();
        framesArrived.wait(kWaitSliceMilliseconds);
    }
}

int AudioEventReader::useTimeSlice()
{
    juce::int64 start = 0;
    juce::int64 end = 0;
    juce::uint64 resetCount = 0;
    {
        const juce::SpinLock::ScopedLockType sl(lock);
        const auto first = std::max<juce::int64>(readPosition, 0);
        if (first < validStart || first > validEnd)
        {
            validStart = validEnd = first;
            ++resets;
        }
        start = validEnd;
        // The middle limit protects frames not played yet: with 1000 to 60000 held, a full chunk
        // would reach 68192, but the read stops at 66536.
        end = std::min({length, validStart + kCapacity, start + kChunk});
        resetCount = resets;
    }
    if (start >= end)
        return 10;

    // These ring slots lie outside the valid range, so no reader looks at them meanwhile.
    const int fileChannels = static_cast<int>(reader->numChannels);
    for (juce::int64 frame = start; frame < end;)
    {
        const int index = static_cast<int>(frame % kCapacity);
        const int count = static_cast<int>(std::min<juce::int64>(end - frame, kCapacity - index));
        float* destination[2] = {ringData[0] + index, ringData[1] + index};
        // A failed read becomes silence and is still published, so neither playback nor an export
        // gets stuck on it.
        if (!reader->read(destination, std::min(2, fileChannels), frame, count))
        {
            juce::FloatVectorOperations::clear(destination[0], count);
            juce::FloatVectorOperations::clear(destination[1], count);
        }
        else if (fileChannels == 1)
            juce::FloatVectorOperations::copy(destination[1], destination[0], count);
        frame += count;
    }

    {
        const juce::SpinLock::ScopedLockType sl(lock);
        // After a reset the slots hold frames for an abandoned position, so the range stays as the
        // reset left it.
        if (resetCount == resets && start == validEnd)
            validEnd = end;
    }
    framesArrived.signal();
    return 0;
}
