#include "engine/lyric/ScoreSentence.h"

#include "engine/foundation/StringUtil.h"
#include "engine/lyric/IConvertable.h"
#include "engine/lyric/ILanguageInfo.h"
#include "engine/score/LyricNotation.h"
#include "engine/score/ScoreElements.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace hvsinger2
{

std::string FormatFlag(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%02llx", static_cast<unsigned long long>(value));
    return text;
}

void ScoreSyllable::SetFromStructuredSyllable(const StructuredText::Syllable& syllable)
{
    phonemes.clear();
    for (const StructuredText::Phoneme& phoneme : syllable.phonemes)
        phonemes.push_back(phoneme.symbol);
    const std::string& value = syllable.GetAttribute("_lang_dependent_flag");
    flags = static_cast<uint64_t>(std::strtoll(value.c_str(), nullptr, 10));
}

void ScoreSyllable::WritePhonemes(const ILanguageInfo& information, IConvertable& unit, uint8_t markFlags) const
{
    std::vector<ScorePhonemeInfo> records;
    PhonemeAdder adder(records);
    for (const std::string& phoneme : phonemes)
        information.AddPhonemes(phoneme, markFlags, adder);
    unit.SetResult(records, information.GetLanguage(), FormatFlag(flags));
}

bool ScoreWord::ScoreNote::Prepare(const ILanguageInfo& information)
{
    syllables.clear();
    text = unit->GetLyric();
    markFlags = RemoveLyricMarks(text, nullptr);
    Trim(text);
    for (const auto& group : unit->GetSpecifiedPhonemes())
    {
        ScoreSyllable syllable;
        for (std::string phoneme : group)
        {
            syllable.flags |= information.ExtractMarks(phoneme);
            Trim(phoneme);
            if (!phoneme.empty())
                syllable.phonemes.push_back(std::move(phoneme));
        }
        syllables.push_back(std::move(syllable));
    }
    return true;
}

void ScoreWord::ScoreNote::SetResults(const ILanguageInfo& information) const
{
    for (const ScoreSyllable& syllable : syllables)
        syllable.WritePhonemes(information, *unit, markFlags);
}

bool ScoreWord::Finish(const ILanguageInfo& information)
{
    text.clear();
    for (ScoreNote& note : notes)
    {
        if (!note.Prepare(information))
            return false;
        text += note.text;
    }
    Trim(text);
    breath = !notes.empty() && notes.back().unit->HasBreathMark();
    return true;
}

void ScoreWord::AppendNotes(const ScoreWord& other)
{
    notes.insert(notes.end(), other.notes.begin(), other.notes.end());
}

void ScoreWord::Reset()
{
    text.clear();
    notes.clear();
    breath = false;
}

bool ScoreWord::ApplySyllables(const ILanguageInfo& information,
                               const std::vector<const StructuredText::Syllable*>& syllables)
{
    if (notes.empty())
        return false;
    if (notes.size() == 1 && notes[0].syllables.empty())
    {
        for (const StructuredText::Syllable* analysed : syllables)
        {
            ScoreSyllable syllable;
            syllable.SetFromStructuredSyllable(*analysed);
            notes[0].syllables.push_back(std::move(syllable));
        }
    }
    else
    {
        std::vector<uint64_t> counts;
        DistributeSyllables(information, syllables.size(), counts);
        std::vector<ScoreSyllable> spread;
        size_t next = 0;
        for (uint64_t& count : counts)
        {
            if (count > 0)
            {
                for (uint64_t k = 0; k < count; ++k)
                {
                    ScoreSyllable syllable;
                    syllable.SetFromStructuredSyllable(*syllables[next++]);
                    // A note that sings one syllable only needs a vowel to sing it on.
                    if (count == 1)
                        information.VoiceSyllable(syllable.phonemes);
                    spread.push_back(std::move(syllable));
                }
                continue;
            }
            // A note without a syllable of its own sings on the previous syllable's vowel.
            if (spread.empty())
                return false;
            ScoreSyllable extra;
            information.StretchSyllable(spread.back().phonemes, spread.back().flags, extra.phonemes, extra.flags);
            spread.push_back(std::move(extra));
            count = 1;
        }
        size_t taken = 0;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            if (notes[i].syllables.empty())
                notes[i].syllables.assign(spread.begin() + static_cast<ptrdiff_t>(taken),
                                          spread.begin() + static_cast<ptrdiff_t>(taken + counts[i]));
            taken += counts[i];
        }
    }
    if (!notes.front().syllables.empty())
        notes.front().syllables.front().flags |= ScoreSyllable::kWordBeginFlag;
    if (!notes.back().syllables.empty())
        notes.back().syllables.back().flags |= ScoreSyllable::kWordEndFlag;
    return true;
}

