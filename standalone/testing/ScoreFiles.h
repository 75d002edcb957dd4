#pragma once
// Score and project files written in code for the tests of the file loads: MIDI files of any type,
// ZQX projects of song and audio units, a small MusicXML score, a track state and loose bytes. Message
// thread.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace score_files
{

// 480 ticks a quarter; track 0 holds the tempo (100 BPM) and the 3/4 signature, then a note at tick
// 0 and one at tick 135 (270 clocks: 280 on a 40-clock grid, 240 on 1/16); track 1 two further notes.
juce::MidiFile twoTrackSong();
// Writes `midi` as a file of `type` (0, 1 or 2).
juce::File writeMidi(const juce::File& file, const juce::MidiFile& midi, int type = 1);
// One unit per entry: true a song unit at 150 BPM in 2/4 with four notes, false an audio unit.
juce::File writeZqx(const juce::File& file, const std::vector<bool>& songUnits);
// One 3/4 measure at 90 BPM in D major with three notes.
juce::File writeMusicXml(const juce::File& file);
juce::File writeTree(const juce::File& file, const juce::ValueTree& tree);
juce::File writeBytes(const juce::File& file, const juce::MemoryBlock& bytes);
// `count` bytes of a fixed pseudo-random sequence.
juce::MemoryBlock randomBytes(int count);

} // namespace score_files
