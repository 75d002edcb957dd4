#pragma once
// Builds structured texts for tests: words from pronunciation texts ("g,eh1,t|..."), with the
// phoneme kinds and stress attributes the pronunciation step would give them, and readers for the
// phonemes and phrases of a text.

#include "engine/english/StructuredText.h"

#include <sstream>
#include <string>
#include <vector>

namespace hvsinger2::test
{

// "x y pau z" as its blank-separated symbols.
inline std::vector<std::string> Split(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> symbols;
    for (std::string symbol; in >> symbol;)
        symbols.push_back(symbol);
    return symbols;
}

// Appends a word; a vowel is a symbol with a stress digit, which is removed as the analysis does.
inline StructuredText::Word& AddWord(StructuredText& text, const std::string& spelling,
                                     const std::string& pronunciation = "", bool isMark = false)
{
    const size_t index = text.GetWordCount();
    text.InsertWord(index, spelling, isMark, false);
    StructuredText::Word& word = *text.GetWord(index);
    if (pronunciation.empty())
        return word;
    const auto addSyllable = [&word](const std::string& syllableText)
    {
        StructuredText::Syllable syllable;
        int flags = 0;
        size_t start = 0;
        while (start <= syllableText.size())
        {
            size_t comma = syllableText.find(',', start);
            if (comma == std::string::npos)
                comma = syllableText.size();
            std::string symbol = syllableText.substr(start, comma - start);
            start = comma + 1;
            if (symbol.empty())
                continue;
            std::string kind = "c";
            const char last = symbol.back();
            if (last == '0' || last == '1' || last == '2')
            {
                kind = "v";
                flags |= last == '1' ? 3 : last == '2' ? 1 : 0;
                symbol.pop_back();
            }
            syllable.AddPhoneme(StructuredText::Phoneme(symbol, kind));
        }
        syllable.SetAttribute("_stress_accent", std::to_string(flags));
        syllable.SetAttribute("_lang_dependent_flag", std::to_string(flags));
        word.syllables.push_back(syllable);
    };
    size_t start = 0;
    while (true)
    {
        const size_t bar = pronunciation.find('|', start);
        addSyllable(pronunciation.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return word;
}

inline StructuredText::Word& AddMark(StructuredText& text, const std::string& spelling)
{
    return AddWord(text, spelling, "", true);
}

// "g eh t" for a word's phonemes, syllables joined by " | ".
inline std::string PhonemesOf(const StructuredText::Word& word)
{
    std::string out;
    for (size_t s = 0; s < word.syllables.size(); ++s)
    {
        if (s > 0)
            out += " |";
        for (const auto& phoneme : word.syllables[s].phonemes)
            out += (out.empty() ? "" : " ") + phoneme.symbol;
    }
    return out;
}

// The words of each acoustic phrase joined by blanks, phrases by " / ".
inline std::string AcousticPhrasesOf(StructuredText& text)
{
    std::string out;
    bool phraseStart = true;
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        out += (phraseStart ? "" : " ") + word.text;
        phraseStart = word.IsEndOfAcousticPhrase();
        if (phraseStart && i + 1 < text.GetWordCount())
            out += " / ";
    }
    return out;
}

} // namespace hvsinger2::test
