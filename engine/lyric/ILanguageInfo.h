#pragma once
// The language-specific answers that language-neutral lyric conversion asks about phonemes: result
// language, mark characters, stretching a syllable over an extra note, syllable text weight and the
// kind of every phoneme handed on.

#include "engine/score/ScoreElements.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class ILanguageInfo
{
public:
    // Receives the phonemes of a syllable with their kind ("v" or "c").
    class IPhonemeAdder
    {
    public:
        virtual ~IPhonemeAdder() = default;
        virtual void AddPhoneme(const std::string& kind, const std::string& phoneme, uint8_t flags) = 0;
    };

    virtual ~ILanguageInfo() = default;
    virtual uint32_t GetLanguage() const = 0;
    virtual std::string MakeMarkString(uint64_t flags) const = 0;
    // Removes the mark characters from a phoneme text and returns their flags.
    virtual uint64_t ExtractMarks(std::string& phoneme) const = 0;
    // Splits `phonemes` for a following extra note; the extra note's part goes to `newPhonemes`.
    virtual bool StretchSyllable(std::vector<std::string>& phonemes, uint64_t& flags,
                                 std::vector<std::string>& newPhonemes, uint64_t& newFlags) const = 0;
    // Relative length of a syllable text when a word's syllables are spread over notes.
    virtual double GetWeight(const std::string& text) const = 0;
    virtual void AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const = 0;
    // A syllable of a word spread over notes that has a note to itself but no vowel: what the
    // language sings it with. Unchanged unless the language gives it a vowel.
    virtual void VoiceSyllable(std::vector<std::string>& phonemes) const { (void)phonemes; }
};

// Appends one phoneme record per call to a list that is then handed to a note.
class PhonemeAdder : public ILanguageInfo::IPhonemeAdder
{
public:
    explicit PhonemeAdder(std::vector<ScorePhonemeInfo>& target) : target_(target) {}
    void AddPhoneme(const std::string& kind, const std::string& phoneme, uint8_t flags) override
    {
        target_.emplace_back(kind, phoneme, flags);
    }

private:
    std::vector<ScorePhonemeInfo>& target_;
};

} // namespace hvsinger2
