/*
 * Strips the stress digits from each phoneme symbol, classes the phoneme as vowel or consonant by
 * whether it had one, and stores the syllable's combined stress as text attributes. The digits are
 * consumed, so a second Analyze on the same word would mark every phoneme "c" and reset the flags
 * to 0.
 */
#include "engine/english/EnglishDependentFlagAnalyzer.h"

#include <algorithm>

namespace hvsinger2
{

namespace
{

// Removes every `digit`; true when there was one.
bool RemoveDigit(std::string& symbol, char digit)
{
    const auto end = std::remove(symbol.begin(), symbol.end(), digit);
    const bool found = end != symbol.end();
    symbol.erase(end, symbol.end());
    return found;
}

} // namespace

std::string ToString(uint64_t value)
{
    return std::to_string(value);
}

void EnglishDependentFlagAnalyzer::Analyze(StructuredText::Word& word) const
{
    for (StructuredText::Syllable& syllable : word.syllables)
    {
        uint64_t flags = 0;
        for (StructuredText::Phoneme& phoneme : syllable.phonemes)
        {
            // A 0 marks a vowel but adds no stress: "AH0" becomes "AH" with kind "v".
            bool vowel = RemoveDigit(phoneme.symbol, '0');
            if (RemoveDigit(phoneme.symbol, '1'))
            {
                // Digit 1 sets both bits, giving "3", "1", "1" below; digit 2 alone gives "1",
                // "1", "0".
                flags |= 3;
                vowel = true;
            }
            if (RemoveDigit(phoneme.symbol, '2'))
            {
                flags |= 1;
                vowel = true;
            }
            phoneme.kind = vowel ? "v" : "c";
        }
        syllable.SetAttribute("_stress_accent", ToString(flags));
        syllable.SetAttribute("_lang_dependent_flag", ToString(flags));
        syllable.SetAttribute("_lang_dependent_attr1", (flags & 1) != 0 ? "1" : "0");
        syllable.SetAttribute("_lang_dependent_attr2", (flags & 2) != 0 ? "1" : "0");
    }
}

} // namespace hvsinger2
