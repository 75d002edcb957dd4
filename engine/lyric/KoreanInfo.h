#pragma once
// Language information for Korean lyrics: vowel kinds from the Korean vowel list, stretching at the
// last vowel, and syllable weights counted in characters.

#include "engine/foundation/Configuration.h"
#include "engine/lyric/ILanguageInfo.h"
#include "engine/lyric/VowelInfo.h"

namespace hvsinger2
{

class KoreanInfo : public ILanguageInfo
{
public:
    // Replaces the vowel rules from VOWELS, VOWEL_CHARS and VOWEL_STRETCH_RULES; false on malformed rules.
    bool Load(const Configuration& configuration);

    uint32_t GetLanguage() const override { return kLanguageKorean; }
    std::string MakeMarkString(uint64_t flags) const override { return std::string(); }
    uint64_t ExtractMarks(std::string& phoneme) const override { return 0; }
    bool StretchSyllable(std::vector<std::string>& phonemes, uint64_t& flags, std::vector<std::string>& newPhonemes,
                         uint64_t& newFlags) const override;
    double GetWeight(const std::string& text) const override;
    void AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const override;

    const VowelInfo& GetVowelInfo() const { return vowelInfo_; }

private:
    VowelInfo vowelInfo_;
};

} // namespace hvsinger2
