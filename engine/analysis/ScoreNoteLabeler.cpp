/*
 * Gathers the tied notes or joined rests of one label, keeps their summary in step, and later
 * writes everything known about them into a label. Adding or splitting notes rebuilds the summary
 * and lyric. Joining a measure or group stores the position reached so far and a pointer to the
 * shared total, which goes on growing as later notes join. Labels read those totals through the
 * pointers, so they are written only after every note has joined, and the measures and groups must
 * outlive the labeler.
 */
#include "engine/analysis/ScoreNoteLabeler.h"

#include "engine/foundation/StringUtil.h"

#include <stdexcept>

namespace hvsinger2
{

bool ScoreNoteLabeler::IsRest() const
{
    // Without notes the flag would be 0 and read as a sounding note, so an empty labeler throws
    // instead.
    if (data_.empty())
        throw std::runtime_error("ScoreNoteLabeler::IsRest() data_list_ is NULL");
    return rest_ != 0;
}

bool ScoreNoteLabeler::ParsePhonemeNotation(const ICharRange* range)
{
    // Phonemes found earlier stand: a repeated call answers true without parsing the lyric again.
    if (!specified_.empty())
        return true;
    return ExtractBracketedPhonemes(lyric_, specified_, range);
}

std::string ScoreNoteLabeler::GetLyric() const
{
    if (data_.empty())
        throw std::runtime_error("ScoreNoteLabeler::GetLyric() data_list_ is empty");
    return lyric_;
}

ScoreSyllabic ScoreNoteLabeler::GetSyllabic() const
{
    if (data_.empty())
        throw std::runtime_error("ScoreNoteLabeler::GetSyllabic() data_list_ is empty");
    // Folds the notes' word positions into one, left to right. A begin followed by an end holds
    // the whole word and gives single; an end followed by a begin touches two words and gives
    // middle.
    ScoreSyllabic result = data_.front().note.syllabic;
    for (size_t i = 1; i < data_.size(); ++i)
    {
        const ScoreSyllabic& next = data_[i].note.syllabic;
        if (next == ScoreSyllabic::kBegin)
            result = result == ScoreSyllabic::kEnd ? ScoreSyllabic::kMiddle : ScoreSyllabic::kBegin;
        else if (next == ScoreSyllabic::kEnd)
            result = result == ScoreSyllabic::kBegin ? ScoreSyllabic::kSingle : ScoreSyllabic::kEnd;
        else if (next == ScoreSyllabic::kMiddle && result == ScoreSyllabic::kSingle)
            result = ScoreSyllabic::kMiddle;
    }
    return result;
}

bool ScoreNoteLabeler::HasBreathMark() const
{
    return breath_ != 0;
}

void ScoreNoteLabeler::SetResult(const std::vector<ScorePhonemeInfo>& phonemes, uint32_t language,
                                 const std::string& text)
{
    ScoreSyllableLabeler& syllable = syllables_.emplace_back(static_cast<int32_t>(language), text);
    syllable.ReservePhonemes(phonemes.size());
    for (const ScorePhonemeInfo& phoneme : phonemes)
        syllable.AddPhoneme(phoneme);
    // Counts only towards a phrase already joined, so JoinPhrase has to come before the lyric
    // results.
    if (phrase_ != nullptr)
        phrase_->AddSyllables(1);
    // A result without a language leaves the one taken from the notes in place.
    if (language != kLanguageNone)
        language_ = language;
}

void ScoreNoteLabeler::SetLabel(IScoreNoteLabel& label) const
{
    // Throws for a labeler without notes, before anything is written to the label.
    const bool rest = IsRest();
    if (!rest)
    {
        label.SetPitch(GetPitch());
        label.SetRelativePitch(GetPitch(), key_);
    }
    label.SetKey(key_);
    label.SetBeat(beat_);
    label.SetTempo(GetTempo());
    label.SetSyllableCount(syllables_.size());
    label.SetLength(GetLength());
    if (measure_ != nullptr)
        label.SetPositionInMeasure(inMeasure_, measure_->GetReached());
    if (phrase_ != nullptr)
        label.SetPositionInPhrase(inPhrase_, phrase_->GetPosition());
    label.SetSlurIn(slurIn_ != 0);
    label.SetSlurOut(slurOut_ != 0);
    label.SetDynamics(dynamics_);
    // A count of 0 means no such distance was set; a real one spans at least one note. The same
    // test guards the three distances below.
    if (toNextAccent_.GetCount() > 0)
        label.SetLengthToNextAccent(toNextAccent_);
    if (fromPrevAccent_.GetCount() > 0)
        label.SetLengthFromPrevAccent(fromPrevAccent_);
    if (toNextStaccato_.GetCount() > 0)
        label.SetLengthToNextStaccato(toNextStaccato_);
    if (fromPrevStaccato_.GetCount() > 0)
        label.SetLengthFromPrevStaccato(fromPrevStaccato_);
    if (crescendo_ != nullptr)
        label.SetPositionInCrescendo(inCrescendo_, crescendo_->GetPosition());
    if (diminuendo_ != nullptr)
        label.SetPositionInDiminuendo(inDiminuendo_, diminuendo_->GetPosition());
    if (!rest)
    {
        if (hasPrev_ != 0)
            label.SetPitchDifferenceFromPrev(fromPrev_);
        if (hasNext_ != 0)
            label.SetPitchDifferenceToNext(toNext_);
        label.SetAccent(HasAccent());
        label.SetStaccato(HasStaccato());
    }
    if (prevPhrase_ != nullptr)
        label.SetPrevPhrase(prevPhrase_->GetSyllableCount(), prevPhrase_->GetPosition().GetCount());
    if (phrase_ != nullptr)
        label.SetPhrase(phrase_->GetSyllableCount(), phrase_->GetPosition().GetCount());
    if (nextPhrase_ != nullptr)
        label.SetNextPhrase(nextPhrase_->GetSyllableCount(), nextPhrase_->GetPosition().GetCount());
}

void ScoreNoteLabeler::AddNoteData(const ScoreNote& note, double tempo)
{
    data_.emplace_back(note, tempo);
    Summarize();
    RebuildLyric();
    if (language_ == kLanguageNone)
        language_ = note.language;
    if (measure_ != nullptr)
    {
        // The note was counted once by JoinMeasure, so a tied note adds its time and ticks with
        // count 0. They go to the measure the labeler started in, even when the tie runs past its
        // end. Notes added before JoinMeasure never reach the fill.
        ScoreLabelPosition length(static_cast<int64_t>(note.duration), tempo);
        length.SetCount(0);
        measure_->AddFill(length);
    }
}

// Keeps the first `ticks` here and appends the rest to `other`. Measure fills and group totals are
// not adjusted.
void ScoreNoteLabeler::SplitNoteData(ScoreNoteLabeler& other, int64_t ticks)
{
    std::vector<NoteData> kept;
    int64_t start = 0;
    for (auto& data : data_)
    {
        const int64_t duration = static_cast<int64_t>(data.note.duration);
        if (start >= ticks)
        {
            other.data_.push_back(std::move(data));
        }
        else
        {
            // The cut falls inside this note. With two notes of 960 and a cut at 1200, the second
            // starts at 960, keeps 240 and passes on 720. The remainder is a full copy, so lyric
            // and marks appear on both sides. A cut exactly between notes leaves no empty
            // remainder.
            if (start + duration > ticks)
            {
                NoteData remainder(data);
                remainder.note.duration = static_cast<uint64_t>(start + duration - ticks);
                data.note.duration = static_cast<uint64_t>(ticks - start);
                other.data_.push_back(std::move(remainder));
            }
            kept.push_back(std::move(data));
        }
        start += duration;
    }
    data_ = std::move(kept);
    Summarize();
    other.Summarize();
    RebuildLyric();
    other.RebuildLyric();
    if (other.language_ == kLanguageNone && !other.data_.empty())
        other.language_ = other.data_.front().note.language;
}

ScoreLabelPosition ScoreNoteLabeler::GetLength() const
{
    return length_;
}

// Must follow every change to the notes, as the length and flags are read from here and not
// recomputed. One marked note marks the whole labeler, while the first note alone decides whether
// it is a rest.
void ScoreNoteLabeler::Summarize()
{
    ScoreLabelPosition length;
    breath_ = accent_ = staccato_ = 0;
    for (const auto& data : data_)
    {
        length += ScoreLabelPosition(static_cast<int64_t>(data.note.duration), data.tempo);
        breath_ |= data.note.breath ? 1 : 0;
        accent_ |= data.note.accent ? 1 : 0;
        staccato_ |= data.note.staccato ? 1 : 0;
    }
    // Each note brought a count of 1; however many are tied, they count as one.
    length.SetCount(1);
    length_ = length;
    rest_ = !data_.empty() && data_.front().note.rest ? 1 : 0;
}

int64_t ScoreNoteLabeler::GetTicks() const
{
    int64_t ticks = 0;
    for (const auto& data : data_)
        ticks += static_cast<int64_t>(data.note.duration);
    return ticks;
}

// The mean that keeps the duration: 960 ticks at 120 and 960 at 60 give 1920 / (8 + 16) = 80, and
// two quarters at 80 last the same 1.5 s.
double ScoreNoteLabeler::GetTempo() const
{
    double ticks = 0.0;
    double beats = 0.0;
    for (const auto& data : data_)
    {
        const double duration = static_cast<double>(data.note.duration);
        ticks += duration;
        beats += duration / data.tempo;
    }
    // Notes of no length have no weight; their own tempo stands.
    if (ticks == 0.0)
        return data_.empty() ? 0.0 : data_.front().tempo;
    return ticks / beats;
}

const ScorePitch& ScoreNoteLabeler::GetPitch() const
{
    if (data_.empty())
        throw std::runtime_error("ScoreNoteLabeler::GetPitch() data_list_ is NULL");
    return data_.front().note.pitch;
}

bool ScoreNoteLabeler::HasAccent() const
{
    return accent_ != 0;
}

bool ScoreNoteLabeler::HasStaccato() const
{
    return staccato_ != 0;
}

// 1 for a start, 0 for a stop, -1 for neither; the last note with an event decides, and a start
// wins over a stop on the same note.
int ScoreNoteLabeler::GetLastSlurEvent() const
{
    int event = -1;
    for (const auto& data : data_)
    {
        if (data.note.slurStart)
            event = 1;
        else if (data.note.slurStop)
            event = 0;
    }
    return event;
}

std::string ScoreNoteLabeler::GetLastPhoneme() const
{
    if (syllables_.empty())
        return {};
    const ScoreSyllableLabeler& last = syllables_.back();
    if (last.GetPhonemeCount() == 0)
        return {};
    return last.GetPhoneme(last.GetPhonemeCount() - 1).GetInfo().GetPhoneme();
}

void ScoreNoteLabeler::AppendPhoneme(const std::string& kind, const std::string& name)
{
    if (syllables_.empty())
        return;
    ScoreSyllableLabeler& last = syllables_.back();
    if (last.GetPhonemeCount() == 0)
        return;
    // The new phoneme takes the flags of the syllable's first one, which is why an empty syllable
    // is left alone above.
    last.AddPhoneme(ScorePhonemeInfo(kind, name, last.GetPhoneme(0).GetInfo().GetFlags()));
}

void ScoreNoteLabeler::RemoveLastPhoneme()
{
    if (!syllables_.empty())
        syllables_.back().RemoveLastPhoneme();
}

// Gives a syllable without phonemes one entry, so that it still yields a label. Belongs before
// NumberSyllables, or the added phoneme stays unnumbered.
void ScoreNoteLabeler::FillEmptySyllables()
{
    for (auto& syllable : syllables_)
        if (syllable.GetPhonemeCount() == 0)
            syllable.AddPhoneme(ScorePhonemeInfo("", "xx", 0));
}

void ScoreNoteLabeler::NumberSyllables()
{
    const size_t count = syllables_.size();
    for (size_t i = 0; i < count; ++i)
    {
        syllables_[i].SetPosition(i, count);
        syllables_[i].NumberPhonemes();
    }
}

void ScoreNoteLabeler::JoinMeasure(ScoreLabelMeasure& measure)
{
    // Taken before this note is counted, so the first note of a measure has count 0. Only the
    // count is added here; ticks arrive through AddNoteData.
    inMeasure_ = measure.GetFill();
    measure_ = &measure;
    ScoreLabelPosition one;
    one.SetCount(1);
    measure.AddFill(one);
}

void ScoreNoteLabeler::JoinPhrase(ScoreNoteGroup& phrase)
{
    inPhrase_ = phrase.GetPosition();
    phrase_ = &phrase;
    // Adds the length as it is now. Notes tied on or split off later do not change the phrase, so
    // the labeler must be complete first; the crescendo and diminuendo joins work alike.
    phrase.AddPosition(GetLength());
}

void ScoreNoteLabeler::JoinCrescendo(ScoreNoteGroup& crescendo)
{
    inCrescendo_ = crescendo.GetPosition();
    crescendo_ = &crescendo;
    crescendo.AddPosition(GetLength());
}

void ScoreNoteLabeler::JoinDiminuendo(ScoreNoteGroup& diminuendo)
{
    inDiminuendo_ = diminuendo.GetPosition();
    diminuendo_ = &diminuendo;
    diminuendo.AddPosition(GetLength());
}

void ScoreNoteLabeler::RebuildLyric()
{
    // Joined afresh from the notes in order, so a lyric spread over tied notes reads as one text.
    lyric_.clear();
    for (const auto& data : data_)
        lyric_ += data.note.lyric;
    // A lyric of blanks alone (an ideographic space typed on a note) is no lyric, in every language.
    if (IsBlankText(lyric_))
        lyric_.clear();
}

} // namespace hvsinger2
