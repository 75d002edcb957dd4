#include "engine/lyric/JapaneseInfoAdder.h"

namespace hvsinger2
{

JapaneseLyricAnalyzer::InfoAdder::InfoAdder(IConvertable* unit, const std::string& closurePhoneme,
                                            const PhonemeJudge* judge)
    : unit_(unit), closurePhoneme_(closurePhoneme), judge_(judge)
{
}

void JapaneseLyricAnalyzer::InfoAdder::CancelMerge()
{
    mergePending_ = false;
    mergeIndex_ = -1;
}

void JapaneseLyricAnalyzer::InfoAdder::Merge(const Phonemes& phonemes)
{
    Phonemes& last = syllables_.back();
    if (mergeIndex_ >= 0 && static_cast<uint64_t>(mergeIndex_) < last.size())
        last.resize(static_cast<size_t>(mergeIndex_));
    last.insert(last.end(), phonemes.begin(), phonemes.end());
    CancelMerge();
}

void JapaneseLyricAnalyzer::InfoAdder::Add(const Phonemes& phonemes, bool reduce)
{
    if (phonemes.empty())
        return;
    if (phonemes.size() == 1 && phonemes[0] == closurePhoneme_)
    {
        if (syllables_.empty())
        {
            // A leading closure opens the next mora's syllable.
            syllables_.push_back(phonemes);
            mergePending_ = true;
        }
        else if (syllables_.back().empty() || syllables_.back().back() != closurePhoneme_)
        {
            syllables_.back().push_back(closurePhoneme_);
        }
        return;
    }
    if (mergePending_ && !syllables_.empty())
        Merge(phonemes);
    else
        syllables_.push_back(phonemes);
    if (reduce && phonemes.size() >= 2)
    {
        mergePending_ = true;
        mergeIndex_ = static_cast<int64_t>(syllables_.back().size()) - 1;
    }
}

bool JapaneseLyricAnalyzer::InfoAdder::CarryInto(InfoAdder& next, const MacronTable& macron,
                                                 const std::string& closurePhoneme)
{
    if (next.HasSyllables() || syllables_.empty())
        return false;
    Phonemes& last = syllables_.back();
    Phonemes head;
    Phonemes tail;
    if (macron.Split(last, head, tail))
    {
        last = head;
        if (tail.size() == 1 && tail[0] == closurePhoneme)
        {
            next.syllables_.push_back(tail);
            next.mergePending_ = true;
        }
        else if (next.mergePending_ && next.HasSyllables())
        {
            next.Merge(tail);
        }
        else if (!tail.empty())
        {
            next.syllables_.push_back(tail);
        }
        return true;
    }
    if (last.empty())
        return false;
    const std::string final = last.back();
    if (final != closurePhoneme)
    {
        next.Add({final}, false);
        return true;
    }
    // The closure follows the continued vowel onto the next unit.
    if (last.size() >= 2)
    {
        last.pop_back();
        if (!CarryInto(next, macron, closurePhoneme))
            return false;
    }
    if (!next.HasSyllables())
        return false;
    next.syllables_.back().push_back(final);
    return true;
}

void JapaneseLyricAnalyzer::InfoAdder::Flush()
{
    if (flushed_)
        return;
    flushed_ = true;
    if (mergePending_ && syllables_.size() >= 2)
    {
        Phonemes reduced = std::move(syllables_.back());
        syllables_.pop_back();
        if (mergeIndex_ >= 0 && static_cast<uint64_t>(mergeIndex_) < reduced.size())
            reduced.resize(static_cast<size_t>(mergeIndex_));
        syllables_.back().insert(syllables_.back().end(), reduced.begin(), reduced.end());
    }
    CancelMerge();

    const std::string text = longVowel_ ? "1" : "0";
    std::string previousVowel;
    for (Phonemes& syllable : syllables_)
    {
        size_t start = 0;
        while (!previousVowel.empty() && start < syllable.size() && syllable[start] == previousVowel)
            ++start;
        if (start == syllable.size())
            continue;
        std::vector<ScorePhonemeInfo> records;
        for (size_t i = start; i < syllable.size(); ++i)
            records.emplace_back(judge_->Judge(syllable[i]), syllable[i], flags_);
        unit_->SetResult(records, kLanguageJapanese, text);
        previousVowel = judge_->Judge(syllable.back()) == "v" ? syllable.back() : std::string();
    }
    syllables_.clear();
}

} // namespace hvsinger2
