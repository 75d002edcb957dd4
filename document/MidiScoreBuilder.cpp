/*
 * Builds note events from pairs of calls: NoteOn remembers a start, and AddNote with the same
 * number turns it into an event on the private note track. Tempo and time signature events are
 * added only where they differ from what the private tracks already give at that clock.
 * QuantizeNotes works on the notes collected so far, so it belongs after the last AddNote. None of
 * these edits is recorded for undo.
 */
#include "document/MidiScoreBuilder.h"

#include "document/EventTrees.h"
#include "document/LyricRules.h"
#include "document/Score.h"
#include "document/SongTreeIds.h"

#include <cmath>
#include <limits>

namespace ids = SongTreeIds;

namespace
{

int TruncateToInt(double value)
{
    // The negated test also catches NaN, which becomes the smallest int; as a note start, that is
    // then refused by AddNote as negative. Other values lose their fraction toward zero: 959.9
    // gives 959.
    if (!(value > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

MidiScoreBuilder::MidiScoreBuilder(Score& score) : score_(&score)
{
    Reset(40.0, false, {});
}

void MidiScoreBuilder::Reset(double grid, bool keyRelativeSolfege, const juce::String& defaultLyric)
{
    earliestRecordedClock_ = std::numeric_limits<int>::max();
    notePending_ = false;
    pendingStart_ = 0;
    pendingNote_ = 0;
    tempoTrack_.Clear(nullptr);
    timeSignatureTrack_.Clear(nullptr);
    noteTrack_.Clear(nullptr);
    grid_ = grid;
    keyRelativeSolfege_ = keyRelativeSolfege;
    defaultLyric_ = defaultLyric;
    recordingFirst_ = recordingSecond_ = true;
}

void MidiScoreBuilder::NoteOn(double clock, int noteNumber)
{
    notePending_ = true;
    pendingStart_ = TruncateToInt(clock);
    pendingNote_ = noteNumber;
}

void MidiScoreBuilder::AddNote(double endClock, int noteNumber, int language)
{
    // An end for another number leaves the pending note open, to be closed by its own end.
    if (!notePending_ || pendingNote_ != noteNumber)
        return;
    // Cleared before the checks, so a note refused below is dropped and cannot be closed a second
    // time.
    notePending_ = false;
    const int start = pendingStart_;
    // Taken in 64 bits because the difference of two ints can exceed the int range.
    const std::int64_t length = std::int64_t{TruncateToInt(endClock)} - start;
    if (start < 0 || length <= 0 || length > std::numeric_limits<int>::max() || noteNumber < 16 || noteNumber > 115)
        return;
    // The track counts pitches 12 lower than the incoming numbers: 60 is stored as 48.
    const int number = noteNumber < 12 ? 0 : noteNumber - 12;
    std::string lyric = defaultLyric_.toStdString();
    // An empty default lyric is the request for solfege syllables.
    const bool solfege = defaultLyric_.isEmpty();
    if (solfege)
    {
        int offset = 0;
        bool preferLower = true;
        if (keyRelativeSolfege_)
        {
            int index = -1;
            score_->GetKeyTrack().GetEventAt(start, index);
            int clock = 0, mode = 0, fifths = 0;
            // Without a readable key at the start of the note, the syllable is chosen as in C
            // major.
            if (index < 0 || !score_->GetKeyTrack().GetKey(index, clock, mode, fifths))
                mode = fifths = 0;
            offset = GetSolfegeKeyOffset(mode, fifths);
            preferLower = mode == 0;
        }
        lyric = GetSolfegeLyric(number + offset, preferLower, language);
    }
    // The solfege offset affects the syllable alone; the stored pitch is the unshifted number.
    noteTrack_.AddEvent(
        CreateNoteTree(start, static_cast<int>(length), lyric, number, kNoSlur, 0, false, false, false, solfege),
        nullptr);
}

void MidiScoreBuilder::AddTempo(int clock, double bpm)
{
    double current = 0.0;
    tempoTrack_.GetTempo(clock, current);
    // A tempo within 0.001 of the one in force adds no event, so repeated marks do not pile up.
    if (std::abs(current - bpm) > 0.001)
        tempoTrack_.AddEvent(CreateTempoTree(clock, bpm), nullptr);
}

void MidiScoreBuilder::AddTimeSignature(int clock, int beats, int beatType)
{
    // Moves the change to the nearest bar line by rounding in measures. In 4/4 from the song start
    // a measure is 3840 clocks, so clock 3900 is measure 1.016 and lands on 3840.
    const double measure = timeSignatureTrack_.ClockToMeasure(Clock{clock}).value;
    const int snapped = timeSignatureTrack_.MeasureToClock(MeasureNumber{TruncateToInt(std::round(measure))}).value;
    int currentBeats = 0, currentType = 0;
    timeSignatureTrack_.GetTimeSignature(snapped, currentBeats, currentType);
    if (currentBeats == beats && currentType == beatType)
        return;
    timeSignatureTrack_.AddEvent(CreateTimeSignatureTree(snapped, beats, beatType), nullptr);
}

void MidiScoreBuilder::QuantizeNotes()
{
    const double g = grid_;
    // Replaces a zero grid as divisor; notes then snap to whole clocks.
    const double r = g != 0.0 ? g : 1.0;
    records_.clear();
    const juce::ValueTree notes = noteTrack_.GetTree();
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        const juce::ValueTree note = notes.getChild(i);
        Record record;
        record.start = EventTrack::ClockOf(note);
        const std::int64_t end = std::int64_t{record.start} + static_cast<int>(note.getProperty(ids::Duration, 0));
        record.end = static_cast<int>(std::max<std::int64_t>(record.start, std::min<std::int64_t>(end, INT32_MAX)));
        // With a grid of 40, a note from 50 to 110 snaps to 40 and 120.
        record.snappedStart = TruncateToInt(std::round(record.start / r) * r);
        record.snappedEnd = TruncateToInt(std::round(record.end / r) * r);
        if (record.snappedEnd < record.snappedStart)
            record.snappedStart = record.snappedEnd;
        records_.push_back(record);
    }
    const int w = g < 1.0 ? 0 : TruncateToInt(g);
    // Goes from last to first so that a merge can cascade: the earlier note takes over the snapped
    // end and is then judged with it. On a grid of 40, notes 0-45 and 50-55 snap to 0-40 and
    // 40-40; the second is too short and its gap of 5 is below the grid, so the first absorbs it.
    for (size_t k = records_.size(); k-- > 0;)
    {
        Record& record = records_[k];
        if (record.snappedEnd - record.snappedStart >= g)
            continue;
        if (k == 0)
        {
            // The first note has no predecessor to join, so it is widened to one grid step.
            record.snappedEnd = record.snappedStart + w;
            break;
        }
        Record& previous = records_[k - 1];
        if (static_cast<double>(record.start) - previous.end < g)
        {
            record.merged = true;
            previous.snappedEnd = record.snappedEnd;
            previous.snappedStart = std::min(previous.snappedStart, previous.snappedEnd);
        }
        else
        {
            // A short note standing apart is kept and widened: 100-105 after an end at 45 snaps to
            // 120-120 and becomes 120-160.
            record.snappedEnd = record.snappedStart + w;
        }
    }
    // Removing from the back keeps the lower indices valid, and erasing the record with its note
    // keeps both lists in step for the write below.
    for (size_t k = records_.size(); k-- > 0;)
    {
        if (!records_[k].merged)
            continue;
        noteTrack_.RemoveEvent(static_cast<int>(k), nullptr);
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(k));
    }
    juce::ValueTree tree = noteTrack_.GetTree();
    for (size_t k = 0; k < records_.size() && static_cast<int>(k) < tree.getNumChildren(); ++k)
    {
        juce::ValueTree note = tree.getChild(static_cast<int>(k));
        note.setProperty(ids::Clock, records_[k].snappedStart, nullptr);
        note.setProperty(ids::Duration, records_[k].snappedEnd - records_[k].snappedStart, nullptr);
    }
}
