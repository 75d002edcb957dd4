/*
 * Translates between tracks of events at absolute clocks and a stream of marks, notes and rests in
 * which only durations move the position. Sending merges the sorted mark clocks with the notes,
 * filling gaps with rests and splitting a note wherever a mark falls inside it. Receiving keeps a
 * running position that notes and rests advance and that gives each new event its clock; the range
 * checks are shared by both writers. Sending, comparing lyrics and writing phonemes back all skip
 * the notes that start in the first measure, and must go on agreeing on that, because analysed
 * labels are matched to notes purely by order.
 */
#include "document/ScoreTransfer.h"

#include "document/EventTrees.h"
#include "document/LyricRules.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ids = SongTreeIds;

namespace
{
// Callers here compare with kAccepted, so any other value an engine score returns counts as a
// refusal.
constexpr std::int64_t kAccepted = 0;
constexpr std::int64_t kRefused = 5;

std::int64_t Accepted(bool added)
{
    return added ? kAccepted : kRefused;
}

// Tests that the property is there and holds a bool, whatever that bool is; IsTrue below reads the
// value instead, and a missing property reads as false there.
bool HasBoolProperty(const juce::ValueTree& note, const juce::Identifier& name)
{
    const juce::var* value = note.getPropertyPointer(name);
    return value != nullptr && value->isBool();
}

bool IsTrue(const juce::ValueTree& note, const juce::Identifier& name)
{
    return static_cast<bool>(note.getProperty(name));
}

// Must come before any cast of an engine value to int. A negative number widened to unsigned 64
// bits becomes huge, so it fails here too.
bool FitsInt(std::uint64_t value)
{
    return value <= static_cast<std::uint64_t>(INT_MAX);
}

// The new position after a duration, or false when the duration does not fit a clock or the
// position would pass the clock range.
bool Advance(std::int32_t position, std::uint64_t duration, std::int32_t& advanced)
{
    // The duration is checked first so that its cast and the 64-bit sum cannot overflow. From
    // position 2147483000 a duration of 480 still fits, while 960 would pass 2147483647 and is
    // refused with `advanced` left untouched.
    if (!FitsInt(duration) || std::int64_t{position} + static_cast<std::int64_t>(duration) > INT_MAX)
        return false;
    advanced = static_cast<std::int32_t>(position + static_cast<std::int64_t>(duration));
    return true;
}

// Keys past seven sharps or flats are folded back onto the named ones (8 sharps is 4 flats).
std::int64_t FoldFifths(std::int32_t fifths)
{
    // Widened first, because negating the lowest 32-bit value would overflow.
    const std::int64_t f = fifths;
    // Folding moves by whole turns of 12 fifths, and both branches land between -7 and 7. -8 gives
    // 4, -19 gives -7 and -20 gives 4 again; on the other side 8 gives -4, 19 gives 7 and 20 gives
    // -4.
    if (f < -7)
        return 4 - ((-f - 8) % 12);
    if (f >= 8)
        return ((f - 8) % 12) - 4;
    return f;
}

std::int64_t AddKey(Score& score, juce::UndoManager* undo, std::int32_t position, std::uint64_t mode,
                    std::int32_t fifths)
{
    if (!FitsInt(mode))
        return kRefused;
    const juce::ValueTree key = CreateKeyTree(position, static_cast<int>(mode), static_cast<int>(FoldFifths(fifths)));
    return Accepted(score.GetKeyTrack().AddEvent(key, undo));
}

std::int64_t AddBeat(Score& score, juce::UndoManager* undo, std::int32_t position, std::uint64_t beats,
                     std::uint64_t beatType)
{
    // The limits also make the int casts below lossless.
    if (beats == 0 || beats >= 100 || beatType == 0 || beatType > 32)
        return kRefused;
    const juce::ValueTree time = CreateTimeSignatureTree(position, static_cast<int>(beats), static_cast<int>(beatType));
    return Accepted(score.GetTimeSignatureTrack().AddEvent(time, undo));
}

std::int64_t AddTempo(Score& score, juce::UndoManager* undo, std::int32_t position, double bpm)
{
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(bpm >= 20.0 && bpm <= 400.0))
        return kRefused;
    return Accepted(score.GetTempoTrack().AddEvent(CreateTempoTree(position, bpm), undo));
}

