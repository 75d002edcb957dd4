#pragma once
// Turns the stress digits of a word's phoneme symbols into phoneme kinds and into the stress
// attributes of each syllable: "1" is primary stress (flags 3), "2" secondary (flags 1), "0" none.

#include "engine/english/StructuredText.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

// Decimal text of the value, without sign or leading zeros.
std::string ToString(uint64_t value);

class EnglishDependentFlagAnalyzer
{
public:
    virtual ~EnglishDependentFlagAnalyzer() = default;

    // Removes the digits, sets each phoneme's kind ("v" when it carried a digit, else "c") and
    // writes "_stress_accent", "_lang_dependent_flag" and "_lang_dependent_attr1/2" per syllable.
    void Analyze(StructuredText::Word& word) const;
};

} // namespace hvsinger2
