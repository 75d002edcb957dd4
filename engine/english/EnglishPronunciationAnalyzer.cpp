#include "engine/english/EnglishPronunciationAnalyzer.h"

#include "engine/english/EnglishDependentFlagAnalyzer.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <optional>
#include <vector>

namespace hvsinger2
{

namespace
{

// The candidate whose "POS" equals the class, else the last one without "POS", else (with
// `fallBack`) the first one.
std::optional<WordDictionary::Candidate> ChooseCandidate(const WordDictionary& dictionary, uint64_t wordId,
                                                         const std::string& posClass, bool fallBack)
{
    const WordDictionary::CandidateList candidates = dictionary.GetCandidates(wordId);
    std::optional<WordDictionary::Candidate> withoutPos;
    for (uint64_t i = 0; i < candidates.GetCount(); ++i)
    {
        const WordDictionary::Candidate candidate = candidates.GetCandidate(i);
        const std::string pos = candidate.GetAttribute("POS");
        if (!pos.empty() && pos == posClass)
            return candidate;
        if (pos.empty())
            withoutPos = candidate;
    }
    if (!withoutPos && fallBack && candidates.GetCount() > 0)
        withoutPos = candidates.GetCandidate(0);
    return withoutPos;
}

} // namespace

bool BuildSyllables(const std::string& pronunciation, StructuredText::Word& word)
{
    std::vector<StructuredText::Syllable> syllables;
    const StringTokenizer syllableTokens(pronunciation, "|", true);
    for (const std::string& syllableText : syllableTokens.GetTokens())
    {
        StructuredText::Syllable syllable;
        const StringTokenizer phonemeTokens(syllableText, ",", true);
        for (std::string symbol : phonemeTokens.GetTokens())
        {
            Trim(symbol);
            if (symbol.empty())
                return false;
            syllable.AddPhoneme(StructuredText::Phoneme(symbol, "xx"));
        }
        syllables.push_back(std::move(syllable));
    }
    word.syllables.insert(word.syllables.end(), syllables.begin(), syllables.end());
    return true;
}

bool EnglishPronunciationAnalyzer::Analyze(StructuredText& text) const
{
    const EnglishDependentFlagAnalyzer flags;
    for (uint64_t i = 0; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (word.isMark)
            continue;
        word.syllables.clear();
        const std::string& given = word.GetAttribute("pronunciation");
        const std::string posClass = word.GetAttribute("pos");
        if (given.empty() || !BuildSyllables(given, word))
        {
            if (!LookUp(word.wordId, posClass, word))
            {
                for (const StructuredText::Subword& subword : word.subwords)
                {
                    if (!LookUp(subword.wordId, posClass, word))
                        unknownWordAnalyzer_.AnalyzeWord(subword.text, word);
                }
            }
        }
        flags.Analyze(word);
    }
    return true;
}

bool EnglishPronunciationAnalyzer::LookUp(uint64_t wordId, const std::string& posClass,
                                          StructuredText::Word& word) const
{
    if (wordId == 0)
        return false;
    const auto user = ChooseCandidate(userDictionary_, wordId, posClass, false);
    if (user && BuildSyllables(user->GetPronunciation(), word))
        return true;
    const auto system = ChooseCandidate(systemDictionary_, wordId, posClass, true);
    return system && BuildSyllables(system->GetPronunciation(), word);
}

} // namespace hvsinger2