int MeasureLengthAt(const TimeSignatureTrack& track, int clock)
{
    return track.GetMeasureLength(clock);
}

// The lyric as the engine is to sing it, before the word position is taken from its dashes.
std::string LyricToSend(const juce::ValueTree& note, const juce::ValueTree& symbols, bool substituteSymbols,
                        bool lyricTextOnly)
{
    std::string lyric = note.getProperty(ids::Lyric).toString().toStdString();
    if (lyricTextOnly)
        lyric = GetLyricTextPart(lyric);
    else
    {
        // Remembered phonemes are added only when the lyric has no phoneme part of its own: "ka"
        // with "k,a" remembered is sent as "ka[k,a]".
        const std::string past = note.getProperty(ids::PastAnalyzedPhoneme).toString().toStdString();
        if (!past.empty() && GetLyricPhonemePart(lyric).empty())
            lyric += "[" + past + "]";
    }
    // The property names of the symbol tree double as names of note properties. For each one the
    // note carries as a bool, the first text of the symbol's array is appended to the text part,
    // ahead of any phonemes; an empty array adds nothing.
    for (int i = 0; i < symbols.getNumProperties(); ++i)
    {
        const juce::Identifier name = symbols.getPropertyName(i);
        const juce::var& symbol = symbols.getProperty(name);
        if (!HasBoolProperty(note, name) || !symbol.isArray())
            continue;
        const juce::Array<juce::var>& texts = *symbol.getArray();
        const std::string text = texts.isEmpty() ? std::string() : texts.getFirst().toString().toStdString();
        lyric = MoveLyricPhonemePart(lyric, GetLyricTextPart(lyric) + text);
    }
    // Done last, so that texts added from the symbol tree are converted too.
    if (substituteSymbols)
        lyric = ReplaceFullWidthSymbols(lyric);
    return lyric;
}

bool StartsWithDash(const juce::ValueTree& note)
{
    return note.isValid() && note.getProperty(ids::Lyric).toString().startsWithChar('-');
}
} // namespace

void CollectEventClocks(const EventTrack& track, std::vector<int>& clocks)
{
    for (const auto& event : track.GetTree())
        if (HasIntProperty(event, ids::Clock))
            clocks.push_back(event.getProperty(ids::Clock));
}

bool AddMarkToHVScore(const Score& score, hvsinger2::IHVScore& engineScore, int& next, std::vector<int>& markClocks)
{
    const juce::ValueTree tempo = score.GetTempoTrack().FindEventAtClock(next);
    if (tempo.isValid())
    {
        const juce::var* bpm = tempo.getPropertyPointer(ids::Tempo);
        // A tempo not stored as a double is passed over without failing the copy, and the clock
        // still leaves the list below.
        if (bpm != nullptr && bpm->isDouble() && engineScore.AddTempoMark(*bpm) != kAccepted)
            return false;
    }
    const juce::ValueTree time = score.GetTimeSignatureTrack().FindEventAtClock(next);
    if (time.isValid() && HasIntProperty(time, ids::Beats) && HasIntProperty(time, ids::BeatType))
    {
        const int beats = time.getProperty(ids::Beats);
        const int beatType = time.getProperty(ids::BeatType);
        // The values are widened with their sign before turning unsigned, so a negative one
        // reaches the engine as a huge number rather than a plausible small one.
        if (engineScore.AddBeatMark(static_cast<std::uint64_t>(static_cast<std::int64_t>(beats)),
                                    static_cast<std::uint64_t>(static_cast<std::int64_t>(beatType))) != kAccepted)
            return false;
    }
    const juce::ValueTree key = score.GetKeyTrack().FindEventAtClock(next);
    if (key.isValid())
    {
        const int mode = key.getProperty(ids::Mode);
        const int fifths = key.getProperty(ids::Fifths);
        if (engineScore.AddKeyMark(static_cast<std::uint64_t>(static_cast<std::int64_t>(mode)), fifths) != kAccepted)
            return false;
    }
    const juce::ValueTree dynamics = score.GetDynamicsTrack().FindEventAtClock(next);
    if (dynamics.isValid())
    {
        const int value = dynamics.getProperty(ids::Value);
        if (engineScore.AddSuddenDynamicsMark(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))) !=
            kAccepted)
            return false;
    }
    // Removes one entry, so the list must hold each clock once; a duplicate would write the same
    // marks again. Taking the front as the next clock relies on the ascending order.
    const auto at = std::find(markClocks.begin(), markClocks.end(), next);
    if (at != markClocks.end())
        markClocks.erase(at);
    if (!markClocks.empty())
        next = markClocks.front();
    return true;
}

