/*
 * Passes score events on to an IHVScore and raises an exception for any result other than success.
 * HVScore::CopyTo drives it through SingerScore::Write and turns that exception into a result
 * code. The helper functions translate engine values into the interface's integer codes, and
 * AddNote also rescales durations from divisions_ to kTicksPerQuarterNote. Nothing is buffered, so
 * events the target accepted before a refusal stay there.
 */
#include "engine/voicebase/ScoreAdapter.h"

#include <stdexcept>

#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{
namespace
{

void Require(int64_t result, const char* message)
{
    if (result != kResultSuccess)
        throw std::runtime_error(message);
}

uint64_t SyllabicCode(const ScoreSyllabic& syllabic)
{
    if (syllabic == ScoreSyllabic::kBegin)
        return IHVScore::kSyllabicBegin;
    if (syllabic == ScoreSyllabic::kMiddle)
        return IHVScore::kSyllabicMiddle;
    if (syllabic == ScoreSyllabic::kEnd)
        return IHVScore::kSyllabicEnd;
    // Whatever matches none of the three is sent as single, so this function cannot fail.
    return IHVScore::kSyllabicSingle;
}

uint64_t TieCode(const ScoreNote& note)
{
    // A note tied on both sides continues the chain: the tie into it is carried by the note before,
    // so it goes on as a start. Sent as "none" it would cut the chain in two.
    if (note.tieStart)
        return IHVScore::kSpanStart;
    return note.tieStop ? IHVScore::kSpanStop : IHVScore::kSpanNone;
}

uint64_t SlurCode(const ScoreNote& note)
{
    // The interface carries one slur code per note, so a start takes precedence when a note both
    // ends one slur and begins the next, as in TieCode.
    if (note.slurStart)
        return IHVScore::kSpanStart;
    return note.slurStop ? IHVScore::kSpanStop : IHVScore::kSpanNone;
}

} // namespace

ScoreAdapter::ScoreAdapter(IHVScore* target, uint64_t divisions) : target_(target), divisions_(divisions)
{
    // AddNote divides by this value, so zero is refused before any event can arrive.
    if (divisions == 0)
        throw std::invalid_argument("ScoreAdapter::ScoreAdapter() Divisions must not be 0.");
}

void ScoreAdapter::AddTempoMark(double tempo)
{
    Require(target_->AddTempoMark(tempo), "Failed to add tempo mark.");
}

void ScoreAdapter::AddBeatMark(const ScoreBeat& beat)
{
    Require(target_->AddBeatMark(beat.GetBeats(), beat.GetBeatType()), "Failed to add beat mark.");
}

void ScoreAdapter::AddDynamicsMark(const ScoreDynamics& dynamics)
{
    // Checked before the call so that an unknown type is reported with its own message instead of
    // as a refusal by the target.
    if (dynamics.GetIndex() >= ScoreDynamics::kCount)
        throw std::runtime_error("Failed to add sudden dynamics mark. Unknown type.");
    Require(target_->AddSuddenDynamicsMark(dynamics.GetIndex()), "Failed to add sudden dynamics mark.");
}

void ScoreAdapter::AddKeyMark(const ScoreKey& key)
{
    // Any mode other than minor is sent as major.
    const uint64_t mode = key.GetMode() == ScoreMode::kMinor ? IHVScore::kModeMinor : IHVScore::kModeMajor;
    Require(target_->AddKeyMark(mode, key.GetFifths()), "ScoreAdapter::AddKeyMark() failed.");
}

void ScoreAdapter::StartCrescendo()
{
    Require(target_->AddGradualDynamicsMark(IHVScore::kCrescendoStart), "Failed to add crescendo start mark.");
}

void ScoreAdapter::StopCrescendo()
{
    Require(target_->AddGradualDynamicsMark(IHVScore::kCrescendoStop), "Failed to add crescendo stop mark.");
}

void ScoreAdapter::StartDiminuendo()
{
    Require(target_->AddGradualDynamicsMark(IHVScore::kDiminuendoStart), "Failed to add diminuendo start mark.");
}

void ScoreAdapter::StopDiminuendo()
{
    Require(target_->AddGradualDynamicsMark(IHVScore::kDiminuendoStop), "Failed to add diminuendo stop mark.");
}

// Whole quarters and the remainder are scaled separately: with 480 divisions and 960 clocks per
// quarter, 720 becomes 1 * 960 + 240 * 960 / 480 = 1440. The last division rounds down, so a very
// short note can reach 0, which HVScore refuses.
void ScoreAdapter::AddNote(const ScoreNote& note)
{
    // Split so that long durations cannot overflow.
    const uint64_t duration = note.duration / divisions_ * kTicksPerQuarterNote +
                              note.duration % divisions_ * kTicksPerQuarterNote / divisions_;
    int64_t result = kResultSuccess;
    if (note.rest)
    {
        result = target_->AddRest(duration);
    }
    else
    {
        // Worked out in 64 bits because twelve times a large octave does not fit in 32. Octave 5
        // with step 1 gives 61. A negative octave becomes a huge number when cast to unsigned,
        // above the range HVScore accepts.
        const int64_t pitch = int64_t{note.pitch.GetOctave()} * 12 + note.pitch.GetStep();
        const uint64_t language = note.language <= kLanguageFrench ? note.language : kLanguageNone;
        result = target_->AddNote(duration, note.lyric, static_cast<uint64_t>(pitch), note.accent, note.staccato,
                                  TieCode(note), SlurCode(note), SyllabicCode(note.syllabic), note.breath, language);
    }
    // std::invalid_argument derives from std::exception, so CopyTo reports it as 5 like the
    // std::runtime_error raised for marks.
    if (result != kResultSuccess)
        throw std::invalid_argument("ScoreConverter::AddNote()");
}

} // namespace hvsinger2
