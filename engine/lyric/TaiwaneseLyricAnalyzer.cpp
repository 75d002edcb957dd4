#include "engine/lyric/TaiwaneseLyricAnalyzer.h"

#include "engine/foundation/SizeRestrictedInputStream.h"
#include "engine/lyric/ChineseDictionary.h"

namespace hvsinger2
{

void TaiwaneseLyricAnalyzer::Clear()
{
    pinyinToPhoneme_.Clear();
    graphemeToPinyin_.Clear();
    bopomofoToPinyin_.Clear();
}

bool TaiwaneseLyricAnalyzer::Load(const std::string& folder)
{
    return LoadChineseFolder(folder, "zh_TW",
                             [this](StreamDictionary& dictionary) { return LoadFromStreamDictionary(dictionary); });
}

bool TaiwaneseLyricAnalyzer::LoadFromStreamDictionary(StreamDictionary& dictionary)
{
    Clear();
    try
    {
        IInputStream& input = dictionary.GetByPath("zh_TW", "/dict.bin");
        Configuration settings;
        bool ok = ReadChineseDictionaryHeader(input, settings);
        if (ok)
        {
            pinyinToPhoneme_.LoadConfiguration(settings);
            bopomofoToPinyin_.LoadToneSymbols(settings);
        }
        // Loading a table empties only that pass's table, so the tone symbols read above stay.
        const uint64_t bopomofoLength = ok ? ReadChineseSectionLength(input) : 0;
        ok = ok && bopomofoLength != 0;
        if (ok)
        {
            SizeRestrictedInputStream bopomofo(input, bopomofoLength);
            ok = bopomofoToPinyin_.Load(bopomofo);
        }
        const uint64_t hanziLength = ok ? ReadChineseSectionLength(input) : 0;
        ok = ok && hanziLength != 0;
        if (ok)
        {
            SizeRestrictedInputStream hanzi(input, hanziLength);
            ok = graphemeToPinyin_.Load(hanzi);
        }
        const uint64_t tableLength = ok ? ReadChineseSectionLength(input) : 0;
        ok = ok && tableLength != 0;
        if (ok)
        {
            SizeRestrictedInputStream table(input, tableLength);
            IInputStream& initialModel = dictionary.GetByPath("zh_TW", "/chinese.initial.bin");
            IInputStream& finalModel = dictionary.GetByPath("zh_TW", "/chinese.final.bin");
            ok = pinyinToPhoneme_.LoadTables(table, initialModel, finalModel);
        }
        if (ok)
            return true;
    }
    catch (...)
    {
        // Stream errors, a missing name or a failed seek: a broken dictionary like any other.
    }
    Clear();
    return false;
}

} // namespace hvsinger2