bool Score::CopyToHVScore(hvsinger2::IHVScore& engine, const juce::ValueTree& symbols, bool substituteSymbols,
                          bool lyricTextOnly) const
{
    std::vector<int> marks;
    CollectEventClocks(*keyTrack_, marks);
    CollectEventClocks(*tempoTrack_, marks);
    CollectEventClocks(*timeSignatureTrack_, marks);
    CollectEventClocks(dynamicsTrack_, marks);
    // Several tracks often have a mark at the same clock. AddMarkToHVScore writes all of them in
    // one call, so each clock may appear just once.
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    // `next` needs a first clock to start from. With no marks at all nothing is sent, notes
    // included, and the copy counts as successful.
    if (marks.empty())
        return true;
    int next = marks.front();

    // Clocks are added in 64 bits: a stored song may put events anywhere in the 32-bit range.
    const auto rest = [&engine](std::int64_t clocks)
    { return engine.AddRest(static_cast<std::uint64_t>(std::max<std::int64_t>(clocks, 0))); };
    // A note is judged by its start alone. With a first measure of 1920 clocks, one at 1440
    // lasting 960 is left out although it reaches into the next measure, and its time is covered
    // by rests because `pos` does not move.
    const std::int64_t first = MeasureLengthAt(*timeSignatureTrack_, 0);
    std::int64_t pos = 0;
    const juce::ValueTree notes = noteTrack_.GetTree();
    const int count = notes.getNumChildren();
    for (int n = 0; n < count; ++n)
    {
        const juce::ValueTree note = notes.getChild(n);
        const std::int64_t u = EventTrack::ClockOf(note);
        if (u < first)
            continue;
        const int duration = note.getProperty(ids::Duration);
        const std::int64_t end = u + duration;

        // Marks before a note (also those standing at clocks already passed) are written where the
        // engine score stands.
        while (!marks.empty() && next <= u)
        {
            // Each round either writes the marks due or rests up to the next one. With marks at 0
            // and 960 and a note at 1920: mark, rest of 960, mark, and then the rest of 960 that
            // follows this loop.
            if (pos >= next)
            {
                if (!AddMarkToHVScore(*this, engine, next, marks))
                    return false;
            }
            else
            {
                rest(next - pos);
                pos = next;
            }
        }
        if (pos < u)
        {
            rest(u - pos);
            pos = u;
        }

        std::string lyric = LyricToSend(note, symbols, substituteSymbols, lyricTextOnly);
        // A leading dash means the note continues the word of the one before. The lyrics "ka",
        // "-ra", "-o" get syllabic 1, 2 and 3, and a note with no dash on itself or its successor
        // gets 0. The dash is then removed, as the number now carries that information.
        const bool starts = !lyric.empty() && lyric.front() == '-';
        const bool continues = n + 1 < count && StartsWithDash(notes.getChild(n + 1));
        const std::uint64_t syllabic = starts && continues ? 2 : (starts ? 3 : (continues ? 1 : 0));
        if (starts)
            lyric.erase(0, 1);

        const std::uint64_t noteNumber = static_cast<std::uint64_t>(static_cast<std::int64_t>(GetNoteNumber(note)));
        const bool accent = HasBoolProperty(note, ids::Accent);
        const bool staccato = HasBoolProperty(note, ids::Staccato);
        const bool breath = HasBoolProperty(note, ids::Breath);
        const bool slurStart = IsTrue(note, ids::SlurStart);
        const bool slurStop = IsTrue(note, ids::SlurStop);
        // A note that both starts and stops a slur is sent as 0, like one that does neither.
        const std::uint64_t slur = slurStart && !slurStop ? 1 : (slurStop && !slurStart ? 2 : 0);
        const auto piece = [&](std::int64_t length, const std::string& text, std::uint64_t tie, std::uint64_t pieceSlur)
        {
            return engine.AddNote(static_cast<std::uint64_t>(length), text, noteNumber, accent, staccato, tie,
                                  pieceSlur, syllabic, breath, 0) == kAccepted;
        };

        // The loop above has used up the marks up to the note's start, so only one before its end
        // can split it. A mark exactly at the end is left to be written after the note.
        if (marks.empty() || next >= end)
        {
            if (!piece(duration, lyric, 0, slur))
                return false;
        }
        else
        {
            // A mark inside the note: a tied chain split at every mark clock inside it.
            if (!piece(next - pos, lyric, 1, slur))
                return false;
            // `x` is where the current piece begins. A note from 1920 to 3840 with marks at 2400
            // and 2880 goes out as 480 (tie 1, with the lyric), mark, 480 (tie 0), mark, 960 (tie
            // 2). Only the first piece carries lyric and slur; ScoreForHVScore still joins the
            // middle piece, because it remembers the open tie.
            std::int64_t x = next;
            for (;;)
            {
                if (!AddMarkToHVScore(*this, engine, next, marks))
                    return false;
                if (marks.empty() || next >= end)
                {
                    if (!piece(end - x, std::string(), 2, 0))
                        return false;
                    break;
                }
                if (!piece(next - x, std::string(), 0, 0))
                    return false;
                x = next;
            }
        }
        pos = end;
    }

    while (!marks.empty())
    {
        // After the last mark `next` keeps its old value, so the difference can be zero or
        // negative; the rest helper then sends 0 instead of a wrapped unsigned number. If `pos` is
        // short of the mark, this round just rests up to it and the following one writes it.
        if (pos >= next && !AddMarkToHVScore(*this, engine, next, marks))
            return false;
        rest(next - pos);
        pos = std::max<std::int64_t>(pos, next);
    }

    const std::int64_t songEnd = GetEndClock();
    // Needed, for example, when the last note was left out for starting in the first measure: the
    // song end then lies past anything sent so far.
    if (pos < songEnd && rest(songEnd - pos) != kAccepted)
        return false;
    // Rounds the end up to a bar line. A position of 2.25 goes to measure 3, while exactly 3.0
    // stays and needs no filling rest.
    const MeasurePosition endMeasure = timeSignatureTrack_->ClockToMeasure(Clock{ClampToClockRange(songEnd)});
    const Clock measureEnd =
        timeSignatureTrack_->MeasureToClock(MeasureNumber{ClampToClockRange(std::ceil(endMeasure.value))});
    if (songEnd < measureEnd.value && rest(measureEnd.value - songEnd) != kAccepted)
        return false;
    // One more empty measure always closes the score, in the time signature in force at that bar
    // line.
    return rest(MeasureLengthAt(*timeSignatureTrack_, measureEnd.value)) == kAccepted;
}

