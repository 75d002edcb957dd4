/*
 * Fills the converters of the Chinese chain from one dictionary stream and its two model streams.
 * Load opens the folder and passes the streams to LoadFromStreamDictionary, which reads strictly
 * in file order. The ok flag carries the first failure past the remaining steps, so a load ends
 * either complete or cleared.
 */
#include "engine/lyric/ChineseLyricAnalyzer.h"

#include "engine/foundation/SizeRestrictedInputStream.h"
#include "engine/lyric/ChineseDictionary.h"

namespace hvsinger2
{

void ChineseLyricAnalyzer::Clear()
{
    pinyinToPhoneme_.Clear();
    graphemeToPinyin_.Clear();
    ClearLeadingPass();
}

bool ChineseLyricAnalyzer::Load(const std::string& folder)
{
    return LoadChineseFolder(folder, subFolder_,
                             [this](StreamDictionary& dictionary) { return LoadFromStreamDictionary(dictionary); });
}

bool ChineseLyricAnalyzer::LoadFromStreamDictionary(StreamDictionary& dictionary)
{
    Clear();
    try
    {
        IInputStream& input = dictionary.GetByPath(subFolder_, "/dict.bin");
        Configuration settings;
        bool ok = ReadChineseDictionaryHeader(input, settings);
        if (ok)
        {
            pinyinToPhoneme_.LoadConfiguration(settings);
            // A leading pass has to leave the stream at the hanzi section's length, which is read
            // next. The default pass reads nothing.
            ok = LoadLeadingPass(settings, input);
        }
        const uint64_t hanziLength = ok ? ReadChineseSectionLength(input) : 0;
        ok = ok && hanziLength != 0;
        if (ok)
        {
            // The restricted stream keeps the hanzi loader within its own section.
            SizeRestrictedInputStream hanzi(input, hanziLength);
            ok = graphemeToPinyin_.Load(hanzi);
        }
        const uint64_t tableLength = ok ? ReadChineseSectionLength(input) : 0;
        ok = ok && tableLength != 0;
        if (ok)
        {
            SizeRestrictedInputStream table(input, tableLength);
            IInputStream& initialModel = dictionary.GetByPath(subFolder_, "/chinese.initial.bin");
            IInputStream& finalModel = dictionary.GetByPath(subFolder_, "/chinese.final.bin");
            ok = pinyinToPhoneme_.LoadTables(table, initialModel, finalModel);
        }
        if (ok)
            return true;
    }
    catch (...)
    {
        // Stream errors, a missing name or a failed seek: a broken dictionary like any other.
    }
    // Failed checks and exceptions both end here, so tables filled before the failure do not
    // remain.
    Clear();
    return false;
}

} // namespace hvsinger2
