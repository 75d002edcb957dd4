/*
 * Checks each incoming score event, converts its integer codes to the engine's score types and
 * hands it to one SingerScore. Codes that can be judged from the argument alone are mostly refused
 * first; the rest runs inside StoreEvent, which turns exceptions into result codes. Events carry
 * no position of their own, so their meaning depends on the order of the calls. Replay and
 * MusicXML reading and writing go through the same wrapper and work on the same score.
 */
#include "engine/voicebase/HVScore.h"

#include <exception>
#include <limits>

#include "engine/voicebase/ResultCode.h"
#include "engine/voicebase/ScoreAdapter.h"

namespace hvsinger2
{
namespace
{

// Any std::exception while building or storing an event is a refused event.
template <typename Store>
int64_t StoreEvent(Store&& store) noexcept
{
    // The catch order matters: std::bad_alloc is a std::exception too, so running out of memory
    // also gives 5 here, not the 3 that ConvertCurrentException would give. Only a thrown object
    // of some other type gives 1.
    try
    {
        return store();
    }
    catch (const std::exception&)
    {
        return kResultInvalidArgument;
    }
    catch (...)
    {
        return kResultFailure;
    }
}

// Tie and slur codes to their start and stop flags; false outside the table.
bool SpanFlags(uint64_t code, bool& start, bool& stop)
{
    // Both flags are written even for a refused code: 3 sets start and stop to false and returns
    // false.
    start = code == IHVScore::kSpanStart;
    stop = code == IHVScore::kSpanStop;
    return code <= IHVScore::kSpanStop;
}

// Octaves are signed 32-bit; a note number past them would wrap into a different note.
constexpr uint64_t kMaxPitch = uint64_t{std::numeric_limits<int32_t>::max()} * 12 + 11;

} // namespace

HVScore::HVScore() : score_(std::make_unique<SingerScore>()) {}

HVScore::~HVScore() = default;

int64_t HVScore::AddKeyMark(uint64_t mode, int32_t fifths)
{
    // Checked here because the conversion below treats everything but minor as major, so a mode of
    // 2 would otherwise be stored as major.
    if (mode != kModeMajor && mode != kModeMinor)
        return kResultInvalidArgument;
    return StoreEvent(
        [&]
        {
            score_->AddKeyMark(ScoreKey(mode == kModeMinor ? ScoreMode::kMinor : ScoreMode::kMajor, fifths));
            return kResultSuccess;
        });
}

int64_t HVScore::AddBeatMark(uint64_t beats, uint64_t beatType)
{
    // There is no check of its own here: a beat is refused only if building or storing the
    // ScoreBeat throws.
    return StoreEvent(
        [&]
        {
            score_->AddBeatMark(ScoreBeat(beats, beatType));
            return kResultSuccess;
        });
}

int64_t HVScore::AddTempoMark(double tempo)
{
    // Also refuses NaN: every time in the score is divided by the tempo.
    if (!(tempo > 0.0))
        return kResultInvalidArgument;
    return StoreEvent(
        [&]
        {
            score_->AddTempoMark(tempo);
            return kResultSuccess;
        });
}

int64_t HVScore::AddSuddenDynamicsMark(uint64_t dynamics)
{
    // Keeps the index within the ScoreDynamics table before the narrower type is built from it.
    if (dynamics >= ScoreDynamics::kCount)
        return kResultInvalidArgument;
    return StoreEvent(
        [&]
        {
            score_->AddDynamicsMark(ScoreDynamics(dynamics));
            return kResultSuccess;
        });
}

int64_t HVScore::AddGradualDynamicsMark(uint64_t span)
{
    // The four codes are consecutive from 0, so this one comparison covers them all and leaves
    // only kDiminuendoStop for the default branch below.
    if (span > kDiminuendoStop)
        return kResultInvalidArgument;
    return StoreEvent(
        [&]
        {
            switch (span)
            {
            case kCrescendoStart:
                score_->StartCrescendo();
                break;
            case kCrescendoStop:
                score_->StopCrescendo();
                break;
            case kDiminuendoStart:
                score_->StartDiminuendo();
                break;
            default:
                score_->StopDiminuendo();
                break;
            }
            return kResultSuccess;
        });
}

int64_t HVScore::AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                         uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language)
{
    // Indexed by the kSyllabic codes, so the order must stay single, begin, middle, end to match 0
    // to 3. The range check below must come before the lookup.
    static const ScoreSyllabic* const kSyllabics[] = {&ScoreSyllabic::kSingle, &ScoreSyllabic::kBegin,
                                                      &ScoreSyllabic::kMiddle, &ScoreSyllabic::kEnd};
    // A zero duration is refused because it would not move the position. The highest pitch allowed
    // has octave 2147483647 and step 11; one more would need an octave that no longer fits in
    // int32_t.
    if (duration == 0 || pitch > kMaxPitch || syllabic > kSyllabicEnd)
        return kResultInvalidArgument;
    return StoreEvent(
        [&]
        {
            ScoreNote note;
            note.rest = false;
            note.duration = duration;
            note.lyric = lyric;
            // Note number 61 gives step 61 % 12 = 1 and octave 61 / 12 = 5. The pitch check above
            // makes both casts lossless.
            note.pitch = ScorePitch::Transpose(static_cast<int32_t>(pitch % 12), static_cast<int32_t>(pitch / 12), 0);
            note.accent = accent;
            note.staccato = staccato;
            // An unknown tie or slur code returns before score_->AddNote, so the half-filled note
            // is dropped and the score is unchanged.
            if (!SpanFlags(tie, note.tieStart, note.tieStop) || !SpanFlags(slur, note.slurStart, note.slurStop))
                return kResultInvalidArgument;
            note.syllabic = *kSyllabics[syllabic];
            note.breath = breath;
            // An unknown language is not refused, unlike the other codes: 9 is stored as
            // kLanguageNone and the note is kept.
            note.language = language <= kLanguageFrench ? static_cast<uint32_t>(language) : kLanguageNone;
            score_->AddNote(note);
            return kResultSuccess;
        });
}

