#pragma once
// An audio track that plays a sine, for the playback tests and benchmarks. Message thread.

#include "standalone/tracks/AudioController.h"

#include <juce_core/juce_core.h>

// Writes `frames` frames of a sine of `frequency` Hz and peak `amplitude` at `sampleRate` into `wav`,
// adds an audio track at `index` holding it as its one event and wires the track to the output.
// False when any of that failed.
bool AddSineAudioTrack(AudioController& controller, int index, const juce::File& wav, double sampleRate, int frames,
                       float amplitude, double frequency);
