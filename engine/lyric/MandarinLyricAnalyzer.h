#pragma once
// Mandarin lyrics (language 3, folder zh_CN): hanzi become pinyin, pinyin becomes phonemes, as a chain
// of two passes that this analyzer owns.

#include "engine/foundation/StreamDictionary.h"
#include "engine/lyric/GraphemeToPinyinConverter.h"
#include "engine/lyric/PinyinToPhonemeConverter.h"

#include <string>

namespace hvsinger2
{

class MandarinLyricAnalyzer : public ILyricConverter
{
public:
    MandarinLyricAnalyzer() : pinyinToPhoneme_(kLanguageMandarin), graphemeToPinyin_(&pinyinToPhoneme_) {}
    MandarinLyricAnalyzer(const MandarinLyricAnalyzer&) = delete;
    MandarinLyricAnalyzer& operator=(const MandarinLyricAnalyzer&) = delete;

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override
    {
        return graphemeToPinyin_.Convert(encoding, first, last);
    }
    std::string GetSilencePhoneme() const override { return graphemeToPinyin_.GetSilencePhoneme(); }
    bool IsTargetLanguage(uint32_t language) const override { return graphemeToPinyin_.IsTargetLanguage(language); }
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override
    {
        return graphemeToPinyin_.MakeMarkString(flags, language, text);
    }

    void Clear();
    // Opens folder/zh_CN/dict.bin, chinese.initial.bin and chinese.final.bin; false when one is missing or broken.
    bool Load(const std::string& folder);
    bool LoadFromStreamDictionary(StreamDictionary& dictionary);

    const GraphemeToPinyinConverter& GetGraphemeToPinyin() const { return graphemeToPinyin_; }
    const PinyinToPhonemeConverter& GetPinyinToPhoneme() const { return pinyinToPhoneme_; }

private:
    PinyinToPhonemeConverter pinyinToPhoneme_;
    GraphemeToPinyinConverter graphemeToPinyin_;
};

} // namespace hvsinger2
