/*
 * Walks the whole unit range once per converter, in the order of the AddConf calls, so that order
 * is the priority. Units converted by an earlier member become borders for the later ones. The
 * queries likewise stop at the first member that answers.
 */
#include "engine/lyric/LyricConverterGroup.h"

#include <stdexcept>

namespace hvsinger2
{

void LyricConverterGroup::AddConf(ILyricConverter* converter)
{
    if (converter == nullptr)
        throw std::invalid_argument("LyricConverterGroup::AddConf() NULL pointer");
    converters_.push_back(converter);
}

bool LyricConverterGroup::Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last)
{
    for (ILyricConverter* converter : converters_)
    {
        IConvertable* const* start = first;
        // The scan includes the end position so that the final stretch is handed over too. With
        // units 0 to 3 and only unit 1 converted, the calls cover unit 0 and then units 2 to 3.
        for (IConvertable* const* scan = first;; ++scan)
        {
            bool boundary = scan == last;
            if (!boundary)
            {
                const IConvertable& unit = **scan;
                const uint32_t language = unit.GetLanguage();
                boundary = unit.IsConverted() || (language != kLanguageNone && !converter->IsTargetLanguage(language));
            }
            if (!boundary)
                continue;
            // Neighbouring borders leave an empty stretch, which is not passed on. The result is
            // ignored, so units a converter leaves unconverted are offered to the next.
            if (start != scan)
                converter->Convert(encoding, start, scan);
            if (scan == last)
                break;
            start = scan + 1;
        }
    }
    return true;
}

std::string LyricConverterGroup::GetSilencePhoneme() const
{
    return converters_.empty() ? std::string("sil") : converters_.front()->GetSilencePhoneme();
}

bool LyricConverterGroup::IsTargetLanguage(uint32_t language) const
{
    for (const ILyricConverter* converter : converters_)
        if (converter->IsTargetLanguage(language))
            return true;
    return false;
}

bool LyricConverterGroup::MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const
{
    for (const ILyricConverter* converter : converters_)
        if (converter->MakeMarkString(flags, language, text))
            return true;
    return false;
}

} // namespace hvsinger2
