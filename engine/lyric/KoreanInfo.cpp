/*
 * Supplies the Korean language rules to the converter, answering vowel and stretch questions from
 * vowelInfo_, which Load has to fill first.
 */
#include "engine/lyric/KoreanInfo.h"

#include "engine/foundation/CharRange.h"

namespace hvsinger2
{

bool KoreanInfo::Load(const Configuration& configuration)
{
    vowelInfo_.Clear();
    return vowelInfo_.Load(configuration);
}

bool KoreanInfo::StretchSyllable(std::vector<std::string>& phonemes, uint64_t& flags,
                                 std::vector<std::string>& newPhonemes, uint64_t& newFlags) const
{
    newFlags = flags;
    return vowelInfo_.Stretch(phonemes, newPhonemes);
}

double KoreanInfo::GetWeight(const std::string& text) const
{
    static const Utf8CharRange range;
    double characters = 0;
    for (size_t position = 0; position < text.size(); ++characters)
    {
        const uint64_t size = range.GetCharSize(static_cast<uint8_t>(text[position]));
        // A byte of size 0 still advances by one, so the loop ends on malformed text and counts
        // that byte as a character.
        position += size > 0 ? size : 1;
    }
    return characters;
}

void KoreanInfo::AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const
{
    adder.AddPhoneme(vowelInfo_.IsVowel(phoneme) ? "v" : "c", phoneme, flags);
}

} // namespace hvsinger2
