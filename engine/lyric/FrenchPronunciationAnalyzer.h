#pragma once
// Gives every ordinary word of a separated French text its syllables and phonemes: given
// pronunciations, user then system dictionary (liaison forms chosen from the next word's first
// phoneme), elision token by token, and the letter-to-sound transducer for what no dictionary knows.

#include "engine/english/StructuredText.h"
#include "engine/english/WordDictionary.h"
#include "engine/foundation/CharRange.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class Configuration;
class FrenchUnknownWordAnalyzer;
class StringConverter;

class FrenchPronunciationAnalyzer
{
public:
    FrenchPronunciationAnalyzer(const WordDictionary& systemDictionary, const WordDictionary& userDictionary,
                                const FrenchUnknownWordAnalyzer& unknownWordAnalyzer);
    virtual ~FrenchPronunciationAnalyzer() = default;

    // Reads VOWELS, SEMIVOWELS and ELISIONS; false when a list is empty or an elision is not word:phoneme.
    bool Initialize(const Configuration& configuration);
    void Clear();

    bool Analyze(StructuredText& text, const StringConverter& converter) const;
    bool AnalyzeWord(StructuredText::Word& word, const StringConverter& converter, bool liaison) const;
    bool LookUp(uint64_t wordId, bool liaison, StructuredText::Word& word) const;
    bool SelectCandidate(const WordDictionary::CandidateList& candidates, bool liaison, StructuredText::Word& word,
                         bool allowFirst) const;
    // Appends the syllables of a pronunciation text; a malformed text adds nothing and gives false.
    bool AddPronunciation(const std::string& pronunciation, StructuredText::Word& word) const;
    // Decodes the whole spelling, else cuts it into pieces the transducer can take.
    bool AnalyzeUnknownPart(const std::string& spelling, const StringConverter& converter, bool liaison,
                            StructuredText::Word& word) const;
    // Places acoustic phrase ends at the pauses of a sung phoneme sequence.
    bool AlignPhonemes(const std::vector<std::string>& phonemes, StructuredText& text) const;

    bool IsVowel(const std::string& phoneme) const;
    bool IsSemivowel(const std::string& phoneme) const;
    const std::vector<std::string>& GetVowels() const { return vowels_; }
    const std::vector<std::string>& GetSemivowels() const { return semivowels_; }
    const std::vector<std::pair<std::string, std::string>>& GetElisions() const { return elisions_; }

private:
    const WordDictionary& systemDictionary_;
    const WordDictionary& userDictionary_;
    const FrenchUnknownWordAnalyzer& unknownWordAnalyzer_;
    std::vector<std::string> vowels_;
    std::vector<std::string> semivowels_;
    std::vector<std::pair<std::string, std::string>> elisions_;
    Utf8CharRange charRange_;
};

} // namespace hvsinger2