// Builds both forms of each lyric and compares them, so whatever LyricToSend does is taken into
// account. Notes that would not be sent are ignored, and with none left the answer is true.
bool Score::SendsSameLyricTextOnly(const juce::ValueTree& symbols, bool substituteSymbols) const
{
    const std::int64_t first = MeasureLengthAt(*timeSignatureTrack_, 0);
    for (const auto& note : noteTrack_.GetTree())
        if (EventTrack::ClockOf(note) >= first &&
            LyricToSend(note, symbols, substituteSymbols, true) != LyricToSend(note, symbols, substituteSymbols, false))
            return false;
    return true;
}

void Score::WriteAnalysedPhonemes(const std::vector<std::string>& names, const std::vector<std::uint64_t>& flags,
                                  const juce::Identifier& target)
{
    if (names.size() != flags.size() || (target != ids::Phoneme && target != ids::DefaultPhoneme))
        return;
    const int first = MeasureLengthAt(*timeSignatureTrack_, 0);
    // Runs on across the notes and is never reset: each note takes up the labels where the
    // previous one stopped.
    size_t j = 0;
    const int count = noteTrack_.GetNumEvents();
    for (int n = 0; n < count; ++n)
    {
        if (EventTrack::ClockOf(noteTrack_.GetTree().getChild(n)) < first)
            continue;
        juce::StringArray collected;
        while (j < names.size())
        {
            const std::string& name = names[j];
            // Silences belong to no note, so they are passed over together with their flags.
            if (name == "sil" || name == "pau")
            {
                ++j;
                continue;
            }
            // A breath is left out of the text, but its flag below can still end the note.
            if (name != "br")
                collected.add(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())));
            const std::uint64_t flag = flags[j++];
            // Flag 2 or 3 marks a note's last label. Labels sil, k, a, o with flags 0, 1, 2, 3
            // give "k,a" to the first note and "o" to the second. Once the labels run out, the
            // remaining notes are given an empty string.
            if (flag == 2 || flag == 3)
                break;
        }
        const juce::String phonemes = collected.joinIntoString(",");
        if (target == ids::Phoneme)
            noteTrack_.SetPhoneme(n, phonemes);
        else
            noteTrack_.SetDefaultPhoneme(n, phonemes);
    }
}

