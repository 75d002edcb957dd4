#pragma once
// Lyric converter for languages written as blank-separated words (English, French): joins a phrase's
// units into a sentence, has a structured-text analyser pronounce it, and spreads the analysed
// syllables back over the units.

#include "engine/lyric/ILyricConverter.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

class ILanguageInfo;
class IStructuredTextAnalyzer;
class ScoreSentence;

class LyricAnalyzer : public ILyricConverter
{
public:
    // Both are borrowed and must outlive the converter.
    LyricAnalyzer(IStructuredTextAnalyzer* analyzer, const ILanguageInfo* information);

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override;
    std::string GetSilencePhoneme() const override { return "sil"; }
    bool IsTargetLanguage(uint32_t language) const override;
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override;

    // Groups the units into words by their syllabic values; false when the first word has no text.
    bool BuildSentence(IConvertable* const* first, IConvertable* const* last, ScoreSentence& sentence) const;

private:
    IStructuredTextAnalyzer* analyzer_;
    const ILanguageInfo* information_;
};

} // namespace hvsinger2
