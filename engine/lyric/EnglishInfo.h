#pragma once
// Language information for English lyrics, and in Japanese mode for English words inside Japanese
// lyrics, where every English phoneme is handed on as the Japanese phonemes its conversion rules give.

#include "engine/foundation/Configuration.h"
#include "engine/lyric/ILanguageInfo.h"
#include "engine/lyric/StringConverter.h"
#include "engine/lyric/VowelInfo.h"

namespace hvsinger2
{

class EnglishInfo : public ILanguageInfo
{
public:
    // Syllable marks "*" and "~".
    static constexpr uint64_t kStarMark = 1;
    static constexpr uint64_t kTildeMark = 2;

    // Replaces every table from the English analyser's settings; false on malformed rules.
    bool Initialize(const Configuration& configuration, bool japaneseMode);

    uint32_t GetLanguage() const override { return language_; }
    std::string MakeMarkString(uint64_t flags) const override;
    uint64_t ExtractMarks(std::string& phoneme) const override;
    bool StretchSyllable(std::vector<std::string>& phonemes, uint64_t& flags, std::vector<std::string>& newPhonemes,
                         uint64_t& newFlags) const override;
    double GetWeight(const std::string& text) const override;
    void AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const override;

    bool IsJapaneseMode() const { return japaneseMode_; }
    const VowelInfo& GetVowelInfo() const { return vowelInfo_; }

private:
    uint32_t language_ = kLanguageEnglish;
    bool japaneseMode_ = false;
    VowelInfo vowelInfo_;
    StringConverter toJapanese_;
};

} // namespace hvsinger2
