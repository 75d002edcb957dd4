/*
 * Pronounces a run of units as one sentence. BuildSentence gathers the units into words, the
 * joined text goes to the analyser, and ApplyAnalysis lays the outcome onto the sentence. Convert
 * gives up at the first step that fails, and SetResults comes last, after all checks have passed.
 */
#include "engine/lyric/LyricAnalyzer.h"

#include "engine/english/IStructuredTextAnalyzer.h"
#include "engine/english/StructuredText.h"
#include "engine/lyric/IConvertable.h"
#include "engine/lyric/ILanguageInfo.h"
#include "engine/lyric/ScoreSentence.h"
#include "engine/score/ScoreElements.h"

namespace hvsinger2
{

LyricAnalyzer::LyricAnalyzer(IStructuredTextAnalyzer* analyzer, const ILanguageInfo* information)
    : analyzer_(analyzer), information_(information)
{
}

bool LyricAnalyzer::IsTargetLanguage(uint32_t language) const
{
    return language == information_->GetLanguage();
}

bool LyricAnalyzer::MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const
{
    // On a foreign language the caller's text is left as it was.
    if (!IsTargetLanguage(language))
        return false;
    text = information_->MakeMarkString(flags);
    return true;
}

bool LyricAnalyzer::BuildSentence(IConvertable* const* first, IConvertable* const* last, ScoreSentence& sentence) const
{
    ScoreWord word;
    bool begun = false;
    bool atEnd = false;
    // Stores the collected word and resets the state for the next one. It fails when a word cannot
    // be finished, or when a word without text has none before it to join.
    const auto finish = [&]()
    {
        if (!word.Finish(*information_))
            return false;
        if (!word.text.empty())
            sentence.AddWord(word);
        else
        {
            // A unit without text continues the word before it.
            if (sentence.GetWordCount() == 0)
                return false;
            ScoreWord& previous = sentence.Word(sentence.GetWordCount() - 1);
            previous.AppendNotes(word);
            // The earlier word was finished with fewer notes, so it has to be finished again after
            // the new ones are appended.
            if (!previous.Finish(*information_))
                return false;
        }
        word.Reset();
        begun = false;
        atEnd = false;
        return true;
    };

    for (IConvertable* const* position = first; position != last; ++position)
    {
        IConvertable* unit = *position;
        const ScoreSyllabic syllabic = unit->GetSyllabic();
        const bool isLast = position + 1 == last;
        if (syllabic == ScoreSyllabic::kBegin)
        {
            begun = true;
            // A word still open at the last unit is closed there, as nothing after the loop would
            // store it. Begin, middle, end finishes on the third unit; begin, middle alone
            // finishes on the second.
            atEnd = isLast;
            word.AddNote(unit);
            if (atEnd && !finish())
                return false;
        }
        else if (syllabic == ScoreSyllabic::kEnd)
        {
            word.AddNote(unit);
            if (!finish())
                return false;
        }
        else if (syllabic != ScoreSyllabic::kMiddle && !begun)
        {
            // Outside an open word, a unit that is neither begin, middle nor end closes a word at
            // once.
            word.AddNote(unit);
            if (!finish())
                return false;
        }
        else
        {
            // A phrase may start inside a word.
            if (position == first)
                begun = true;
            // Middle units come here, and so does any other value inside an open word, which joins
            // that word rather than starting its own.
            atEnd = isLast;
            word.AddNote(unit);
            if (atEnd && !finish())
                return false;
        }
    }
    return true;
}

bool LyricAnalyzer::Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last)
{
    ScoreSentence sentence;
    if (!BuildSentence(first, last, sentence))
        return false;
    const std::string sentenceText = sentence.GetText();
    if (sentenceText.empty())
        return false;

    StructuredText text;
    text.dataManager.InsertWord(0, sentenceText, false, false);
    // No linking across a breath.
    text.boundaryMark = "/";
    // The analysis is applied only after Analyze has succeeded, because the second operand is
    // skipped on failure.
    if (!analyzer_->Analyze(text, nullptr) || !sentence.ApplyAnalysis(*information_, text))
        return false;
    sentence.SetResults(*information_);
    return true;
}

} // namespace hvsinger2
