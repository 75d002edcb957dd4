#pragma once
// Reading and writing the two notations a lyric may carry besides its text: phonemes in square
// brackets ("[k,a|N]", taken over as they are) and mark characters, which become flag bits.

#include "engine/foundation/CharRange.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

using PhonemeList = std::vector<std::string>;
using PhonemeGroups = std::vector<PhonemeList>;
// Group i lists the one-character mark strings of flag bit 0x80 >> i; only the first eight count.
using ScoreMarkGroups = std::vector<std::vector<std::string>>;

// Removes every bracket part from the trimmed lyric and returns its phoneme groups in order; false
// on a "[" with no "]" after it (the parts before it are removed, the rest is kept as it was).
// Without a character range every byte is a character.
bool ExtractBracketedPhonemes(std::string& lyric, PhonemeGroups& groups, const ICharRange* range);
bool RemoveBracketedPhonemes(std::string& lyric, const ICharRange* range);

// Removes the mark characters NUL = _ # $ @ ^ % and returns their bits 0x80 ... 0x01.
uint8_t RemoveLyricMarks(std::string& lyric, const ICharRange* range);
// Removes the characters listed in the mark groups and returns the groups' bits.
uint8_t RemoveMarkStrings(std::string& lyric, const ICharRange* range, const ScoreMarkGroups& groups);

// The mark characters of the set bits, highest bit first (0x14 gives "#@").
std::string MakeLyricMarkString(uint64_t flags);
// Two lower-case hexadecimal digits of the low byte.
std::string ToHexByte(uint64_t value);
void SetHighFlagBit(uint8_t& flags);

} // namespace hvsinger2
