/*
 * Turns one bopomofo spelling at the start of a text into pinyin with a tone digit.
 * LoadToneSymbols fills one symbol list per tone, and Lookup joins the table's toneless match to
 * the tone found in those lists.
 */
#include "engine/lyric/BopomofoToPinyinConverter.h"

#include "engine/foundation/StringTokenizer.h"

namespace hvsinger2
{

void BopomofoToPinyinConverter::Clear()
{
    // The five lists stay in place and only their contents go, so tone numbers remain valid
    // indices.
    GraphemeToPinyinConverter::Clear();
    for (auto& symbols : toneSymbols_)
        symbols.clear();
}

void BopomofoToPinyinConverter::LoadToneSymbols(const Configuration& configuration)
{
    toneSymbols_.assign(5, {});
    for (size_t tone = 0; tone < toneSymbols_.size(); ++tone)
        StringTokenizer(configuration.GetValue("TONE_SYMBOLS_" + std::to_string(tone)), ",", false,
                        &toneSymbols_[tone]);
}

GraphemeToPinyinConverter::Result BopomofoToPinyinConverter::Lookup(const std::string& text) const
{
    Result result;
    const PinyinTable::Result found = table_.Find(text);
    if (!found.Found())
        return result;
    uint64_t consumed = found.length;
    size_t tone = 1;
    bool symbolFound = false;
    // Tone symbols are tried only straight after the matched spelling, lists in tone order, and
    // the first hit wins.
    for (size_t t = 0; t < toneSymbols_.size() && !symbolFound && consumed < text.size(); ++t)
    {
        for (const std::string& symbol : toneSymbols_[t])
        {
            // An empty piece (",," in the settings) is no symbol.
            if (!symbol.empty() && text.compare(consumed, symbol.size(), symbol) == 0)
            {
                tone = t;
                consumed += symbol.size();
                symbolFound = true;
                break;
            }
        }
    }
    // If the table gives "ma" and a symbol from list 3 follows, the result is "ma3", with the
    // symbol's bytes counted as consumed.
    result.pinyin = std::string(found.GetValue()) + std::to_string(tone);
    result.consumed = consumed;
    return result;
}

} // namespace hvsinger2
