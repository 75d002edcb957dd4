#include "engine/lyric/TaiwaneseLyricAnalyzer.h"

#include "engine/foundation/SizeRestrictedInputStream.h"
#include "engine/lyric/ChineseDictionary.h"

namespace hvsinger2
{

bool TaiwaneseLyricAnalyzer::LoadLeadingPass(const Configuration& settings, IInputStream& input)
{
    bopomofoToPinyin_.LoadToneSymbols(settings);
    // Loading a table empties only that pass's table, so the tone symbols read above stay.
    const uint64_t bopomofoLength = ReadChineseSectionLength(input);
    if (bopomofoLength == 0)
        return false;
    SizeRestrictedInputStream bopomofo(input, bopomofoLength);
    return bopomofoToPinyin_.Load(bopomofo);
}

} // namespace hvsinger2
