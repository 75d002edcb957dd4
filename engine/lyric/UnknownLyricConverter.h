#pragma once
// The last converter of every chain: gives each unit still unconverted the placeholder phoneme "xx",
// or the phonemes written in brackets in its lyric, so that no sung unit is left without phonemes.

#include "engine/lyric/ILyricConverter.h"

namespace hvsinger2
{

class UnknownLyricConverter : public ILyricConverter
{
public:
    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override;
    std::string GetSilencePhoneme() const override { return "sil"; }
    bool IsTargetLanguage(uint32_t) const override { return true; }
    // Every language is answered, with no mark characters.
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override;
};

} // namespace hvsinger2
