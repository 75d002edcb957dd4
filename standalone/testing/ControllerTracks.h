#pragma once
// Tracks a test or benchmark gives the audio controller: song tracks of the default voice and an audio
// track that plays a sine. Message thread.

#include "standalone/tracks/AudioController.h"

#include <juce_core/juce_core.h>

// Writes `frames` frames of a sine of `frequency` Hz and peak `amplitude` at `sampleRate` into `wav`,
// adds an audio track at `index` holding it as its one event and wires the track to the output.
// False when any of that failed.
bool AddSineAudioTrack(AudioController& controller, int index, const juce::File& wav, double sampleRate, int frames,
                       float amplitude, double frequency);

// Adds `count` song tracks at 0..count-1; they load their voices side by side. False when one was not
// added.
bool AddSongTracks(AudioController& controller, int count);

// Every song track of `controller` has applied its state and holds a voice whose check has ended.
bool SongTracksSettled(const AudioController& controller);
