#include "engine/analysis/ScoreLabelMaker.h"

#include "engine/foundation/StringUtil.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{

namespace
{

int64_t Semitones(const ScorePitch& pitch)
{
    return 12 * static_cast<int64_t>(pitch.GetOctave()) + pitch.GetStep();
}

int32_t ToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Missing or empty gives off; false when the value is no truth word.
bool ReadSwitch(const Configuration& configuration, const std::string& key, uint8_t& value)
{
    const std::string text = configuration.GetValue(key);
    if (text.empty() || IsFalseWord(text))
        value = 0;
    else if (IsTrueWord(text))
        value = 1;
    else
        return false;
    return true;
}

// A place in the phoneme sequence of the whole song.
struct PhonemePlace
{
    size_t note;
    size_t syllable;
    size_t phoneme;
};

} // namespace

ScoreLabelMaker::ScoreLabelMaker(ScoreConverter& converter, bool restSplitting)
    : converter_(converter), restSplitting_(restSplitting ? 1 : 0)
{
}

void ScoreLabelMaker::CheckNotFixed(const char* operation) const
{
    if (fixed_ != 0)
        throw std::runtime_error(std::string("ScoreLabelMaker::") + operation + "() already fixed");
}

void ScoreLabelMaker::SetEncoding(const std::string& encoding)
{
    CheckNotFixed("SetEncoding");
    encoding_ = encoding;
}

void ScoreLabelMaker::AddTempoMark(double tempo)
{
    CheckNotFixed("AddTempoMark");
    tempo_ = tempo;
}

void ScoreLabelMaker::AddBeatMark(const ScoreBeat& beat)
{
    CheckNotFixed("AddBeatMark");
    beat_ = beat;
}

void ScoreLabelMaker::AddKeyMark(const ScoreKey& key)
{
    CheckNotFixed("AddKeyMark");
    key_ = key;
}

void ScoreLabelMaker::AddDynamicsMark(const ScoreDynamics& dynamics)
{
    CheckNotFixed("AddDynamicsMark");
    dynamics_ = dynamics;
}

void ScoreLabelMaker::StartCrescendo()
{
    CheckNotFixed("StartCrescendo");
    if (continuation_ != 0)
    {
        stock_.StartCrescendo();
    }
    else if (crescendoOpen_ == 0)
    {
        crescendos_.push_back(std::make_unique<ScoreNoteGroup>());
        crescendoOpen_ = 1;
    }
}

void ScoreLabelMaker::StartDiminuendo()
{
    CheckNotFixed("StartDiminuendo");
    if (continuation_ != 0)
    {
        stock_.StartDiminuendo();
    }
    else if (diminuendoOpen_ == 0)
    {
        diminuendos_.push_back(std::make_unique<ScoreNoteGroup>());
        diminuendoOpen_ = 1;
    }
}

void ScoreLabelMaker::StopCrescendo()
{
    CheckNotFixed("StopCrescendo");
    if (continuation_ != 0)
        stock_.StopCrescendo();
    else
        crescendoOpen_ = 0;
}

void ScoreLabelMaker::StopDiminuendo()
{
    CheckNotFixed("StopDiminuendo");
    if (continuation_ != 0)
        stock_.StopDiminuendo();
    else
        diminuendoOpen_ = 0;
}

ScoreLabelMeasure* ScoreLabelMaker::GetLastMeasure() const
{
    if (!pending_.empty())
        return pending_.back().get();
    if (!measures_.empty())
        return measures_.back().get();
    return nullptr;
}

void ScoreLabelMaker::JoinOpenWedges(ScoreNoteLabeler& labeler)
{
    if (crescendoOpen_ != 0 && !crescendos_.empty())
        labeler.JoinCrescendo(*crescendos_.back());
    if (diminuendoOpen_ != 0 && !diminuendos_.empty())
        labeler.JoinDiminuendo(*diminuendos_.back());
}

