#pragma once
// A language converter: gives the units of a run that it can handle their syllables of phonemes and
// leaves the others unconverted for the converters after it.

#include "engine/lyric/IConvertable.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

class ILyricConverter
{
public:
    virtual ~ILyricConverter() = default;
    // Converts what it can of [first, last), in score order; the answer is informational.
    virtual bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) = 0;
    virtual std::string GetSilencePhoneme() const = 0;
    // Units of language 0 are offered to every converter without asking.
    virtual bool IsTargetLanguage(uint32_t language) const = 0;
    // For a language it handles: writes the label text of the mark flags and answers true.
    virtual bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const = 0;
};

} // namespace hvsinger2
