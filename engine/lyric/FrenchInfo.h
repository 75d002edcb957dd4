#pragma once
// Language information for French lyrics: no mark characters, syllable weight by UTF-8 characters.

#include "engine/foundation/CharRange.h"
#include "engine/foundation/Configuration.h"
#include "engine/lyric/ILanguageInfo.h"
#include "engine/lyric/VowelInfo.h"

namespace hvsinger2
{

class FrenchInfo : public ILanguageInfo
{
public:
    // Replaces the vowel tables from the French analyser's settings; false on malformed rules.
    bool Initialize(const Configuration& configuration);

    uint32_t GetLanguage() const override { return kLanguageFrench; }
    std::string MakeMarkString(uint64_t) const override { return {}; }
    uint64_t ExtractMarks(std::string&) const override { return 0; }
    bool StretchSyllable(std::vector<std::string>& phonemes, uint64_t& flags, std::vector<std::string>& newPhonemes,
                         uint64_t& newFlags) const override;
    double GetWeight(const std::string& text) const override;
    void AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const override;
    // The mute e of a syllable without a vowel (the "ques" of "Jac-ques") is sung as a schwa.
    void VoiceSyllable(std::vector<std::string>& phonemes) const override;

    const VowelInfo& GetVowelInfo() const { return vowelInfo_; }

private:
    Utf8CharRange charRange_;
    VowelInfo vowelInfo_;
};

} // namespace hvsinger2
