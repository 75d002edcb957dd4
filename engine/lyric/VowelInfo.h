#pragma once
// A language's vowels, the characters that count as vowels in its written syllables, and its
// stretch rules, read from the keys VOWELS, VOWEL_CHARS and VOWEL_STRETCH_RULES of its settings.

#include "engine/foundation/Configuration.h"
#include "engine/lyric/StretchRule.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class VowelInfo
{
public:
    virtual ~VowelInfo() = default;

    void Clear();
    // False when the stretch rules are malformed; empty lists are fine.
    bool Load(const Configuration& configuration);
    bool IsVowel(const std::string& phoneme) const;
    bool IsVowelChar(const char* bytes, size_t length) const;
    // Splits the syllable `phonemes` at its last vowel: the vowel and what follows it also go to
    // `newPhonemes` for the extra note. False (with ["xx"]) only for an empty syllable.
    bool Stretch(std::vector<std::string>& phonemes, std::vector<std::string>& newPhonemes) const;

    const std::vector<std::string>& GetVowels() const { return vowels_; }
    const std::vector<std::string>& GetVowelChars() const { return vowelChars_; }
    const StretchRule& GetStretchRule() const { return stretchRule_; }

private:
    std::vector<std::string> vowels_;
    std::vector<std::string> vowelChars_;
    StretchRule stretchRule_;
};

} // namespace hvsinger2
