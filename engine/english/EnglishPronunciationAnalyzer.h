#pragma once
// Gives every ordinary word its syllables and phonemes: from a pronunciation the text already
// carries, else from the user and then the system dictionary (the candidate chosen by the word's
// part-of-speech class), else subword by subword from the dictionaries or letter-to-sound.

#include "engine/english/EnglishUnknownWordAnalyzer.h"
#include "engine/english/StructuredText.h"
#include "engine/english/WordDictionary.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

// Appends the syllables of a pronunciation text ("hh,ah0|l,ow1") to the word, phoneme kinds "xx";
// false, leaving the word as it was, when a phoneme is empty.
bool BuildSyllables(const std::string& pronunciation, StructuredText::Word& word);

class EnglishPronunciationAnalyzer
{
public:
    // None of the three is owned.
    EnglishPronunciationAnalyzer(const WordDictionary& systemDictionary, const WordDictionary& userDictionary,
                                 const EnglishUnknownWordAnalyzer& unknownWordAnalyzer)
        : systemDictionary_(systemDictionary), userDictionary_(userDictionary),
          unknownWordAnalyzer_(unknownWordAnalyzer)
    {
    }
    virtual ~EnglishPronunciationAnalyzer() = default;

    // Mark words are left alone; always true.
    bool Analyze(StructuredText& text) const;

private:
    bool LookUp(uint64_t wordId, const std::string& posClass, StructuredText::Word& word) const;

    const WordDictionary& systemDictionary_;
    const WordDictionary& userDictionary_;
    const EnglishUnknownWordAnalyzer& unknownWordAnalyzer_;
};

} // namespace hvsinger2
