#pragma once
// The range check of every number a solution or a song-track state brings from a file, made before
// anything of it is used: a damaged file that still decodes must be refused whole instead of
// overflowing a sum, asking for a list as long as a wrong clock or holding the message thread for
// minutes. Missing values are not checked here (the readers fall back to their defaults); a value
// that is present must have its field's type and lie in its field's range.
//
// Pure functions over trees: any thread, no lock.

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace StoredRanges
{
// The longest song a file may hold, trailing measures included: one hour, and no more clocks than
// that hour at 400 beats per minute, so that the per-tick and per-frame lists stay a few MB each.
inline constexpr double kLongestSongSeconds = 3600.0;
inline constexpr std::int64_t kLongestSongClocks = std::int64_t{400} * 60 * 960;
// Stored tempos, in beats per minute.
inline constexpr double kSlowestTempo = 1.0;
inline constexpr double kFastestTempo = 1000.0;

// A "Song" tree: its marks, notes and the song's length.
bool IsSongInRange(const juce::ValueTree& song);
// A song track's "StateInformation" tree: its song, global parameters and "Parameter" lists.
bool IsTrackStateInRange(const juce::ValueTree& state);
// An "HVSolution" tree: the transport, every track's record and events; the song tracks' states are
// checked by the caller once decoded (IsTrackStateInRange).
bool IsSolutionInRange(const juce::ValueTree& root);
} // namespace StoredRanges