// True when CopyToHVScore would leave notes out, since it uses the same limit.
bool Score::HasNotesInFirstMeasure() const
{
    const int first = MeasureLengthAt(*timeSignatureTrack_, 0);
    for (const auto& note : noteTrack_.GetTree())
        if (EventTrack::ClockOf(note) < first)
            return true;
    return false;
}

Score::ScoreForHVScore::ScoreForHVScore(Score& score, juce::UndoManager* undo, bool skipTempo, bool skipBeatAndKey)
    : score_(score), undo_(undo), skipTempo_(skipTempo), skipBeatAndKey_(skipBeatAndKey)
{
    if (!skipTempo_)
        score_.GetTempoTrack().Clear(undo_);
    if (!skipBeatAndKey_)
    {
        score_.GetTimeSignatureTrack().Clear(undo_);
        score_.GetKeyTrack().Clear(undo_);
    }
    score_.GetDynamicsTrack().Clear(undo_);
    score_.GetNoteTrack().Clear(undo_);
}

std::int64_t Score::ScoreForHVScore::AddKeyMark(std::uint64_t mode, std::int32_t fifths)
{
    // A skipped mark reports success without being checked, so that a sender that stops at the
    // first refusal, as CopyToHVScore does, carries on. Beat and tempo marks below work alike.
    return skipBeatAndKey_ ? kAccepted : AddKey(score_, undo_, position_, mode, fifths);
}

std::int64_t Score::ScoreForHVScore::AddBeatMark(std::uint64_t beats, std::uint64_t beatType)
{
    return skipBeatAndKey_ ? kAccepted : AddBeat(score_, undo_, position_, beats, beatType);
}

std::int64_t Score::ScoreForHVScore::AddTempoMark(double tempo)
{
    return skipTempo_ ? kAccepted : AddTempo(score_, undo_, position_, tempo);
}

std::int64_t Score::ScoreForHVScore::AddSuddenDynamicsMark(std::uint64_t dynamics)
{
    if (!FitsInt(dynamics))
        return kRefused;
    return Accepted(
        score_.GetDynamicsTrack().AddEvent(CreateDynamicsTree(position_, static_cast<int>(dynamics)), undo_));
}

std::int64_t Score::ScoreForHVScore::AddGradualDynamicsMark(std::uint64_t)
{
    return kAccepted;
}

