#include "engine/lyric/UnknownLyricConverter.h"

namespace hvsinger2
{

bool UnknownLyricConverter::Convert(const std::string&, IConvertable* const* first, IConvertable* const* last)
{
    for (IConvertable* const* it = first; it != last; ++it)
    {
        IConvertable& unit = **it;
        if (unit.IsConverted())
            continue;
        std::string lyric = unit.GetLyric();
        const int32_t flags = RemoveLyricMarks(lyric, nullptr);
        const PhonemeGroups& groups = unit.GetSpecifiedPhonemes();
        if (groups.empty())
        {
            unit.SetResult({ScorePhonemeInfo("", "xx", flags)}, kLanguageNone, "");
            continue;
        }
        // Copied first: SetResult may change what the unit holds.
        const PhonemeGroups copy = groups;
        for (const PhonemeList& group : copy)
        {
            std::vector<ScorePhonemeInfo> records;
            records.reserve(group.size());
            for (const std::string& phoneme : group)
                records.emplace_back("", phoneme, flags);
            unit.SetResult(records, kLanguageNone, "");
        }
    }
    return true;
}

bool UnknownLyricConverter::MakeMarkString(uint64_t, uint32_t, std::string& text) const
{
    text.clear();
    return true;
}

} // namespace hvsinger2
