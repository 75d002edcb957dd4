#pragma once
// The phrase the synthesis benchmarks and the output digests sing: a 0.2 s rest, then `notes`
// syllables of "k" and a vowel (0.05 s of consonant, the rest of each note on the vowel) on a
// rising and falling scale from C4 to A4, then a 0.2 s rest. 24 notes of 0.5 s make 12.4 s.

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/testing/SingingLabels.h"

#include <vector>

namespace hvsinger2::test
{

inline AnalyzedLabel ScalePhrase(int notes = 24, double noteSeconds = 0.5, double openingRestSeconds = 0.2)
{
    static const char* const kTones[] = {"C4", "D4", "E4", "F4", "G4", "A4", "G4", "F4", "E4", "D4", "C4", "D4"};
    static const char* const kVowels[] = {"a", "i", "u", "e", "o"};
    std::vector<SungLabel> labels{{"sil", nullptr, 0, 0.0, openingRestSeconds}};
    double time = openingRestSeconds;
    for (int note = 0; note < notes; ++note)
    {
        const char* tone = kTones[note % 12];
        labels.push_back({"k", tone, 0, time, time + 0.05});
        labels.push_back({kVowels[note % 5], tone, 0, time + 0.05, time + noteSeconds});
        time += noteSeconds;
    }
    labels.push_back({"sil", nullptr, 0, time, time + 0.2});
    return SingingLabels(labels);
}

} // namespace hvsinger2::test