std::int64_t Score::ScoreForHVScore::AddNote(std::uint64_t duration, const std::string& lyric, std::uint64_t pitch,
                                             bool accent, bool staccato, std::uint64_t tie, std::uint64_t slur,
                                             std::uint64_t syllabic, bool breath, std::uint64_t)
{
    std::int32_t advanced = 0;
    // The new position is worked out before anything changes but stored only once the track has
    // taken the note, so a refused note does not shift what follows.
    if (duration == 0 || !Advance(position_, duration, advanced) || !FitsInt(pitch) || !FitsInt(syllabic))
        return kRefused;
    NoteTrack& track = score_.GetNoteTrack();
    // Opens a new note only when no tie is running and this piece does not end one. While a tie
    // runs, pieces are joined whatever their tie value, until a stop arrives.
    if (!inTie_ && tie != kSpanStop)
    {
        if (tie == kSpanStart)
            inTie_ = true;
        const juce::ValueTree note =
            CreateNoteTree(position_, static_cast<int>(duration), lyric, static_cast<int>(pitch),
                           static_cast<int>(std::min<std::uint64_t>(slur, 3)), static_cast<int>(syllabic), accent,
                           staccato, breath, false);
        if (!track.AddEvent(note, undo_))
            return kRefused;
        position_ = advanced;
        return kAccepted;
    }

    // A continuation needs a note to extend.
    const int count = track.GetNumEvents();
    if (count == 0)
        return kRefused;
    if (tie == kSpanStop)
        inTie_ = false;
    // This is a handle to the node in the track, so the changes below act on it directly and
    // without undo; the AddEvent call at the end is the one step given the undo manager. Pieces of
    // 480, 480 and 960 grow the note to 1920, and their lyrics are strung together.
    juce::ValueTree last = track.GetTree().getChild(count - 1);
    const std::int64_t joined =
        std::int64_t{static_cast<int>(last.getProperty(ids::Duration))} + static_cast<std::int64_t>(duration);
    if (joined > INT_MAX || EventTrack::ClockOf(last) + joined > INT_MAX)
        return kRefused;
    last.setProperty(ids::Duration, static_cast<int>(joined), nullptr);
    last.setProperty(ids::Lyric,
                     last.getProperty(ids::Lyric).toString() +
                         juce::String::fromUTF8(lyric.data(), static_cast<int>(lyric.size())),
                     nullptr);
    if (!last.hasProperty(ids::SlurStart) && slur == kSpanStart)
        last.setProperty(ids::SlurStart, true, nullptr);
    if (!last.hasProperty(ids::SlurStop) && slur == kSpanStop)
        last.setProperty(ids::SlurStop, true, nullptr);
    // A later piece can switch these on but never off.
    if (accent)
        last.setProperty(ids::Accent, true, nullptr);
    if (staccato)
        last.setProperty(ids::Staccato, true, nullptr);
    if (breath)
        last.setProperty(ids::Breath, true, nullptr);
    if (!track.AddEvent(last.createCopy(), undo_))
        return kRefused;
    position_ = advanced;
    return kAccepted;
}

// Unlike a note, a rest of 0 is accepted and leaves the position as it is; CopyToHVScore can send
// such rests.
std::int64_t Score::ScoreForHVScore::AddRest(std::uint64_t duration)
{
    std::int32_t advanced = 0;
    if (!Advance(position_, duration, advanced))
        return kRefused;
    position_ = advanced;
    return kAccepted;
}

// Dynamics and notes already in the document are left alone, here and in the calls below.
Score::ScoreForMusicalSymbol::ScoreForMusicalSymbol(Score& score, juce::UndoManager* undo) : score_(score), undo_(undo)
{
    score_.GetTempoTrack().Clear(undo_);
    score_.GetTimeSignatureTrack().Clear(undo_);
    score_.GetKeyTrack().Clear(undo_);
}

std::int64_t Score::ScoreForMusicalSymbol::AddKeyMark(std::uint64_t mode, std::int32_t fifths)
{
    return AddKey(score_, undo_, position_, mode, fifths);
}

std::int64_t Score::ScoreForMusicalSymbol::AddBeatMark(std::uint64_t beats, std::uint64_t beatType)
{
    return AddBeat(score_, undo_, position_, beats, beatType);
}

std::int64_t Score::ScoreForMusicalSymbol::AddTempoMark(double tempo)
{
    return AddTempo(score_, undo_, position_, tempo);
}

std::int64_t Score::ScoreForMusicalSymbol::AddSuddenDynamicsMark(std::uint64_t)
{
    return kAccepted;
}

std::int64_t Score::ScoreForMusicalSymbol::AddGradualDynamicsMark(std::uint64_t)
{
    return kAccepted;
}

std::int64_t Score::ScoreForMusicalSymbol::AddNote(std::uint64_t duration, const std::string&, std::uint64_t, bool,
                                                   bool, std::uint64_t, std::uint64_t, std::uint64_t, bool,
                                                   std::uint64_t)
{
    // The note's length must still count, or later marks would land too early: after a note of 480
    // and a rest of 480, a tempo mark belongs at 960. Ties need no care, as each piece brings its
    // own duration.
    return duration == 0 ? kRefused : AddRest(duration);
}

std::int64_t Score::ScoreForMusicalSymbol::AddRest(std::uint64_t duration)
{
    std::int32_t advanced = 0;
    if (!Advance(position_, duration, advanced))
        return kRefused;
    position_ = advanced;
    return kAccepted;
}
