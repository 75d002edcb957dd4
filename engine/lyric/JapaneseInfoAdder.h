#pragma once
// Collects the syllables of one lyric unit while the Japanese analyser reads it, and sets them on the
// unit at the end; a unit may continue the last syllable of the unit before it.

#include "engine/lyric/IConvertable.h"
#include "engine/lyric/JapaneseLyricAnalyzer.h"
#include "engine/lyric/MacronTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

// Nested in the analyser: the Korean analyser has an adder of its own.
class JapaneseLyricAnalyzer::InfoAdder
{
public:
    using Phonemes = std::vector<std::string>;

    InfoAdder(IConvertable* unit, const std::string& closurePhoneme, const PhonemeJudge* judge);
    virtual ~InfoAdder() = default;

    // Adds a mora; `reduce` drops its vowel so that its consonant joins the next mora.
    void Add(const Phonemes& phonemes, bool reduce);
    // Continues this unit's last syllable into `next`, which has no syllable yet.
    bool CarryInto(InfoAdder& next, const MacronTable& macron, const std::string& closurePhoneme);
    // Sets the syllables on the unit (repeated vowels absorbed); runs once.
    void Flush();

    bool HasSyllables() const { return !syllables_.empty(); }
    bool IsMergePending() const { return mergePending_; }
    void CancelMerge();
    void SetMarkFlags(uint8_t flags) { flags_ = flags; }
    void SetLongVowel() { longVowel_ = true; }
    const std::vector<Phonemes>& GetSyllables() const { return syllables_; }

private:
    // Replaces the last syllable's phonemes from the merge index on by `phonemes`.
    void Merge(const Phonemes& phonemes);

    IConvertable* unit_;
    std::string closurePhoneme_;
    const PhonemeJudge* judge_;
    bool mergePending_ = false;
    int64_t mergeIndex_ = -1;
    uint8_t flags_ = 0;
    bool longVowel_ = false;
    std::vector<Phonemes> syllables_;
    bool flushed_ = false;
};

} // namespace hvsinger2
