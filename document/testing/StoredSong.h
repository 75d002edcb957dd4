#pragma once
// A stored "Song" with three tempo marks (one stored as an integer), two time signatures (one with
// BeatType 0), two keys, three dynamics (two at one clock) and 200 notes on a 240-clock grid from
// 3840, given in reverse order: note 10 overlaps note 11, note 150 covers 151 and 152, note 50 has
// Duration 0 and note 90 a Clock stored as text.

#include <juce_data_structures/juce_data_structures.h>

juce::ValueTree StoredSong();
