/*
 * Loads the two passes from one dictionary: dict.bin holds a settings header, then a hanzi section
 * and a phoneme table, each preceded by its length, while two CRF models come from entries of
 * their own. The sections are read in sequence from the same stream, so the order of the steps is
 * fixed.
 */
#include "engine/lyric/MandarinLyricAnalyzer.h"

#include "engine/foundation/SizeRestrictedInputStream.h"
#include "engine/lyric/ChineseDictionary.h"

namespace hvsinger2
{

void MandarinLyricAnalyzer::Clear()
{
    pinyinToPhoneme_.Clear();
    graphemeToPinyin_.Clear();
}

bool MandarinLyricAnalyzer::Load(const std::string& folder)
{
    return LoadChineseFolder(folder, "zh_CN",
                             [this](StreamDictionary& dictionary) { return LoadFromStreamDictionary(dictionary); });
}

bool MandarinLyricAnalyzer::LoadFromStreamDictionary(StreamDictionary& dictionary)
{
    Clear();
    try
    {
        IInputStream& input = dictionary.GetByPath("zh_CN", "/dict.bin");
        Configuration settings;
        bool ok = ReadChineseDictionaryHeader(input, settings);
        if (ok)
            pinyinToPhoneme_.LoadConfiguration(settings);
        const uint64_t hanziLength = ok ? ReadChineseSectionLength(input) : 0;
        // A zero length counts as failure; `ok` then skips every later read.
        ok = ok && hanziLength != 0;
        if (ok)
        {
            // Bounds the loader to its section, keeping it from reading into the next length
            // field.
            SizeRestrictedInputStream hanzi(input, hanziLength);
            ok = graphemeToPinyin_.Load(hanzi);
        }
        const uint64_t tableLength = ok ? ReadChineseSectionLength(input) : 0;
        ok = ok && tableLength != 0;
        if (ok)
        {
            SizeRestrictedInputStream table(input, tableLength);
            IInputStream& initialModel = dictionary.GetByPath("zh_CN", "/chinese.initial.bin");
            IInputStream& finalModel = dictionary.GetByPath("zh_CN", "/chinese.final.bin");
            ok = pinyinToPhoneme_.LoadTables(table, initialModel, finalModel);
        }
        if (ok)
            return true;
    }
    catch (...)
    {
        // Stream errors, a missing name or a failed seek: a broken dictionary like any other.
    }
    // Reached by a failed step and by an exception alike, so a half-loaded pair of passes never
    // remains.
    Clear();
    return false;
}

} // namespace hvsinger2
