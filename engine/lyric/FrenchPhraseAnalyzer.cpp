/*
 * Walks the words once and sets acoustic phrase ends in the text's data manager. A mark can end a
 * phrase at itself, while a capitalised word looks back and can end it at an earlier word.
 */
#include "engine/lyric/FrenchPhraseAnalyzer.h"

#include "engine/foundation/StringUtil.h"
#include "engine/lyric/StringConverter.h"

#include <algorithm>

namespace hvsinger2
{

bool FrenchPhraseAnalyzer::Analyze(StructuredText& text) const
{
    auto& manager = text.dataManager;
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        // A boundary already fixed on this word is kept, and the word is not examined further.
        if (manager.IsPhraseBoundaryFixed(i, manager.GetAcousticPhrases()))
            continue;
        const StructuredText::Word& word = *text.GetWord(i);
        if (word.isMark)
        {
            if (word.text.find_first_of(".,?!") != std::string::npos)
                manager.SetEndOfPhrase(i, true, manager.GetAcousticPhrases());
            continue;
        }
        if (i == 0 || word.text.empty())
            continue;
        const size_t size =
            std::min<size_t>(charRange_.GetCharSize(static_cast<uint8_t>(word.text[0])), word.text.size());
        const std::string firstChar = word.text.substr(0, size);
        // A first character that lower-casing leaves unchanged is no capital, which also covers
        // digits.
        if (lowerConverter_.Convert(firstChar) == firstChar)
            continue;
        // A capital after a full stop starts a new sentence.
        for (size_t j = i; j-- > 0;)
        {
            std::string previous = text.GetWord(j)->text;
            Trim(previous);
            if (previous.empty())
                continue;
            // Only the nearest non-blank word counts. With the words "etc.", " " and "Il", the
            // blank is skipped and the phrase ends at "etc.".
            if (previous.back() == '.')
                manager.SetEndOfPhrase(j, true, manager.GetAcousticPhrases());
            break;
        }
    }
    return true;
}

} // namespace hvsinger2
