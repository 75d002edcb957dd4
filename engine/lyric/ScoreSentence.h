#pragma once
// The sentence that the structured-text lyric analyser builds from a phrase of lyric units: words
// joined from their units, and per unit the syllables of phonemes it will receive.

#include "engine/english/StructuredText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class IConvertable;
class ILanguageInfo;

// The flags as a unit's result text: lowercase hexadecimal, at least two digits ("00", "0a", "12c").
std::string FormatFlag(uint64_t value);

class ScoreSyllable
{
public:
    static constexpr uint64_t kWordBeginFlag = 0x10;
    static constexpr uint64_t kWordEndFlag = 0x20;

    virtual ~ScoreSyllable() = default;

    void Assign(const ScoreSyllable& other) { *this = other; }
    // The first text of each phoneme; the flags from the "_lang_dependent_flag" attribute read as a
    // decimal integer after leading blanks, with an optional sign (0 without digits).
    void SetFromStructuredSyllable(const StructuredText::Syllable& syllable);
    // Hands the phonemes to `unit` as one result (also when there are none), with the flags as
    // FormatFlag text.
    void WritePhonemes(const ILanguageInfo& information, IConvertable& unit, uint8_t markFlags) const;

    std::vector<std::string> phonemes;
    uint64_t flags = 0;
};

class ScoreWord
{
public:
    class ScoreNote
    {
    public:
        explicit ScoreNote(IConvertable* unit = nullptr) : unit(unit) {}
        virtual ~ScoreNote() = default;

        // Reads the unit's lyric without marks and its bracket phonemes as specified syllables.
        bool Prepare(const ILanguageInfo& information);
        void SetResults(const ILanguageInfo& information) const;

        IConvertable* unit;
        std::string text;
        std::vector<ScoreSyllable> syllables;
        uint8_t markFlags = 0;
    };

    virtual ~ScoreWord() = default;

    void AddNote(IConvertable* unit) { notes.emplace_back(unit); }
    bool Finish(const ILanguageInfo& information);
    void AppendNotes(const ScoreWord& other);
    void Reset();
    bool ApplySyllables(const ILanguageInfo& information,
                        const std::vector<const StructuredText::Syllable*>& syllables);
    // How many of `count` syllables each note takes, by the weights of the notes' texts.
    void DistributeSyllables(const ILanguageInfo& information, uint64_t count, std::vector<uint64_t>& counts) const;

    std::string text;
    std::vector<ScoreNote> notes;
    bool breath = false;
};

class ScoreSentence
{
public:
    virtual ~ScoreSentence() = default;

    void AddWord(const ScoreWord& word) { words_.push_back(std::make_unique<ScoreWord>(word)); }
    // Raises std::out_of_range for a bad index.
    ScoreWord& Word(size_t index);
    size_t GetWordCount() const { return words_.size(); }
    // Words separated by blanks, "/" after every word that ends in a breath.
    std::string GetText() const;
    // Places the analysed words on the sentence words and spreads their syllables over the notes.
    bool ApplyAnalysis(const ILanguageInfo& information, StructuredText& text);
    void SetResults(const ILanguageInfo& information) const;
    void Clear() { words_.clear(); }

private:
    std::vector<std::unique_ptr<ScoreWord>> words_;
};

} // namespace hvsinger2