void ScoreWord::DistributeSyllables(const ILanguageInfo& information, uint64_t count,
                                    std::vector<uint64_t>& counts) const
{
    counts.assign(notes.size(), 0);
    if (count == 0 || notes.empty())
        return;
    std::vector<double> weights;
    double sum = 0.0;
    for (const ScoreNote& note : notes)
    {
        weights.push_back(information.GetWeight(note.text));
        sum += weights.back();
    }
    if (sum != 0.0)
        for (double& weight : weights)
            weight *= static_cast<double>(count) / sum;

    uint64_t left = count;
    const auto give = [&](size_t i)
    {
        ++counts[i];
        weights[i] -= 1.0;
        --left;
    };
    give(0);
    // First every later note with some weight gets one syllable, heaviest first.
    while (left > 0)
    {
        size_t best = notes.size();
        for (size_t i = 1; i < notes.size(); ++i)
            if (counts[i] == 0 && weights[i] > 0.0 && (best == notes.size() || weights[i] > weights[best]))
                best = i;
        if (best == notes.size())
            break;
        give(best);
    }
    while (left > 0)
    {
        size_t best = 0;
        for (size_t i = 1; i < notes.size(); ++i)
            if (weights[i] > weights[best] || (weights[i] == weights[best] && counts[i] < counts[best]))
                best = i;
        give(best);
    }
}

ScoreWord& ScoreSentence::Word(size_t index)
{
    if (index >= words_.size())
        throw std::out_of_range("ScoreSentence::Word() idx is out of range.");
    return *words_[index];
}

std::string ScoreSentence::GetText() const
{
    std::string text;
    bool first = true;
    for (const auto& word : words_)
    {
        if (!word->text.empty())
        {
            if (!first)
                text += ' ';
            text += word->text;
            first = false;
        }
        if (word->breath)
            text += '/';
    }
    return text;
}

bool ScoreSentence::ApplyAnalysis(const ILanguageInfo& information, StructuredText& text)
{
    if (words_.empty())
        return false;
    struct Placed
    {
        const StructuredText::Word* word;
        size_t sentenceWord;
    };
    std::vector<Placed> placed;
    size_t cursorWord = 0;
    size_t cursorOffset = 0;
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        const StructuredText::Word* analysed = text.GetWord(i);
        if (analysed->isMark)
            continue;
        size_t startWord = cursorWord;
        size_t startOffset = cursorOffset;
        if (startWord < words_.size() && startOffset == words_[startWord]->text.size())
        {
            ++startWord;
            startOffset = 0;
        }
        cursorWord = startWord;
        cursorOffset = startOffset;
        for (size_t b = startWord; b < words_.size(); ++b)
        {
            const size_t found = words_[b]->text.find(analysed->text, b == startWord ? startOffset : 0);
            if (found != std::string::npos)
            {
                cursorWord = b;
                cursorOffset = found + analysed->text.size();
                break;
            }
        }
        // Words found only after the last sentence word is used up stay on the last one.
        placed.push_back(Placed{analysed, std::min(cursorWord, words_.size() - 1)});
    }

    std::vector<const StructuredText::Syllable*> collected;
    for (size_t k = 0; k < placed.size(); ++k)
    {
        for (const StructuredText::Syllable& syllable : placed[k].word->syllables)
            collected.push_back(&syllable);
        if (k + 1 == placed.size() || placed[k + 1].sentenceWord != placed[k].sentenceWord)
        {
            if (!words_[placed[k].sentenceWord]->ApplySyllables(information, collected))
                return false;
            collected.clear();
        }
    }
    return true;
}

void ScoreSentence::SetResults(const ILanguageInfo& information) const
{
    for (const auto& word : words_)
        for (const ScoreWord::ScoreNote& note : word->notes)
            note.SetResults(information);
}

} // namespace hvsinger2