void ScoreLabelMaker::AddNote(const ScoreNote& note)
{
    CheckNotFixed("AddNote");
    // Durations are counted in signed 32 bits from here on.
    if (note.duration > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw std::out_of_range("ScoreLabelMaker::AddNote() duration is out of range");
    int64_t duration = static_cast<int64_t>(note.duration);

    if (!note.rest && measures_.empty())
    {
        ScoreNote rest;
        rest.duration = beat_.GetMeasureLength();
        AddNote(rest);
    }

    if (continuation_ != 0)
    {
        ScoreNoteLabeler& last = *labelers_.back();
        const bool lastRest = last.IsRest();
        const bool continues = (lastRest && note.rest) || (!lastRest && !note.rest && last.GetPitch() == note.pitch);
        if (!continues)
        {
            continuation_ = 0;
            JoinOpenWedges(last);
            ApplyStocks();
        }
    }

    while (residual_ < duration)
    {
        const int64_t residual = residual_;
        if (residual > 0)
        {
            running_.Add(residual, tempo_);
            GetLastMeasure()->SetReached(running_);
            duration -= residual;
        }
        auto measure = std::make_unique<ScoreLabelMeasure>(beat_, measures_.size() + pending_.size());
        const int64_t length = measure->GetLength();
        // A measure that holds nothing could never be filled.
        if (length <= 0)
            throw std::out_of_range("ScoreLabelMaker::AddNote() measure length is zero");
        pending_.push_back(std::move(measure));
        if (residual == 0 && continuation_ == 0)
            ApplyStocks();
        residual_ = length;
        running_ = ScoreLabelPosition(0, tempo_);
    }
    running_.Add(duration, tempo_);
    if (ScoreLabelMeasure* measure = GetLastMeasure())
        measure->SetReached(running_);
    residual_ -= duration;

    if (continuation_ == 0)
    {
        auto labeler = std::make_unique<ScoreNoteLabeler>(beat_, dynamics_, key_);
        if (!measures_.empty())
            labeler->JoinMeasure(*measures_.back());
        labelers_.push_back(std::move(labeler));
    }

    if (note.rest)
    {
        continuation_ = 1;
    }
    else
    {
        if (note.tieStop)
            continuation_ = 0;
        if (note.tieStart)
            continuation_ = 1;
    }

    labelers_.back()->AddNoteData(note, tempo_);

    if (continuation_ == 0)
    {
        ApplyStocks();
        JoinOpenWedges(*labelers_.back());
    }
}

bool ScoreLabelMaker::LoadOptions(const Configuration& configuration)
{
    return ReadSwitch(configuration, "ADD_CL_AT_STACCATO", addClAtStaccato_) &&
           ReadSwitch(configuration, "REMOVE_CL_BEFORE_BR", removeClBeforeBreath_);
}

bool ScoreLabelMaker::SplitLongRest(const ScoreLabelMeasure& front)
{
    if (restSplitting_ == 0 || labelers_.empty() || !labelers_.back()->IsRest())
        return false;
    const ScoreLabelMeasure& lastListed = *measures_.back();
    if (lastListed.GetFill().GetCount() <= 0)
        return false;

    ScoreNoteLabeler& rest = *labelers_.back();
    const int64_t start = rest.GetPositionInMeasure().GetTicks();
    const int64_t before = lastListed.GetLength() - start;
    const int64_t next = front.GetLength();
    const int64_t total = rest.GetTicks();
    if (before < 0)
        throw std::runtime_error("ScoreLabelMaker::ApplyStocks() duration has invalud value");

    // A rest that fills whole measures is cut at the first bar line that leaves a whole measure
    // after it: at the end of its own measure when it starts on a bar line, else one measure later.
    ScoreLabelMeasure* target = nullptr;
    int64_t offset = 0;
    if (start == 0)
    {
        if (total >= before + next)
        {
            target = pending_.front().get();
            offset = before;
        }
    }
    else if (pending_.size() >= 2)
    {
        ScoreLabelMeasure& second = *pending_[1];
        if (!(total <= before + next || total < before + next + second.GetLength()))
        {
            target = &second;
            offset = before + next;
        }
    }
    if (target == nullptr || offset == 0)
        return false;

    auto piece = std::make_unique<ScoreNoteLabeler>(rest.GetBeat(), rest.GetDynamics(), rest.GetKey());
    piece->JoinMeasure(*target);
    rest.SplitNoteData(*piece, offset);
    ScoreNoteLabeler& added = *piece;
    labelers_.push_back(std::move(piece));
    JoinOpenWedges(added);
    return true;
}

void ScoreLabelMaker::ApplyStocks()
{
    while (!pending_.empty())
    {
        ScoreLabelMeasure& front = *pending_.front();
        if (!measures_.empty() && !SplitLongRest(front))
        {
            const ScoreLabelMeasure& last = *measures_.back();
            if (last.GetFill().GetTime() > last.GetReached().GetTime())
            {
                ScoreLabelPosition overflow = last.GetFill() - last.GetReached();
                overflow.SetCount(0);
                front.AddFill(overflow);
            }
        }
        measures_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
    if (stock_.GetEventCount() != 0)
    {
        stock_.Write(*this);
        stock_.Clear();
    }
}

void ScoreLabelMaker::RelateNotes()
{
    int slur = 0;
    ScoreNoteLabeler* lastSounding = nullptr;
    for (size_t i = 0; i < labelers_.size(); ++i)
    {
        ScoreNoteLabeler& labeler = *labelers_[i];
        const bool rest = labeler.IsRest();
        if (!rest)
        {
            if (i == 0 || labelers_[i - 1]->IsRest() || labelers_[i - 1]->HasBreathMark())
                phrases_.push_back(std::make_unique<ScoreNoteGroup>());
            labeler.JoinPhrase(*phrases_.back());
        }

        const int slurIn = slur;
        const int event = labeler.GetLastSlurEvent();
        if (event >= 0)
            slur = event;
        labeler.SetSlurs(slurIn != 0, slur != 0);

        if (!rest)
        {
            if (lastSounding != nullptr)
            {
                const int64_t previous = Semitones(lastSounding->GetPitch());
                const int64_t current = Semitones(labeler.GetPitch());
                labeler.SetPitchDifferenceFromPrev(ToInt32(previous - current));
                lastSounding->SetPitchDifferenceToNext(ToInt32(current - previous));
            }
            lastSounding = &labeler;
        }
    }

    // Distances to and from accented (staccato) notes never reach across a rest.
    const auto distances = [this](bool (ScoreNoteLabeler::*marked)() const,
                                  void (ScoreNoteLabeler::*setToNext)(const ScoreLabelPosition&),
                                  void (ScoreNoteLabeler::*setFromPrev)(const ScoreLabelPosition&))
    {
        ScoreLabelPosition accumulator;
        bool armed = false;
        for (size_t i = labelers_.size(); i-- > 0;)
        {
            ScoreNoteLabeler& labeler = *labelers_[i];
            if (labeler.IsRest())
            {
                accumulator = ScoreLabelPosition();
                armed = false;
                continue;
            }
            accumulator += labeler.GetLength();
            if (armed)
                (labeler.*setToNext)(accumulator);
            if ((labeler.*marked)())
            {
                accumulator = ScoreLabelPosition();
                armed = true;
            }
        }
        accumulator = ScoreLabelPosition();
        armed = false;
        for (auto& pointer : labelers_)
        {
            ScoreNoteLabeler& labeler = *pointer;
            if (labeler.IsRest())
            {
                accumulator = ScoreLabelPosition();
                armed = false;
                continue;
            }
            if (armed)
            {
                (labeler.*setFromPrev)(accumulator);
                accumulator += labeler.GetLength();
            }
            if ((labeler.*marked)())
            {
                accumulator = labeler.GetLength();
                armed = true;
            }
        }
    };
    distances(&ScoreNoteLabeler::HasAccent, &ScoreNoteLabeler::SetLengthToNextAccent,
              &ScoreNoteLabeler::SetLengthFromPrevAccent);
    distances(&ScoreNoteLabeler::HasStaccato, &ScoreNoteLabeler::SetLengthToNextStaccato,
              &ScoreNoteLabeler::SetLengthFromPrevStaccato);

    ScoreNoteGroup* previous = nullptr;
    for (size_t i = 0; i < labelers_.size(); ++i)
    {
        if (i > 0)
        {
            ScoreNoteGroup* before = labelers_[i - 1]->GetPhrase();
            if (before != nullptr && before != labelers_[i]->GetPhrase())
                previous = before;
        }
        labelers_[i]->SetPrevPhrase(previous);
    }
    ScoreNoteGroup* following = nullptr;
    for (size_t i = labelers_.size(); i-- > 0;)
    {
        if (i + 1 < labelers_.size())
        {
            ScoreNoteGroup* after = labelers_[i + 1]->GetPhrase();
            if (after != nullptr && after != labelers_[i]->GetPhrase())
                following = after;
        }
        labelers_[i]->SetNextPhrase(following);
    }
}

void ScoreLabelMaker::ApplyBreathAndClosureRules()
{
    for (size_t i = 0; i + 1 < labelers_.size(); ++i)
    {
        ScoreNoteLabeler& labeler = *labelers_[i];
        if (labeler.IsRest() || labelers_[i + 1]->IsRest())
            continue;
        const std::string last = labeler.GetLastPhoneme();
        if (labeler.HasBreathMark())
        {
            if (removeClBeforeBreath_ != 0 && last == "cl")
                labeler.RemoveLastPhoneme();
            labeler.AppendPhoneme("b", "br");
        }
        else if (addClAtStaccato_ != 0 && labeler.HasStaccato() && last != "cl")
        {
            labeler.AppendPhoneme("c", "cl");
        }
    }
}

void ScoreLabelMaker::Fix()
{
    CheckNotFixed("Fix");
    if (residual_ != 0)
    {
        ScoreNote rest;
        rest.duration = static_cast<uint64_t>(residual_);
        AddNote(rest);
    }
    else if (!labelers_.empty() && !labelers_.back()->IsRest())
    {
        ScoreNote rest;
        rest.duration = beat_.GetMeasureLength();
        AddNote(rest);
    }
    continuation_ = 0;
    ApplyStocks();

    RelateNotes();

    std::vector<IConvertable*> units;
    units.reserve(labelers_.size());
    for (auto& labeler : labelers_)
        units.push_back(labeler.get());
    converter_.Convert(encoding_, units.data(), units.data() + units.size());

    ApplyBreathAndClosureRules();

    syllables_ = 0;
    for (auto& labeler : labelers_)
    {
        labeler->FillEmptySyllables();
        labeler->NumberSyllables();
        syllables_ += labeler->GetSyllableCount();
    }
    fixed_ = 1;
}

void ScoreLabelMaker::WriteLabels(AnalyzedLabel& labels, const LabelOutputOptions& options) const
{
    double start = 0.0;
    for (size_t n = 0; n < labelers_.size(); ++n)
    {
        const ScoreNoteLabeler& labeler = *labelers_[n];
        const double begin = start;
        start += labeler.GetLength().GetTime();
        const double end = start;
        const size_t syllableCount = labeler.GetSyllableCount();
        for (size_t s = 0; s < syllableCount; ++s)
        {
            const ScoreSyllableLabeler& syllable = labeler.GetSyllable(s);
            const size_t phonemeCount = syllable.GetPhonemeCount();
            for (size_t p = 0; p < phonemeCount; ++p)
            {
                ScoreLabelData record;
                record.SetMonophone(options.monophone != 0);
                if (options.timeMode == 0)
                {
                    record.SetTimeFlag(false);
                }
                else
                {
                    const bool first = s == 0 && p == 0;
                    const bool last = s + 1 == syllableCount && p + 1 == phonemeCount;
                    if (first || options.timeMode == 1)
                        record.SetBeginTime(begin);
                    if (last || options.timeMode == 1)
                        record.SetEndTime(end);
                }
                ComposeLabel(record, n, s, p, options.phonemeFlagMode);
                AnalyzedContext context;
                LabelTime time;
                record.Write(context, time);
                labels.Add(std::move(context), static_cast<int32_t>(labeler.GetLanguage()), time);
            }
        }
    }
}

const ScoreNoteLabeler* ScoreLabelMaker::FindSounding(size_t index, int step) const
{
    for (size_t i = index; step < 0 ? i-- > 0 : ++i < labelers_.size();)
        if (!labelers_[i]->IsRest())
            return labelers_[i].get();
    return nullptr;
}

void ScoreLabelMaker::ComposeLabel(ScoreLabelData& record, size_t note, size_t syllable, size_t phoneme,
                                   int32_t phonemeFlagMode) const
{
    const ScoreNoteLabeler& current = *labelers_.at(note);
    if (syllable >= current.GetSyllableCount() || phoneme >= current.GetSyllable(syllable).GetPhonemeCount())
        throw std::out_of_range("ScoreLabelMaker::ComposeLabel() index is out of range");

    // Without measures (a score of nothing but empty rests) the song averages are unknown.
    if (!measures_.empty())
    {
        record.SetNumber('j', 1, std::min<uint64_t>(syllables_ / measures_.size(), 99));
        record.SetNumber('j', 2, std::min<uint64_t>(labelers_.size() / measures_.size(), 99));
    }
    record.SetNumber('j', 3, phrases_.size());

    const ScoreNoteLabeler* previousNote = FindSounding(note, -1);
    const ScoreNoteLabeler* nextNote = FindSounding(note, 1);
    const ScoreSyllableLabeler* previousSyllable = nullptr;
    if (syllable > 0)
        previousSyllable = &current.GetSyllable(syllable - 1);
    else if (previousNote != nullptr && previousNote->GetSyllableCount() > 0)
        previousSyllable = &previousNote->GetSyllable(previousNote->GetSyllableCount() - 1);
    const ScoreSyllableLabeler* nextSyllable = nullptr;
    if (syllable + 1 < current.GetSyllableCount())
        nextSyllable = &current.GetSyllable(syllable + 1);
    else if (nextNote != nullptr && nextNote->GetSyllableCount() > 0)
        nextSyllable = &nextNote->GetSyllable(0);

    // Neighbouring phonemes run through syllables and notes, rests included.
    const auto phonemeAt = [this](const PhonemePlace& place) -> const ScorePhonemeLabeler&
    { return labelers_[place.note]->GetSyllable(place.syllable).GetPhoneme(place.phoneme); };
    const auto stepBack = [this](PhonemePlace& place) -> bool
    {
        if (place.phoneme > 0)
        {
            --place.phoneme;
            return true;
        }
        size_t n = place.note;
        size_t s = place.syllable;
        while (true)
        {
            if (s == 0)
            {
                if (n == 0)
                    return false;
                --n;
                s = labelers_[n]->GetSyllableCount();
                continue;
            }
            --s;
            const size_t count = labelers_[n]->GetSyllable(s).GetPhonemeCount();
            if (count > 0)
            {
                place = {n, s, count - 1};
                return true;
            }
        }
    };
    const auto stepForward = [this](PhonemePlace& place) -> bool
    {
        if (place.phoneme + 1 < labelers_[place.note]->GetSyllable(place.syllable).GetPhonemeCount())
        {
            ++place.phoneme;
            return true;
        }
        size_t n = place.note;
        size_t s = place.syllable + 1;
        while (true)
        {
            if (s >= labelers_[n]->GetSyllableCount())
            {
                if (n + 1 >= labelers_.size())
                    return false;
                ++n;
                s = 0;
                continue;
            }
            if (labelers_[n]->GetSyllable(s).GetPhonemeCount() > 0)
            {
                place = {n, s, 0};
                return true;
            }
            ++s;
        }
    };

    label_adapters::NoteLabel noteLabel(record);
    current.SetLabel(noteLabel);
    if (previousNote != nullptr)
    {
        label_adapters::PrevNoteLabel label(record);
        previousNote->SetLabel(label);
    }
    if (nextNote != nullptr)
    {
        label_adapters::NextNoteLabel label(record);
        nextNote->SetLabel(label);
    }

    label_adapters::CurrentSyllableLabel syllableLabel(record);
    current.GetSyllable(syllable).SetLabel(syllableLabel);
    if (previousSyllable != nullptr)
    {
        label_adapters::PrevSyllableLabel label(record);
        previousSyllable->SetLabel(label);
    }
    if (nextSyllable != nullptr)
    {
        label_adapters::NextSyllableLabel label(record);
        nextSyllable->SetLabel(label);
    }

    const PhonemePlace here{note, syllable, phoneme};
    label_adapters::CurrentPhonemeLabel phonemeLabel(record);
    phonemeAt(here).SetLabel(phonemeLabel, phonemeFlagMode);

    PhonemePlace place = here;
    if (stepBack(place))
    {
        label_adapters::PrevPhonemeLabel previous(record);
        const PhonemePlace one = place;
        if (stepBack(place))
        {
            label_adapters::PrevPrevPhonemeLabel label(record);
            phonemeAt(place).SetLabel(label, phonemeFlagMode);
        }
        phonemeAt(one).SetLabel(previous, phonemeFlagMode);
    }
    place = here;
    if (stepForward(place))
    {
        label_adapters::NextPhonemeLabel label(record);
        phonemeAt(place).SetLabel(label, phonemeFlagMode);
        if (stepForward(place))
        {
            label_adapters::NextNextPhonemeLabel further(record);
            phonemeAt(place).SetLabel(further, phonemeFlagMode);
        }
    }
}

} // namespace hvsinger2
