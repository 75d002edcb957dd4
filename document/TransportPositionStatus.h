#pragma once
// The transport record of a song-track processor: the playing state it last saw, the host's last
// position and the sampling rate. The audio thread writes it and the editor reads it, both under
// one lock whose every critical section is a copy of the record, allocating nothing, so the audio
// thread never waits long for the editor.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class TransportPositionStatus
{
public:
    // Playing states.
    static constexpr std::int64_t kStopped = 0;
    static constexpr std::int64_t kPlaying = 1;
    static constexpr std::int64_t kNotTracked = 2;

    // The whole record, as one consistent copy.
    struct Snapshot
    {
        std::int64_t playingState = kStopped;
        juce::AudioPlayHead::PositionInfo position;
        double sampleRate = 48000.0;
    };

    // Stopped, at 0 s, 0 samples and 0 quarter notes, 120 BPM in 4/4, 48 kHz; everything else absent.
    TransportPositionStatus();

    // Audio thread: stores the host position. True when the playing state changed (never while it
    // is not tracked).
    bool Update(const juce::AudioPlayHead::PositionInfo& position);
    // Audio thread (or while the processor prepares): stores the rate and, when the position has a
    // time in seconds, sets its time in samples from it.
    void SetSampleRate(double sampleRate);
    // Audio thread: moves a position that has a time in samples on by that many samples.
    void Advance(std::int64_t samples);

    // Any thread: sets the playing state (kNotTracked stops Update from changing it).
    void SetPlayingState(std::int64_t state);

    // Any thread (the editor reads the record only through this): the playing state, the host
    // position and the rate together.
    Snapshot GetSnapshot() const;

private:
    juce::CriticalSection lock_;
    Snapshot record_;
};
