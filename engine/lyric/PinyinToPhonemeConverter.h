#pragma once
// The last pass of the Mandarin and Taiwanese chains: reads each unit's text as pinyin with tone
// digits, finds each syllable's phonemes (table, else the CRF estimate) and hands them to the units;
// a syllable reaching over several units is spread over them, its first vowel split by diphthong rules.

#include "engine/foundation/Configuration.h"
#include "engine/lyric/DiphthongConverter.h"
#include "engine/lyric/ILyricConverter.h"
#include "engine/lyric/MandarinSyllableToPhoneme.h"
#include "engine/lyric/PhonemeTable.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace hvsinger2
{

// A unit waiting for (part of) a syllable; without a unit (bracket phonemes) it takes nothing.
struct PendingUnit
{
    IConvertable* unit;
    uint32_t language;
    uint8_t flags;

    // Sets one syllable on the unit: kinds from the vowel set, the record's flags, the tone as text.
    void Add(const std::vector<std::string>& phonemes, const std::string& tone,
             const std::set<std::string>& vowels) const;
};

// Collects the continuation units that follow a syllable's last unit.
class NoteAdder
{
public:
    NoteAdder(std::deque<PendingUnit>& target, uint32_t language) : target(target), language(language) {}
    virtual ~NoteAdder() = default;

    std::deque<PendingUnit>& target;
    uint32_t language;
};

class PinyinToPhonemeConverter : public ILyricConverter
{
public:
    explicit PinyinToPhonemeConverter(uint32_t language) : language_(language) {}

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override;
    std::string GetSilencePhoneme() const override { return "sil"; }
    bool IsTargetLanguage(uint32_t language) const override { return language == language_; }
    // The flags as a decimal number.
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override;

    void Clear();
    // Replaces the vowel set (VOWELS) and the diphthong rules (VOWEL_STRETCH_RULES, "ai3:a3,ai1;").
    void LoadConfiguration(const Configuration& configuration);
    // The phoneme table and both estimator models; on failure everything is cleared.
    bool LoadTables(IInputStream& table, IInputStream& initialModel, IInputStream& finalModel);

    // Hands one syllable to the pending units: all of it to a single unit, else the consonants and the
    // head of the first vowel to the first unit, the vowel's tail onwards over the others.
    void SpreadSyllable(std::deque<PendingUnit>& queue, std::vector<std::string> phonemes,
                        const std::string& tone) const;
    // Appends the continuation units after `position` (no brackets, an empty lyric once marks are
    // out) to the collector; returns the last unit it took, or `position`.
    IConvertable* const* CollectContinuations(IConvertable* const* position, IConvertable* const* last,
                                              NoteAdder& collector) const;

    uint32_t GetLanguageNumber() const { return language_; }
    const std::set<std::string>& GetVowels() const { return vowels_; }
    const PhonemeTable& GetTable() const { return table_; }
    const MandarinSyllableToPhoneme& GetEstimator() const { return estimator_; }

private:
    // "V" + tone through a rule side: the new vowel and the new tone.
    void Split(const std::string& vowel, const std::string& tone, bool head, std::string& newVowel,
               std::string& newTone) const;

    uint32_t language_;
    PhonemeTable table_;
    std::set<std::string> vowels_;
    DiphthongConverter diphthongs_;
    MandarinSyllableToPhoneme estimator_;
};

} // namespace hvsinger2
