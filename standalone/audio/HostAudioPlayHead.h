#pragma once
// The transport of the standalone program: one play position, one loop range and the playing and
// looping flags, all in samples at the current device rate, under one lock that is held only for a
// few reads or writes. Every track processor reads it through getPosition for the block it renders.
// The controller's lock, when held, is always taken before this one.

#include "standalone/audio/IPlayControl.h"
#include "standalone/audio/SampleTime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class HostAudioPlayHead : public juce::AudioPlayHead
{
public:
    HostAudioPlayHead() = default;

    // Audio thread (any thread): position, seconds, a fixed 120 beats per minute, playing, looping;
    // no time signature.
    juce::Optional<PositionInfo> getPosition() const override;
    // Any thread; notifies nobody.
    void transportPlay(bool shouldStartPlaying) override;

    // Any thread, each under the lock for its own duration.
    double getSampleRate() const;
    // Rescales the position and the loop range so that their times in seconds stay; a rate not above
    // 0 changes nothing.
    void setSampleRate(double rate);
    Samples GetPosition() const;
    void SetPosition(Samples position);
    Seconds GetPositionSeconds() const;
    void Advance(Samples samples);
    Samples GetLoopStart() const;
    Samples GetLoopEnd() const;
    // Start, and an end never below it.
    LoopRange GetLoopRange() const;
    // An end before the start collapses the range onto the end; a bound that is not finite changes
    // nothing.
    void SetLoopRange(LoopRange range);
    void JumpToLoopStart();
    bool IsAtOrPastLoopEnd() const;
    bool isPlaying() const;
    bool isLooping() const;
    void setLooping(bool looping);

    // Audio thread: the advance after a rendered block. While playing, returns to the loop start when
    // looping over a range that is not empty and the block started at or past its end, else moves on
    // by `blockLength`; gives the new position in seconds, or nothing when stopped.
    std::optional<Seconds> AdvanceBlock(Samples blockLength);

private:
    Seconds ToSeconds(Samples samples) const { return SamplesToSeconds(samples, sampleRate); }

    Samples position;
    bool playing = false;
    bool looping = false;
    Samples loopStart;
    Samples loopEnd;
    double sampleRate = 48000.0;
    juce::CriticalSection lock;
};