int64_t HVScore::AddRest(uint64_t duration)
{
    if (duration == 0)
        return kResultInvalidArgument;
    return StoreEvent(
        [&]
        {
            // Rests and notes share one type and one sequence; only the flag and the duration are
            // set, the other members keep their defaults.
            ScoreNote rest;
            rest.rest = true;
            rest.duration = duration;
            score_->AddNote(rest);
            return kResultSuccess;
        });
}

void HVScore::Clear()
{
    // The SingerScore object itself stays in place, so a reference obtained from GetSingerScore
    // remains valid.
    score_->GetDoctor().Clear();
}

int64_t HVScore::CopyTo(IHVScore& target)
{
    return StoreEvent(
        [&]
        {
            // The adapter throws at the first refused event, which leaves Write early and becomes
            // 5 in StoreEvent. Giving it kTicksPerQuarterNote as divisions makes its duration
            // scaling an identity.
            ScoreAdapter adapter(&target, kTicksPerQuarterNote);
            score_->Write(adapter);
            return kResultSuccess;
        });
}

int64_t HVScore::ReadMusicXml(const std::string& path, uint64_t verse, uint64_t maxArchiveEntryBytes)
{
    // Failures arrive in two ways: a returned status keeps its own code, such as 2 for a file that
    // cannot be opened, while a thrown std::exception becomes 5.
    return StoreEvent([&] { return ConvertStatusCode(score_->ReadMusicXml(path, verse, maxArchiveEntryBytes)); });
}

std::vector<std::pair<std::string, uint64_t>> HVScore::GetUnsungLyrics() const
{
    std::vector<std::pair<std::string, uint64_t>> unsung;
    for (const auto& each : score_->GetUnsungLyrics())
        unsung.emplace_back(each.language, each.notes);
    return unsung;
}

int64_t HVScore::WriteMusicXml(const std::string& path)
{
    return StoreEvent([&] { return ConvertStatusCode(score_->WriteMusicXml(path)); });
}

} // namespace hvsinger2
