/*
 * Classifies and weighs French phonemes and characters by the vowel tables that Initialize loads.
 * Syllables are stretched through the same tables, and a syllable without a vowel is given one.
 */
#include "engine/lyric/FrenchInfo.h"

#include <algorithm>

namespace hvsinger2
{

bool FrenchInfo::Initialize(const Configuration& configuration)
{
    vowelInfo_.Clear();
    return vowelInfo_.Load(configuration);
}

bool FrenchInfo::StretchSyllable(std::vector<std::string>& phonemes, uint64_t& flags,
                                 std::vector<std::string>& newPhonemes, uint64_t& newFlags) const
{
    newFlags = flags;
    return vowelInfo_.Stretch(phonemes, newPhonemes);
}

double FrenchInfo::GetWeight(const std::string& text) const
{
    double weight = 0.0;
    size_t position = 0;
    while (position < text.size())
    {
        // At least one byte is taken so that the loop moves on, and at most what is left, so a
        // cut-off last character is not read past the end. "été" weighs 2 + 1 + 2 = 5 if é is a
        // listed vowel.
        const uint64_t size = std::max<uint64_t>(1, charRange_.GetCharSize(static_cast<uint8_t>(text[position])));
        const size_t length = std::min<size_t>(static_cast<size_t>(size), text.size() - position);
        weight += vowelInfo_.IsVowelChar(text.data() + position, length) ? 2.0 : 1.0;
        position += length;
    }
    return weight;
}

void FrenchInfo::AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const
{
    adder.AddPhoneme(vowelInfo_.IsVowel(phoneme) ? "v" : "c", phoneme, flags);
}

void FrenchInfo::VoiceSyllable(std::vector<std::string>& phonemes) const
{
    // An empty syllable stays empty; only one that has phonemes but no vowel gets "@".
    if (!phonemes.empty() && std::none_of(phonemes.begin(), phonemes.end(),
                                          [this](const std::string& phoneme) { return vowelInfo_.IsVowel(phoneme); }))
        phonemes.push_back("@");
}

} // namespace hvsinger2
