#pragma once
// A song track's stored state sung by a Singer of its own, offline, on the scale the program writes
// its output at (x 2^-15, clamped): the reference an export or a played track is compared with.
//
// Message thread (waiting runs the message loop).

#include "document/KeyTrack.h"
#include "document/Singer.h"
#include "document/TempoTrack.h"
#include "document/TimeSignatureTrack.h"

#include <juce_audio_basics/juce_audio_basics.h>

class ReferenceSinger
{
public:
    // Loads `state` with the voice that `voiceRecord` describes; the caller provides the track folders.
    ReferenceSinger(juce::ValueTree state, const juce::ValueTree& voiceRecord);

    // False when the state did not load, or the song and its voice were not ready within `limit`.
    bool waitUntilReady(juce::RelativeTime limit);
    // The song's length in seconds, as the singer works it out.
    double songLength();
    // Samples 0 .. length - 1 at `rate`, read `block` at a time, the same in both channels of `out`.
    // False when a read failed.
    bool render(juce::AudioBuffer<float>& out, int length, double rate, int block);

private:
    SentryWrapper* noReport = nullptr;
    juce::UndoManager undo;
    TempoTrack tempo;
    TimeSignatureTrack signature;
    KeyTrack key;
    Singer singer{noReport, &undo, &tempo, &signature, &key};
    bool loaded = false;
};
