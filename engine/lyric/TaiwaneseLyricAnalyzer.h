#pragma once
// Taiwanese Mandarin lyrics (language 4, folder zh_TW): bopomofo becomes pinyin, hanzi become pinyin,
// pinyin becomes phonemes, as a chain of three passes that this analyzer owns.

#include "engine/foundation/StreamDictionary.h"
#include "engine/lyric/BopomofoToPinyinConverter.h"
#include "engine/lyric/GraphemeToPinyinConverter.h"
#include "engine/lyric/PinyinToPhonemeConverter.h"

#include <string>

namespace hvsinger2
{

class TaiwaneseLyricAnalyzer : public ILyricConverter
{
public:
    TaiwaneseLyricAnalyzer()
        : pinyinToPhoneme_(kLanguageTaiwanese), graphemeToPinyin_(&pinyinToPhoneme_),
          bopomofoToPinyin_(&graphemeToPinyin_)
    {
    }
    TaiwaneseLyricAnalyzer(const TaiwaneseLyricAnalyzer&) = delete;
    TaiwaneseLyricAnalyzer& operator=(const TaiwaneseLyricAnalyzer&) = delete;

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override
    {
        return bopomofoToPinyin_.Convert(encoding, first, last);
    }
    std::string GetSilencePhoneme() const override { return graphemeToPinyin_.GetSilencePhoneme(); }
    bool IsTargetLanguage(uint32_t language) const override { return graphemeToPinyin_.IsTargetLanguage(language); }
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override
    {
        return graphemeToPinyin_.MakeMarkString(flags, language, text);
    }

    void Clear();
    // Opens folder/zh_TW/dict.bin, chinese.initial.bin and chinese.final.bin; false when one is missing or broken.
    bool Load(const std::string& folder);
    bool LoadFromStreamDictionary(StreamDictionary& dictionary);

    const BopomofoToPinyinConverter& GetBopomofoToPinyin() const { return bopomofoToPinyin_; }
    const GraphemeToPinyinConverter& GetGraphemeToPinyin() const { return graphemeToPinyin_; }
    const PinyinToPhonemeConverter& GetPinyinToPhoneme() const { return pinyinToPhoneme_; }

private:
    PinyinToPhonemeConverter pinyinToPhoneme_;
    GraphemeToPinyinConverter graphemeToPinyin_;
    BopomofoToPinyinConverter bopomofoToPinyin_;
};

} // namespace hvsinger2
