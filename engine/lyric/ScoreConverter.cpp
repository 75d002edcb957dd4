#include "engine/lyric/ScoreConverter.h"

#include "engine/lyric/LyricConverterGroup.h"

#include <vector>

namespace hvsinger2
{

bool ScoreConverter::Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last)
{
    const ICharRange* range = manager_.GetCharRange(encoding);
    for (IConvertable* const* it = first; it != last; ++it)
        (*it)->ParsePhonemeNotation(range);

    LyricConverterGroup chain;
    manager_.SetUpGroup(chain);

    IConvertable* const* run = first;
    for (IConvertable* const* it = first;; ++it)
    {
        if (it != last && !(*it)->IsConverted())
            continue;
        if (run != it)
            ConvertPhrases(chain, encoding, run, it);
        if (it == last)
            break;
        run = it + 1;
    }

    const std::string silence = manager_.GetSilencePhoneme();
    for (IConvertable* const* it = first; it != last; ++it)
    {
        IConvertable& unit = **it;
        if (!unit.IsRest() || unit.IsConverted())
            continue;
        std::string lyric = unit.GetLyric();
        const int32_t flags = RemoveLyricMarks(lyric, range);
        const bool besideSung = (it != first && !(*(it - 1))->IsRest()) || (it + 1 != last && !(*(it + 1))->IsRest());
        if (besideSung)
            unit.SetResult({ScorePhonemeInfo("p", "pau", flags)}, kLanguageNone, "");
        else
            unit.SetResult({ScorePhonemeInfo("s", silence, flags)}, kLanguageNone, "");
    }
    return true;
}

void ScoreConverter::ConvertPhrases(ILyricConverter& chain, const std::string& encoding, IConvertable* const* first,
                                    IConvertable* const* last)
{
    std::vector<IConvertable*> pending;
    const auto flush = [&]()
    {
        if (pending.empty())
            return;
        chain.Convert(encoding, pending.data(), pending.data() + pending.size());
        pending.clear();
    };
    bool insideWord = false;
    for (IConvertable* const* it = first; it != last; ++it)
    {
        IConvertable* unit = *it;
        const ScoreSyllabic syllabic = unit->GetSyllabic();
        const bool ends = syllabic == ScoreSyllabic::kEnd;
        if (unit->IsRest())
        {
            if (!insideWord || ends)
                flush();
        }
        else
        {
            pending.push_back(unit);
        }
        if (syllabic == ScoreSyllabic::kBegin)
            insideWord = true;
        else if (ends)
            insideWord = false;
    }
    flush();
}

} // namespace hvsinger2
