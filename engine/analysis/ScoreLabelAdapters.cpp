/*
 * Turns score values such as pitches, keys, times and counts into the fields of a label. The note,
 * syllable and phoneme setters convert their arguments and write them straight to data_, picking
 * the field by category_ or offset_ where a label has several of a kind. Positions within a
 * measure, phrase, crescendo or diminuendo share one helper that fills eight fields, and distances
 * to accents and staccatos share another that fills three. Numbers beyond a field's range are
 * mostly capped rather than refused, while negative positions and unusable tempos raise
 * std::range_error. No setter reads back what another wrote.
 */
#include "engine/analysis/ScoreLabelAdapters.h"

#include "engine/score/LabelNumbers.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hvsinger2::label_adapters
{

using namespace singing_label;

namespace
{

// Truncates toward zero, then clamps; anything not above 0 (NaN included) gives 0.
uint64_t TruncateClamped(double value, uint64_t limit)
{
    // Written as a negation because every comparison with NaN is false, so NaN takes this exit
    // too.
    if (!(value > 0.0))
        return 0;
    // Tested before the cast, since converting a double too large for the integer type is
    // undefined.
    if (value >= static_cast<double>(limit))
        return limit;
    return static_cast<uint64_t>(value);
}

// The sign is tested before the cast: -1 as unsigned would be the largest value and come out as
// the limit instead of 0.
uint64_t Clamped(int64_t value, uint64_t limit)
{
    return value <= 0 ? 0 : std::min(static_cast<uint64_t>(value), limit);
}

// A letter (or none) followed by the decimal magnitude, in a buffer of the caller.
std::string_view Prefixed(char prefix, uint64_t magnitude, char (&buffer)[kMaxDecimalDigits + 1])
{
    // Local scratch: the digits are copied behind the prefix, so the returned view points into the
    // caller's buffer and lives as long as that does.
    char digits[kMaxDecimalDigits];
    const std::string_view text = FormatDecimal(magnitude, digits);
    char* out = buffer;
    if (prefix != '\0')
        *out++ = prefix;
    std::memcpy(out, text.data(), text.size());
    return std::string_view(buffer, static_cast<size_t>(out - buffer) + text.size());
}

std::string_view PitchDifference(int32_t semitones, char (&buffer)[kMaxDecimalDigits + 1])
{
    // Widened first, because negating the lowest int32_t would overflow. 3 gives "p3", 0 gives
    // "p0" and -3 gives "m3".
    const int64_t value = semitones;
    return value >= 0 ? Prefixed('p', static_cast<uint64_t>(value), buffer)
                      : Prefixed('m', static_cast<uint64_t>(-value), buffer);
}

// Raises std::range_error naming the calling setter. The remaining time is not checked: a position
// slightly past the end through rounding is written as 0 by TruncateClamped.
void CheckPosition(const char* operation, const ScoreLabelPosition& position, const ScoreLabelPosition& rest)
{
    if (position.GetCount() < 0 || rest.GetCount() < 0)
        throw std::range_error(std::string(operation) + "() count is out of range");
    if (position.GetTime() < 0.0)
        throw std::range_error(std::string(operation) + "() time is out of range");
    if (position.GetPoint() < 0 || rest.GetPoint() < 0)
        throw std::range_error(std::string(operation) + "() point is out of range");
}

// The largest number written for each kind of field, the same for the distance from the start and
// to the end.
struct FamilyLimits
{
    uint64_t index;
    uint64_t time;
    uint64_t point;
};

// Eight fields from `first` on: indices from start and end, tenths of seconds from start and to
// end, 96ths from start and to end, and the percentage passed with its complement.
void SetFamily(ScoreLabelData& data, LabelField first, const char* operation, const ScoreLabelPosition& position,
               const ScoreLabelPosition& total, const FamilyLimits& limits)
{
    const ScoreLabelPosition rest = total - position;
    CheckPosition(operation, position, rest);
    // The count before the position starts at 0, the written index at 1. With 2 of 4 passed, the
    // fields get 3 from the start and 2 from the end.
    data.SetNumber(first, Clamped(position.GetCount() + 1, limits.index));
    data.SetNumber(first.Plus(1), Clamped(rest.GetCount(), limits.index));
    // Whole tenths, cut off and not rounded: 1.27 s gives 12.
    data.SetNumber(first.Plus(2), TruncateClamped(position.GetTime() * 10.0, limits.time));
    data.SetNumber(first.Plus(3), TruncateClamped(rest.GetTime() * 10.0, limits.time));
    data.SetNumber(first.Plus(4), Clamped(position.GetPoint(), limits.point));
    data.SetNumber(first.Plus(5), Clamped(rest.GetPoint(), limits.point));
    // A group of no length has passed nothing; floating noise must not push the share past 100.
    uint64_t percent = 0;
    if (total.GetTime() > 0.0)
        percent = TruncateClamped(position.GetTime() * 100.0 / total.GetTime(), 100);
    // Taken from the truncated share so that both add up to 100: 0.5 s of 1.5 s gives 33 and 67.
    data.SetNumber(first.Plus(6), percent);
    data.SetNumber(first.Plus(7), 100 - percent);
}

// Notes, 100 ms and 96ths, each two fields after the one before.
void SetDistance(ScoreLabelData& data, const char* operation, const ScoreLabelPosition& distance, LabelField notesField)
{
    // A distance has no remainder, so a default position fills that half of the check.
    CheckPosition(operation, distance, ScoreLabelPosition());
    data.SetNumber(notesField, Clamped(distance.GetCount(), 9));
    data.SetNumber(notesField.Plus(2), TruncateClamped(distance.GetTime() * 10.0, 99));
    data.SetNumber(notesField.Plus(4), Clamped(distance.GetPoint(), 99));
}

// In the order index, tenths of a second, 96ths: times stop at 4.9 s in a measure, 19.9 s in a
// phrase and 9.9 s in a crescendo or diminuendo.
constexpr FamilyLimits kMeasureLimits{49, 49, 96};
constexpr FamilyLimits kPhraseLimits{49, 199, 499};
constexpr FamilyLimits kWedgeLimits{49, 99, 499};

} // namespace

// Writes the step name followed directly by the octave: octave 4 appends "4", octave -1 appends
// "-1".
void NoteLabelBase::SetPitch(const ScorePitch& pitch)
{
    const int32_t octave = pitch.GetOctave();
    char digits[kMaxDecimalDigits + 1];
    const std::string_view number =
        Prefixed(octave < 0 ? '-' : '\0', static_cast<uint64_t>(octave < 0 ? -int64_t{octave} : octave), digits);
    std::string text = pitch.GetStepName();
    text += number;
    data_.Set(kNotePitch.In(category_), text);
}

// Semitones of the pitch above the key's tonic, from 0 to 11, whatever the octave.
void NoteLabelBase::SetRelativePitch(const ScorePitch& pitch, const ScoreKey& key)
{
    // Each step along the circle of fifths adds 7 semitones: index 3 gives 21 % 12 = 9.
    int64_t tonic = static_cast<int64_t>(key.GetFifthsIndex() % 12) * 7 % 12;
    // The relative minor's tonic lies 9 semitones above the major one: index 0 moves from 0 to 9.
    if (key.GetMode() == ScoreMode::kMinor)
        tonic = (tonic + 9) % 12;
    // The remainder of a negative number is negative in C++, hence the added 12: step 2 over tonic
    // 9 gives -7, then 5.
    const int64_t relative = ((pitch.GetStep() - tonic) % 12 + 12) % 12;
    data_.SetNumber(kNoteRelativePitch.In(category_), static_cast<uint64_t>(relative));
}

void NoteLabelBase::SetKey(const ScoreKey& key)
{
    data_.SetNumber(kNoteKey.In(category_), key.GetFifthsIndex());
}

// Written as a fraction: 3 beats of type 4 give "3/4".
void NoteLabelBase::SetBeat(const ScoreBeat& beat)
{
    char beats[kMaxDecimalDigits];
    char beatType[kMaxDecimalDigits];
    std::string text(FormatDecimal(beat.GetBeats(), beats));
    text += '/';
    text += FormatDecimal(beat.GetBeatType(), beatType);
    data_.Set(kNoteBeat.In(category_), text);
}

void NoteLabelBase::SetTempo(double tempo)
{
    // The negated test refuses NaN along with zero and negative tempos.
    if (!(tempo > 0.0))
        throw std::range_error("_NoteLabel::SetTempo()");
    // Adding a half before truncation rounds to the nearest whole number: 120.5 gives 121, and
    // anything from 199 up gives 199.
    data_.SetNumber(kNoteTempo.In(category_), TruncateClamped(tempo + 0.5, 199));
}

void NoteLabelBase::SetSyllableCount(uint64_t count)
{
    data_.SetNumber(kNoteSyllableCount.In(category_), std::min<uint64_t>(count, 3));
}

// Time is in hundredths here, not the tenths of the position fields: 0.5 s gives 50, and the cap
// is reached at 4.99 s. A negative time is written as 0, but a negative point raises.
void NoteLabelBase::SetLength(const ScoreLabelPosition& length)
{
    if (length.GetPoint() < 0)
        throw std::range_error("SetLength() point is out of range");
    data_.SetNumber(kNoteLength10ms.In(category_), TruncateClamped(length.GetTime() * 100.0, 499));
    data_.SetNumber(kNoteLength96ths.In(category_), Clamped(length.GetPoint(), 199));
}

void NoteLabel::SetPositionInMeasure(const ScoreLabelPosition& position, const ScoreLabelPosition& total)
{
    SetFamily(data_, kPositionInMeasure, "SetPositionInMeasure", position, total, kMeasureLimits);
}

void NoteLabel::SetPositionInPhrase(const ScoreLabelPosition& position, const ScoreLabelPosition& total)
{
    SetFamily(data_, kPositionInPhrase, "SetPositionInPhrase", position, total, kPhraseLimits);
}

void NoteLabel::SetSlurIn(bool slur)
{
    data_.SetFlag(kSlurAtStart, slur);
}

void NoteLabel::SetSlurOut(bool slur)
{
    data_.SetFlag(kSlurAtEnd, slur);
}

void NoteLabel::SetDynamics(const ScoreDynamics& dynamics)
{
    data_.Set(kDynamics, dynamics.GetName());
}

void NoteLabel::SetAccent(bool accent)
{
    data_.SetFlag(kAccent, accent);
}

// Zero distances are written like others; notes stop at 9, tenths of a second and 96ths at 99.
void NoteLabel::SetLengthFromPrevAccent(const ScoreLabelPosition& distance)
{
    SetDistance(data_, "SetLengthFromPrevAccent", distance, kNotesFromPrevAccent);
}

void NoteLabel::SetLengthToNextAccent(const ScoreLabelPosition& distance)
{
    SetDistance(data_, "SetLengthToNextAccent", distance, kNotesToNextAccent);
}

void NoteLabel::SetStaccato(bool staccato)
{
    data_.SetFlag(kStaccato, staccato);
}

void NoteLabel::SetLengthFromPrevStaccato(const ScoreLabelPosition& distance)
{
    SetDistance(data_, "SetLengthFromPrevStaccato", distance, kNotesFromPrevStaccato);
}

void NoteLabel::SetLengthToNextStaccato(const ScoreLabelPosition& distance)
{
    SetDistance(data_, "SetLengthToNextStaccato", distance, kNotesToNextStaccato);
}

void NoteLabel::SetPositionInCrescendo(const ScoreLabelPosition& position, const ScoreLabelPosition& total)
{
    SetFamily(data_, kPositionInCrescendo, "SetPositionInCrescendo", position, total, kWedgeLimits);
}

void NoteLabel::SetPositionInDiminuendo(const ScoreLabelPosition& position, const ScoreLabelPosition& total)
{
    SetFamily(data_, kPositionInDiminuendo, "SetPositionInDiminuendo", position, total, kWedgeLimits);
}

void NoteLabel::SetPitchDifferenceFromPrev(int32_t semitones)
{
    // One char more than the longest number, for the leading letter.
    char buffer[kMaxDecimalDigits + 1];
    data_.Set(kPitchStepFromPrev, PitchDifference(semitones, buffer));
}

void NoteLabel::SetPitchDifferenceToNext(int32_t semitones)
{
    char buffer[kMaxDecimalDigits + 1];
    data_.Set(kPitchStepToNext, PitchDifference(semitones, buffer));
}

// Category 'g' holds the previous phrase and 'i' the next; SetPhrase uses the fields as they
// stand. Neither count has an upper cap, but a negative note count becomes 0.
void NoteLabel::SetPrevPhrase(uint64_t syllables, int64_t notes)
{
    data_.SetNumber(kPhraseSyllableCount.In('g'), syllables);
    data_.SetNumber(kPhraseNoteCount.In('g'), Clamped(notes, UINT64_MAX));
}

void NoteLabel::SetPhrase(uint64_t syllables, int64_t notes)
{
    data_.SetNumber(kPhraseSyllableCount, syllables);
    data_.SetNumber(kPhraseNoteCount, Clamped(notes, UINT64_MAX));
}

void NoteLabel::SetNextPhrase(uint64_t syllables, int64_t notes)
{
    data_.SetNumber(kPhraseSyllableCount.In('i'), syllables);
    data_.SetNumber(kPhraseNoteCount.In('i'), Clamped(notes, UINT64_MAX));
}

void SyllableLabel::SetPhonemeCount(uint64_t count)
{
    data_.SetNumber(kSyllablePhonemeCount.In(category_), std::min<uint64_t>(count, 9));
}

// index counts from 0 and must not exceed count, as the subtraction is unsigned. Index 0 of 3
// gives 1 from the start and 3 from the end.
void SyllableLabel::SetPositionInNote(uint64_t index, uint64_t count)
{
    data_.SetNumber(kSyllableFromNoteStart.In(category_), std::min<uint64_t>(index + 1, 9));
    data_.SetNumber(kSyllableFromNoteEnd.In(category_), std::min<uint64_t>(count - index, 9));
}

void SyllableLabel::SetLanguage(const std::string& code)
{
    data_.Set(kSyllableLanguage.In(category_), code);
}

void SyllableLabel::SetText(const std::string& text)
{
    data_.Set(kSyllableText.In(category_), text);
}

// An empty name writes nothing, so the field keeps what it held.
void PhonemeLabel::SetPhoneme(const std::string& phoneme)
{
    if (!phoneme.empty())
        data_.Set(kPhoneme.Plus(offset_), phoneme);
}

// Unlike the phoneme name, empty flags are passed on to the field.
void PhonemeLabel::SetFlags(const std::string& flags)
{
    data_.Set(kPhonemeFlags.Plus(offset_), flags);
}

void CurrentPhonemeLabel::SetKind(const std::string& kind)
{
    if (!kind.empty())
        data_.Set(kPhonemeKind, kind);
}

// Counts as SetPositionInNote does: the last of 4 phonemes, index 3, gives 4 and 1.
void CurrentPhonemeLabel::SetPositionInSyllable(uint64_t index, uint64_t count)
{
    data_.SetNumber(kPhonemeFromSyllableStart, std::min<uint64_t>(index + 1, 9));
    data_.SetNumber(kPhonemeFromSyllableEnd, std::min<uint64_t>(count - index, 9));
}

// A distance of 0 leaves the field as it was; larger ones stop at 9, so 12 gives 9.
void CurrentPhonemeLabel::SetDistanceFromPrevVowel(uint64_t distance)
{
    if (distance != 0)
        data_.SetNumber(kPhonemesSincePrevVowel, std::min<uint64_t>(distance, 9));
}

void CurrentPhonemeLabel::SetDistanceToNextVowel(uint64_t distance)
{
    if (distance != 0)
        data_.SetNumber(kPhonemesUntilNextVowel, std::min<uint64_t>(distance, 9));
}

} // namespace hvsinger2::label_adapters
