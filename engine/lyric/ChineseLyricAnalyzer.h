#pragma once
// What the Mandarin and Taiwanese analyzers share: the hanzi-to-pinyin and pinyin-to-phoneme passes, and
// loading dict.bin (settings, a section per pass, the phoneme tables) with the two CRF models beside it.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/StreamDictionary.h"
#include "engine/lyric/GraphemeToPinyinConverter.h"
#include "engine/lyric/PinyinToPhonemeConverter.h"

#include <string>

namespace hvsinger2
{

class ChineseLyricAnalyzer : public ILyricConverter
{
public:
    ChineseLyricAnalyzer(const ChineseLyricAnalyzer&) = delete;
    ChineseLyricAnalyzer& operator=(const ChineseLyricAnalyzer&) = delete;

    std::string GetSilencePhoneme() const override { return graphemeToPinyin_.GetSilencePhoneme(); }
    bool IsTargetLanguage(uint32_t language) const override { return graphemeToPinyin_.IsTargetLanguage(language); }
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override
    {
        return graphemeToPinyin_.MakeMarkString(flags, language, text);
    }

    void Clear();
    // Opens folder/<sub>/dict.bin, chinese.initial.bin and chinese.final.bin; false when one is missing or broken.
    bool Load(const std::string& folder);
    bool LoadFromStreamDictionary(StreamDictionary& dictionary);

    const GraphemeToPinyinConverter& GetGraphemeToPinyin() const { return graphemeToPinyin_; }
    const PinyinToPhonemeConverter& GetPinyinToPhoneme() const { return pinyinToPhoneme_; }

protected:
    ChineseLyricAnalyzer(uint32_t language, const char* subFolder)
        : pinyinToPhoneme_(language), graphemeToPinyin_(&pinyinToPhoneme_), subFolder_(subFolder)
    {
    }
    ~ChineseLyricAnalyzer() override = default;

    PinyinToPhonemeConverter pinyinToPhoneme_;
    GraphemeToPinyinConverter graphemeToPinyin_;

private:
    // A pass that runs before hanzi-to-pinyin, with its own section ahead of the hanzi one.
    virtual void ClearLeadingPass() {}
    virtual bool LoadLeadingPass(const Configuration&, IInputStream&) { return true; }

    const char* subFolder_;
};

} // namespace hvsinger2
