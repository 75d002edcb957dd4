#pragma once
// Mandarin lyrics (language 3, folder zh_CN): hanzi become pinyin, pinyin becomes phonemes, as a chain
// of two passes that this analyzer owns.

#include "engine/lyric/ChineseLyricAnalyzer.h"

namespace hvsinger2
{

class MandarinLyricAnalyzer : public ChineseLyricAnalyzer
{
public:
    MandarinLyricAnalyzer() : ChineseLyricAnalyzer(kLanguageMandarin, "zh_CN") {}

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override
    {
        return graphemeToPinyin_.Convert(encoding, first, last);
    }
};

} // namespace hvsinger2
