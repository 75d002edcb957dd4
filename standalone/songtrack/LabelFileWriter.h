#pragma once
// Label files beside exported WAV files: one line per phoneme, "start end phoneme", times in units of
// 100 ns, UTF-8 without byte-order mark and with line feeds only. "sil" and "br" become "pau" after
// the first entry, and runs of "pau" merge into one line (the last entry always keeps its own). Any
// thread; writes the disk.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The label file of a WAV file: its name without the extension, with ".lab", in the WAV's folder.
juce::File LabelFileFor(const juce::File& wavFile);

// `timing` holds `valuesPerPhoneme` values per phoneme, the last of each group that phoneme's end in
// seconds. Writes a temporary file in the target's folder and moves it over the target only when
// every byte was written. False, with nothing changed, when there are fewer values than one group,
// no phoneme, a value that is not finite, or the file cannot be written. Negative times are written
// as 0.
bool WriteLabelFile(const std::vector<double>& timing, const std::vector<std::string>& phonemes, int valuesPerPhoneme,
                    const juce::File& target);
