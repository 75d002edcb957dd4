#pragma once
// Taiwanese Mandarin lyrics (language 4, folder zh_TW): bopomofo becomes pinyin, hanzi become pinyin,
// pinyin becomes phonemes, as a chain of three passes that this analyzer owns.

#include "engine/lyric/BopomofoToPinyinConverter.h"
#include "engine/lyric/ChineseLyricAnalyzer.h"

namespace hvsinger2
{

class TaiwaneseLyricAnalyzer : public ChineseLyricAnalyzer
{
public:
    TaiwaneseLyricAnalyzer() : ChineseLyricAnalyzer(kLanguageTaiwanese, "zh_TW"), bopomofoToPinyin_(&graphemeToPinyin_)
    {
    }

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override
    {
        return bopomofoToPinyin_.Convert(encoding, first, last);
    }

    const BopomofoToPinyinConverter& GetBopomofoToPinyin() const { return bopomofoToPinyin_; }

private:
    void ClearLeadingPass() override { bopomofoToPinyin_.Clear(); }
    bool LoadLeadingPass(const Configuration& settings, IInputStream& input) override;

    BopomofoToPinyinConverter bopomofoToPinyin_;
};

} // namespace hvsinger2
