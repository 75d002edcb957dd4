// The range operations of a song track's wrapper: notes travel with their marks, timing and
// adjustment values (the six edited curves) through a "ClipboardValue" tree between copy, paste,
// move and replace (message thread only).

#include "document/HVSingerWrapper.h"
#include "document/LyricRules.h"
#include "document/ParameterSaveActions.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ids = SongTreeIds;

namespace
{

// Copy writes the clipboard tree under these names and replace reads it back, so both sides depend
// on them. "Value" serves twice: for the entries below a "Timing" child and for the value of a
// dynamics mark.
const juce::Identifier kTiming{"Timing"};
const juce::Identifier kParameter{"Parameter"};
const juce::Identifier kOffset{"Offset"};
const juce::Identifier kData{"Data"};
const juce::Identifier kValue{"Value"};
const juce::Identifier kFifths{"Fifths"};
const juce::Identifier kMode{"Mode"};
const juce::Identifier kTempo{"Tempo"};

// While pasted curves are assembled: a position the pasted material holds no value for.
constexpr double kNoData = 9.9e10;
// A pasted boundary closer than this many seconds to the generated one takes the generated value.
constexpr double kGeneratedSnap = static_cast<double>(0.005f);
constexpr std::int64_t kClockMax = std::numeric_limits<std::int32_t>::max();

// Shifts every "Clock" below and at `tree`, children first. `onNegative` decides for a clock below
// 0: true sets it to 0, false refuses. False at the first refusal.
bool ShiftClocks(juce::ValueTree tree, std::int64_t shift, int firstNoteClock,
                 const std::function<bool(const juce::ValueTree&)>& clampsToZero)
{
    // A refusal can come after earlier children have been shifted, so a false result leaves the
    // tree partly changed. Callers must not go on using it.
    for (int i = 0; i < tree.getNumChildren(); ++i)
        if (!ShiftClocks(tree.getChild(i), shift, firstNoteClock, clampsToZero))
            return false;
    if (!tree.hasProperty(ids::Clock))
        return true;
    // Added in 64 bits, so a large shift is caught by the range test below instead of wrapping.
    std::int64_t clock = std::int64_t{static_cast<int>(tree.getProperty(ids::Clock))} + shift;
    if (clock < 0)
    {
        if (!clampsToZero(tree))
            return false;
        clock = 0;
    }
    // Notes have a lower limit of their own, the clock of measure 1; marks and the other children
    // may lie before it.
    if (clock > kClockMax || (tree.hasType(ids::Note) && clock < firstNoteClock))
        return false;
    tree.setProperty(ids::Clock, static_cast<int>(clock), nullptr);
    return true;
}

using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Leaves ranges that are valid to clear. {480, 480} and {-10, 200} are both dropped, the first for
// being empty and the second for its negative start, before the rest are merged.
void Tidy(Ranges& ranges)
{
    ranges.erase(
        std::remove_if(ranges.begin(), ranges.end(), [](const auto& r) { return r.first < 0 || r.second <= r.first; }),
        ranges.end());
    MergeRanges(ranges);
}

// The end is computed in 64 bits and clamped, so a long duration cannot wrap. A negative duration
// gives an end below the start, and Tidy drops that range.
std::pair<std::int32_t, std::int32_t> RangeOf(const juce::ValueTree& child)
{
    const std::int64_t clock = static_cast<int>(child.getProperty(ids::Clock));
    const std::int64_t end = clock + static_cast<int>(child.getProperty(ids::Duration));
    return {static_cast<std::int32_t>(clock), static_cast<std::int32_t>(std::clamp<std::int64_t>(end, 0, kClockMax))};
}

} // namespace

// Appends to `tree` a Score child with the marks, then the notes that lie wholly inside the range,
// then Timing and Parameter children in time order. Times of phonemes and curves follow the sung
// sound, which can begin before a note's clock, so their window is worked out apart from the note
// range. An empty or negative range succeeds and adds nothing.
bool HVSingerWrapper::CopyNotesAndAdjustmentValues(std::pair<int, int> range, juce::ValueTree& tree)
{
    Breadcrumb(SentryWrapper::Normal, "CopyNotesAndAdjustmentValues");
    const int start = range.first, end = range.second;
    if (start == end || start < 0 || end < 0)
        return true;
    std::vector<double> timing;
    GetElapsedTimeParameter(timing, false);
    const TempoTrack& tempo = score_.GetTempoTrack();
    const auto clockOf = [&](double seconds) { return tempo.SecondsToClock(Seconds{seconds}).value; };

    // Carries the copied range itself. Paste uses its clock as the origin, and replace clears old
    // marks over its length, including any silence around the notes.
    juce::ValueTree marks(ids::Score);
    marks.setProperty(ids::Clock, start, nullptr);
    marks.setProperty(ids::Duration, end - start, nullptr);
    for (EventTrack* track :
         {static_cast<EventTrack*>(&score_.GetTempoTrack()), static_cast<EventTrack*>(&score_.GetKeyTrack()),
          static_cast<EventTrack*>(&score_.GetDynamicsTrack())})
    {
        int index = -1;
        juce::ValueTree inForce = track->GetEventAt(start, index);
        if (inForce.isValid())
        {
            // The mark in force at the start usually lies earlier, so it is set to the start;
            // otherwise the copy would lack its opening tempo, key or dynamic.
            inForce.setProperty(ids::Clock, start, nullptr);
            marks.appendChild(inForce, nullptr);
        }
        for (int i = index + 1; i < track->GetNumEvents(); ++i)
        {
            const juce::ValueTree mark = track->GetEvent(i);
            const int clock = EventTrack::ClockOf(mark);
            if (clock >= end)
                break;
            // A mark exactly at the start is normally the one in force and has been added above.
            // It is taken here just when none was found.
            if (clock > start || (index < 0 && clock >= start))
                marks.appendChild(mark, nullptr);
        }
    }
    tree.appendChild(marks, nullptr);

    // A copied note's sung extent: `t` is the clock where its first phoneme starts, `m` the clock
    // where its last one ends, and `index` its place in the note track.
    struct Kept
    {
        int t, m, index;
    };
    std::vector<Kept> kept;
    int pStart = start, pEnd = end;
    const size_t s = static_cast<size_t>(states_);
    const NoteTrack& notes = score_.GetNoteTrack();
    for (int i = 0; i < notes.GetNumEvents(); ++i)
    {
        const juce::ValueTree note = notes.GetEvent(i);
        const int s0 = EventTrack::ClockOf(note);
        const std::int64_t e =
            std::max<std::int64_t>(s0, std::int64_t{s0} + static_cast<int>(note.getProperty(ids::Duration)));
        // A note that sticks out on either side is not copied, but it still limits the curve
        // window below.
        const bool inside = start <= s0 && e <= end;
        if (inside)
            tree.appendChild(note, nullptr);
        int first = 0, count = 0;
        // Notes without phonemes, or with a range that the timing list does not cover, keep their
        // place among the copied notes but get no Timing child.
        if (s == 0 || !GetNotePhonemeRange(i, analysedPhonemes_, first, count) || count <= 0 ||
            s * static_cast<size_t>(first + count) > timing.size())
            continue;
        // Entry s * first - 1 is the end of the state before the note, hence the start of its
        // first phoneme. The song's first phoneme has no such entry and starts at 0.
        const int t = first == 0 ? 0 : clockOf(timing[s * static_cast<size_t>(first) - 1]);
        const int m = std::max(t, clockOf(timing[s * static_cast<size_t>(first + count) - 1]));
        if (t == m)
            continue;
        if (inside)
        {
            kept.push_back({t, m, i});
            // Widens the window for a consonant sung ahead of the beat: with a range from 3840 and
            // a first phoneme at 3800, curves are copied from 3800.
            pStart = std::min(pStart, t);
            pEnd = std::max(pEnd, m);
            continue;
        }
        // The sound of a note that began before the range is cut from the front of the window, and
        // below that of a note running past the end is cut from its back. Their curve values
        // belong to notes that are not copied.
        if (s0 < start && pStart < m)
            pStart = m;
        if (e > end && t < pEnd)
            pEnd = t;
    }
    // The marks and notes are already in the tree, so the copy has succeeded without timing or
    // curves.
    if (pStart >= pEnd)
        return true;

    // Stores timing relative to the note, so that it can be rebuilt at another place. With the
    // note at 2.00 s, its sound starting at 1.95 and states ending at 1.97 and 2.00, the offset is
    // -0.05 and the entries are 0.02 and 0.03.
    const auto appendTiming = [&](const Kept& k)
    {
        const juce::ValueTree note = notes.GetEvent(k.index);
        int first = 0, count = 0;
        GetNotePhonemeRange(k.index, analysedPhonemes_, first, count);
        juce::ValueTree child(kTiming);
        child.setProperty(ids::Clock, note.getProperty(ids::Clock), nullptr);
        child.setProperty(ids::Duration, note.getProperty(ids::Duration), nullptr);
        const double noteStart = tempo.ClockToSeconds(Clock{EventTrack::ClockOf(note)}).value;
        child.setProperty(kOffset, first == 0 ? 0.0 : timing[s * static_cast<size_t>(first) - 1] - noteStart, nullptr);
        for (size_t e = s * static_cast<size_t>(first); e < s * static_cast<size_t>(first + count); ++e)
        {
            juce::ValueTree data(kData);
            data.setProperty(kValue, e == 0 ? timing[e] : timing[e] - timing[e - 1], nullptr);
            child.appendChild(data, nullptr);
        }
        tree.appendChild(child, nullptr);
    };
    // Writes the edited part of the curves between two clocks as one Parameter child, and none if
    // nothing there is edited. Frames are 10 clocks wide: for 3840 to 4800 it reads 96 frames from
    // frame 384.
    const auto appendParameters = [&](int w0, int w1)
    {
        const int i0 = w0 / 10;
        const int n = std::max(i0, w1 / 10) - i0;
        if (n <= 0)
            return;
        std::array<std::vector<double>, kNumFrameParameters> values;
        int firstEdited = -1, lastEdited = -1;
        for (size_t row = 0; row < values.size(); ++row)
        {
            GetFrameParameter(kFrameParameterTable[row].type, values[row], false, i0, n, false);
            // The first and last edited frames are sought over the six curves together, because
            // they share the child's single clock. Edits in frames 10 to 20 of the window above
            // give clock 3940 and duration 110.
            for (size_t k = 0; k < values[row].size(); ++k)
                if (!IsUnedited(values[row][k]))
                {
                    firstEdited = firstEdited < 0 ? static_cast<int>(k) : std::min(firstEdited, static_cast<int>(k));
                    lastEdited = std::max(lastEdited, static_cast<int>(k));
                }
        }
        if (firstEdited < 0)
            return;
        juce::ValueTree child(kParameter);
        child.setProperty(ids::Clock, 10 * (i0 + firstEdited), nullptr);
        child.setProperty(ids::Duration, 10 * (lastEdited - firstEdited + 1), nullptr);
        for (size_t row = 0; row < values.size(); ++row)
        {
            const std::vector<double>& v = values[row];
            // A curve can be shorter than the others; without this test the slice would begin past
            // its end.
            if (static_cast<int>(v.size()) <= firstEdited)
                continue;
            std::vector<double> part(
                v.begin() + firstEdited,
                v.begin() + std::min<std::ptrdiff_t>(lastEdited + 1, static_cast<std::ptrdiff_t>(v.size())));
            // A curve with no edits in the shared span is left out, and replace treats a missing
            // curve as nothing to paste.
            if (std::all_of(part.begin(), part.end(), [](double x) { return IsUnedited(x); }))
                continue;
            child.appendChild(WriteParameterTree(kFrameParameterTable[row].frameTreeName, part), nullptr);
        }
        tree.appendChild(child, nullptr);
    };

    // Splits the window into sung notes and the gaps between them. With notes sung over 3800 to
    // 4700 and 4800 to 5700 in a window up to 6000, the pieces are 3800 to 4700, 4700 to 4800,
    // 4800 to 5700 and 5700 to 6000.
    int w = pStart;
    size_t next = 0;
    while (w < pEnd)
    {
        int windowEnd = pEnd;
        if (next < kept.size() && kept[next].t == w)
        {
            appendTiming(kept[next]);
            windowEnd = kept[next].m;
            ++next;
        }
        else if (next < kept.size())
        {
            if (kept[next].t < w)
                break;
            windowEnd = kept[next].t;
        }
        // Each pass has to move `w` forward, or the loop would not end.
        if (windowEnd <= w)
            break;
        appendParameters(w, windowEnd);
        w = windowEnd;
    }
    return true;
}

// Shifts a private copy of the clipboard to `clock` and hands it to replace with no ranges, so the
// pasted children decide what is cleared. The caller's tree stays as it was and can be pasted
// again. A tree without notes is refused.
bool HVSingerWrapper::PasteNotesAndAdjustmentValues(const juce::ValueTree& tree, int clock, bool keepTempo)
{
    Breadcrumb(SentryWrapper::Normal, "PasteNotesAndAdjustmentValues");
    juce::ValueTree copy = tree.createCopy();
    // `a` becomes the clock of the earliest note and `b` the earliest clock among notes and the
    // Score child, so a - b is the silence before the first note.
    std::int64_t b = kClockMax, a = kClockMax;
    bool anyNote = false;
    for (const juce::ValueTree& child : copy)
    {
        if (child.hasType(ids::Note))
        {
            anyNote = true;
            a = std::min<std::int64_t>(a, EventTrack::ClockOf(child));
        }
        if (child.hasType(ids::Note) || child.hasType(ids::Score))
            b = std::min<std::int64_t>(b, EventTrack::ClockOf(child));
    }
    if (!anyNote)
        return false;
    // Puts the first note on a multiple of 40 clocks and keeps the silence before it. For a range
    // copied from 3840 with its first note at 3900 and pasted at 7690, 7750 rounds to 7760; the
    // shift is 3860, and the range then starts at 7700.
    const std::int64_t shift =
        40 * static_cast<std::int64_t>(std::round(static_cast<double>(a - b + clock) / 40.0)) - a;
    const int firstNoteClock = score_.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value;
    // Nothing is clamped to 0 here: one clock that would become negative refuses the whole paste
    // before the document is touched.
    for (const juce::ValueTree& child : copy)
        if (!ShiftClocks(child, shift, firstNoteClock, [](const juce::ValueTree&) { return false; }))
            return false;
    return ReplaceNotesAndAdjustmentValues({}, copy, keepTempo);
}

// Transposes and shifts the clipboard tree in place; the song itself is not written. A note, curve
// value or clock that leaves its limits ends the loop with false, and the tree is then partly
// changed and not fit for pasting.
bool HVSingerWrapper::MoveNotesAndAdjustmentValues(juce::ValueTree& tree, int clockOffset, int semitones,
                                                   std::pair<int, int> noteRange, std::pair<double, double> logF0Range,
                                                   bool keepLyrics)
{
    Breadcrumb(SentryWrapper::Normal, "MoveNotesAndAdjustmentValues");
    if (onEditBegin)
        onEditBegin();
    const int firstNoteClock = score_.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value;
    // Marks and their Score range may be cut off at the song's start. Notes, timing and curves may
    // not, since clamping them would alter their distance from one another.
    const auto clampsToZero = [](const juce::ValueTree& t)
    {
        return t.hasType(ids::Score) || t.hasType(ids::Sound) || t.hasType(ids::Time) || t.hasType(ids::Key) ||
               t.hasType(ids::Dynamics);
    };
    bool ok = true;
    for (int c = 0; c < tree.getNumChildren() && ok; ++c)
    {
        juce::ValueTree child = tree.getChild(c);
        if (child.hasType(ids::Note))
        {
            const int n = GetNoteNumber(child) + semitones;
            // The upper limit is exclusive: with a range of 0 to 128, note 127 passes and 128
            // fails.
            if (n < noteRange.first || n >= noteRange.second)
            {
                ok = false;
                break;
            }
            // Note number 60 moved up by 3 gives 63, stored as octave 5 and step 3.
            child.setProperty(ids::PitchOctave, n / 12, nullptr);
            child.setProperty(ids::PitchStep, n % 12, nullptr);
            // A solfege lyric names the pitch, so it is written anew for the new note. The stored
            // phoneme property goes with the old lyric and is removed.
            if (static_cast<bool>(child.getProperty(ids::DoReMi, false)) && !keepLyrics)
            {
                child.setProperty(ids::Lyric, juce::String(GetSolfegeLyric(n, true, analyzerLanguage_)), nullptr);
                child.removeProperty(ids::PastAnalyzedPhoneme, nullptr);
            }
        }
        else if (child.hasType(kParameter) && semitones != 0)
        {
            juce::ValueTree pitch = child.getChildWithName("LogF0");
            std::vector<double> values;
            if (pitch.isValid() && ReadParameterTree(pitch, values))
            {
                // Starting from infinity and minus infinity leaves low above high when no value is
                // edited, and the range test below then does not apply.
                double low = std::numeric_limits<double>::infinity(), high = -low;
                for (double& v : values)
                    if (!IsUnedited(v))
                    {
                        // The curve holds natural logarithms, so transposing is an addition: 3
                        // semitones add ln 2 * 3 / 12, about 0.173. Unedited markers must stay
                        // untouched or they would turn into pitches.
                        v += std::log(2.0) * semitones / 12.0;
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                if (low <= high && (low < logF0Range.first || high >= logF0Range.second))
                {
                    ok = false;
                    break;
                }
                pitch.copyPropertiesAndChildrenFrom(WriteParameterTree("LogF0", values), nullptr);
            }
        }
        else if (child.hasType(ids::Score) && semitones != 0)
        {
            for (juce::ValueTree key : child)
            {
                if (!key.hasType(ids::Key))
                    continue;
                // A semitone up is seven steps round the circle of fifths. Results beyond 7 sharps
                // or flats are replaced by an equal key twelve steps away: from 0, two semitones
                // give 14, which becomes (14 - 8) % 12 - 4 = 2.
                int f = static_cast<int>(key.getProperty(kFifths)) + 7 * semitones;
                if (f > 7)
                    f = ((f - 8) % 12) - 4;
                else if (f < -7)
                    f = 4 - ((-f - 8) % 12);
                key.setProperty(kFifths, f, nullptr);
            }
        }
        // Runs for each child that was not refused, whatever its type, and its result ends the
        // loop when a clock cannot be shifted.
        ok = ShiftClocks(child, clockOffset, firstNoteClock, clampsToZero);
    }
    if (onEditEnd)
        onEditEnd();
    return ok;
}

// Deleting is a replacement with nothing to put in; the invalid tree gives replace its "Delete"
// name.
bool HVSingerWrapper::DeleteNotesAndAdjustmentValues(const std::vector<std::pair<int, int>>& ranges, bool keepTempo)
{
    return ReplaceNotesAndAdjustmentValues(ranges, juce::ValueTree(), keepTempo);
}

bool HVSingerWrapper::CopyRange(juce::ValueTree& tree, juce::Range<int> range)
{
    return CopyNotesAndAdjustmentValues({range.getStart(), range.getEnd()}, tree);
}

bool HVSingerWrapper::PasteRange(const juce::ValueTree& tree, int clock, bool option)
{
    return PasteNotesAndAdjustmentValues(tree, clock, option);
}

bool HVSingerWrapper::DeleteRanges(const std::vector<juce::Range<int>>& ranges, bool option)
{
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(ranges.size());
    for (const juce::Range<int>& range : ranges)
        pairs.emplace_back(range.getStart(), range.getEnd());
    return DeleteNotesAndAdjustmentValues(pairs, option);
}

// Clears the ranges and the places taken by the pasted children, then writes the tree's content.
// Score changes happen in `change`, which RunEdit can roll back; timing and curves follow in
// `after`, because their positions depend on the new notes. With neither ranges nor children it
// succeeds without an undo step.
bool HVSingerWrapper::ReplaceNotesAndAdjustmentValues(const std::vector<std::pair<int, int>>& ranges,
                                                      const juce::ValueTree& tree, bool keepTempo)
{
    Breadcrumb(SentryWrapper::Normal, "ReplaceNotesAndAdjustmentValues");
    const bool emptyTree = !tree.isValid() || tree.getNumChildren() == 0;
    if (ranges.empty() && emptyTree)
        return true;
    // The three kinds are cleared over different spans: marks also under the pasted Score child,
    // notes also under each pasted note, curves just in the caller's ranges. A paste therefore
    // keeps old curve values where it brings none.
    Ranges markRanges(ranges.begin(), ranges.end()), noteRanges = markRanges, parameterRanges = markRanges;
    for (const juce::ValueTree& child : tree)
    {
        if (child.hasType(ids::Score))
            markRanges.push_back(RangeOf(child));
        else if (child.hasType(ids::Note))
            noteRanges.push_back(RangeOf(child));
    }
    Tidy(markRanges);
    Tidy(noteRanges);
    Tidy(parameterRanges);

    // The marks in force after each range stay in force there.
    std::array<EventTrack*, 3> markTracks{&score_.GetTempoTrack(), &score_.GetKeyTrack(), &score_.GetDynamicsTrack()};
    // Saves what holds at the end of each range before marks are removed. If a tempo of 90 at 4000
    // is deleted with the range 3840 to 4800, it is put back at 4800, so the music after the range
    // does not fall back to the earlier tempo.
    std::array<std::vector<juce::ValueTree>, 3> captured;
    const int songEnd = score_.GetEndClock();
    for (const auto& r : markRanges)
    {
        // Nothing follows the range that would need its marks kept.
        if (r.second >= songEnd)
            continue;
        for (size_t k = 0; k < markTracks.size(); ++k)
        {
            int index = -1;
            juce::ValueTree mark = markTracks[k]->GetEventAt(r.second, index);
            if (!mark.isValid())
                continue;
            mark.setProperty(ids::Clock, r.second, nullptr);
            captured[k].push_back(mark);
        }
    }
    // A working copy for the whole edit: `change` blanks the ranges in it, `after` lays the pasted
    // values over it and then writes the curves complete.
    std::array<std::vector<double>, 6> frames = editedFrames_;
    const juce::String name = juce::String(ranges.empty() ? "Paste"
                                           : emptyTree    ? "Delete"
                                                          : "Change") +
                              " Notes and Adjustment Values";
    const juce::String failure = "Failed to change notes and frame parameters";

    const auto inAnyRange = [&](int clock)
    {
        for (const auto& r : markRanges)
            if (clock >= r.first && clock < r.second)
                return true;
        return false;
    };
    // Tells whether a mark would differ from the one in force at its clock, so that repeats are
    // not added. The kinds are numbered as in `markTracks`: 0 tempo, 1 key, 2 dynamics.
    const auto changesSomething = [&](size_t kind, const juce::ValueTree& mark)
    {
        int index = -1;
        const juce::ValueTree inForce = markTracks[kind]->GetEventAt(EventTrack::ClockOf(mark), index);
        if (kind == 0)
            return !inForce.isValid() || inForce.getProperty(kTempo) != mark.getProperty(kTempo);
        if (kind == 1)
            return !inForce.isValid() || inForce.getProperty(kFifths) != mark.getProperty(kFifths) ||
                   inForce.getProperty(kMode) != mark.getProperty(kMode);
        return inForce.isValid() && inForce.getProperty(kValue) != mark.getProperty(kValue);
    };

    const auto change = [&]
    {
        for (const auto& r : parameterRanges)
            for (std::vector<double>& array : frames)
            {
                const size_t from = static_cast<size_t>(r.first / 10);
                // Ranges can reach past the end of an array, so blanking stops at its size. Frames
                // that were not there count as unedited anyway.
                const size_t to = std::min(array.size(), static_cast<size_t>(std::max(r.first / 10, r.second / 10)));
                for (size_t k = from; k < to; ++k)
                    array[k] = kUneditedValue;
            }
        NoteTrack& notes = score_.GetNoteTrack();
        for (const auto& r : noteRanges)
        {
            int i = 0;
            // Starts at the note in force at the range's start, since that one may reach into it.
            // A result of -1 means starting from the first note.
            notes.GetEventAt(r.first, i);
            i = std::max(i, 0);
            while (i < notes.GetNumEvents())
            {
                juce::ValueTree note = notes.GetEvent(i);
                const int clock = EventTrack::ClockOf(note);
                const std::int64_t end = std::int64_t{clock} + static_cast<int>(note.getProperty(ids::Duration));
                if (clock >= r.second)
                    break;
                if (end <= r.first)
                {
                    ++i;
                    continue;
                }
                // The note keeps the part before the range: for 1000 to 2000, one from 800 to 1200
                // is cut to a duration of 200. One from 800 to 2500 is cut the same way, and its
                // part behind the range is not kept.
                if (clock < r.first)
                {
                    note.setProperty(ids::Duration, r.first - clock, nullptr);
                    if (!notes.ChangeEvents({i}, {note}, undoManager_))
                        return false;
                    ++i;
                }
                else if (end <= r.second)
                {
                    // No step forward here, as the next note has moved into index i.
                    if (!notes.RemoveEvent(i, undoManager_))
                        return false;
                }
                else
                {
                    // The note keeps the part behind the range: one from 1800 to 2300 then starts
                    // at 2000 with a duration of 300.
                    note.setProperty(ids::Clock, r.second, nullptr);
                    note.setProperty(ids::Duration, static_cast<int>(end - r.second), nullptr);
                    if (!notes.ChangeEvents({i}, {note}, undoManager_))
                        return false;
                    ++i;
                }
            }
        }
        // Dynamics, key, then tempo: every mark inside a range goes, never a track's first one.
        for (size_t kind : {size_t{2}, size_t{1}, size_t{0}})
        {
            if (kind == 0 && keepTempo)
                continue;
            EventTrack& track = *markTracks[kind];
            // Going down keeps the remaining indices valid while marks are removed.
            for (int i = track.GetNumEvents() - 1; i >= 1; --i)
                if (inAnyRange(EventTrack::ClockOf(track.GetEvent(i))) && !track.RemoveEvent(i, undoManager_))
                    Breadcrumb(SentryWrapper::Problem, failure);
        }
        const juce::Identifier kinds[] = {ids::Sound, ids::Key, ids::Dynamics};
        for (size_t kind = 0; kind < 3; ++kind)
        {
            if (kind == 0 && keepTempo)
                continue;
            std::vector<juce::ValueTree> adds;
            for (const juce::ValueTree& child : tree)
                if (child.hasType(ids::Score))
                    for (const juce::ValueTree& mark : child)
                        if (mark.hasType(kinds[kind]))
                            adds.push_back(mark);
            // The saved marks come after the pasted ones, so each is compared with the track as
            // the paste has left it. It is added back only where the paste would otherwise change
            // what follows.
            adds.insert(adds.end(), captured[kind].begin(), captured[kind].end());
            for (const juce::ValueTree& mark : adds)
                if (changesSomething(kind, mark) && !markTracks[kind]->AddEvent(mark.createCopy(), undoManager_))
                    Breadcrumb(SentryWrapper::Problem, failure);
        }
        for (const juce::ValueTree& child : tree)
            if (child.hasType(ids::Note) && !notes.AddEvent(child.createCopy(), undoManager_))
                return false;
        return true;
    };

    const auto after = [&]
    {
        const size_t s = static_cast<size_t>(states_);
        std::vector<double> generated, edited;
        // Timing is read here rather than before the edit, because the list is laid out by phoneme
        // and the notes have changed since.
        GetElapsedTimeParameter(generated, true);
        GetElapsedTimeParameter(edited, false);
        const TempoTrack& tempo = score_.GetTempoTrack();
        const NoteTrack& notes = score_.GetNoteTrack();
        // Stores one boundary, snapped to the generated time if it is near. `w` is a reference, so
        // the next state is added to the snapped time: 2.003 beside a generated 2.000 is stored as
        // 2.000 and the following state counts from there.
        const auto write = [&](size_t e, double& w)
        {
            if (e < generated.size() && std::abs(w - generated[e]) < kGeneratedSnap)
                w = generated[e];
            edited[e] = w;
        };
        for (const juce::ValueTree& child : tree)
        {
            if (!child.hasType(kTiming) || s == 0)
                continue;
            int index = -1;
            // Finds the pasted note again by its clock, as its index is not known until the track
            // has been rebuilt.
            notes.GetEventAt(EventTrack::ClockOf(child), index);
            int first = 0, count = 0;
            if (index < 0 || !GetNotePhonemeRange(index, analysedPhonemes_, first, count) || count <= 0)
                continue;
            // Rebuilds the first phoneme's start from the note's time under the tempo now in
            // force, held at 0 or later.
            double w = std::max(0.0, tempo.ClockToSeconds(Clock{EventTrack::ClockOf(child)}).value +
                                         static_cast<double>(child.getProperty(kOffset)));
            // The entry before the note's first state. For the first phoneme of the song it is -1;
            // nothing is written then, and the loop below starts at entry 0.
            std::int64_t e = static_cast<std::int64_t>(s) * first - 1;
            if (e >= 0 && static_cast<size_t>(e) < edited.size())
                write(static_cast<size_t>(e), w);
            for (const juce::ValueTree& data : child)
            {
                if (!data.hasType(kData) || static_cast<size_t>(e + 1) >= edited.size())
                    break;
                ++e;
                w += static_cast<double>(data.getProperty(kValue));
                write(static_cast<size_t>(e), w);
            }
        }
        // Values beyond the song's end are dropped, so that no tree sizes the arrays.
        const size_t limit = static_cast<size_t>(std::max(GetEndPosition(), 0));
        std::array<std::vector<double>, 6> pasted;
        for (const juce::ValueTree& child : tree)
        {
            if (!child.hasType(kParameter))
                continue;
            const int from = EventTrack::ClockOf(child) / 10;
            for (size_t row = 0; row < pasted.size(); ++row)
            {
                const juce::ValueTree part = child.getChildWithName(kFrameParameterTable[row].frameTreeName);
                std::vector<double> values;
                if (!part.isValid() || from < 0 || !ReadParameterTree(part, values))
                    continue;
                std::vector<double>& target = pasted[row];
                for (size_t k = 0; k < values.size() && static_cast<size_t>(from) + k < limit; ++k)
                {
                    // Unedited values are skipped and leave a gap marked as having no data, so
                    // they do not blank a curve that is already there.
                    if (IsUnedited(values[k]))
                        continue;
                    const size_t at = static_cast<size_t>(from) + k;
                    if (target.size() <= at)
                        target.resize(at + 1, kNoData);
                    target[at] = values[k];
                }
            }
        }
        for (size_t row = 0; row < pasted.size(); ++row)
        {
            std::vector<double>& p = pasted[row];
            for (size_t k = 0; k < p.size();)
            {
                if (p[k] != kNoData)
                {
                    ++k;
                    continue;
                }
                size_t run = k;
                while (run < p.size() && p[run] == kNoData)
                    ++run;
                // Closes gaps of up to 9 frames with the value that follows, so small breaks
                // between pasted pieces do not show. If frames 5 to 7 are missing, they take the
                // value of frame 8. A gap at the very front has no value before it and stays open.
                if (run < p.size() && run - k <= 9 && k > 0)
                    std::fill(p.begin() + static_cast<std::ptrdiff_t>(k), p.begin() + static_cast<std::ptrdiff_t>(run),
                              p[run]);
                k = run;
            }
            for (size_t k = 0; k < p.size(); ++k)
            {
                // Positions still without data keep what the working copy holds, either the old
                // curve or the blank left by the clearing.
                if (p[k] == kNoData)
                    continue;
                if (frames[row].size() <= k)
                    frames[row].resize(k + 1, kUneditedValue);
                frames[row][k] = p[k];
            }
        }
        // These writes belong to the transaction RunEdit has open, so one undo takes back notes,
        // marks, timing and curves. A failure here is logged and does not undo the score change.
        if (!undoManager_->perform(new DurationParameterChange(*this, edited, 0, false)))
            Breadcrumb(SentryWrapper::Problem, failure);
        for (size_t row = 0; row < frames.size(); ++row)
            if (!undoManager_->perform(
                    new FrameParameterChange(*this, kFrameParameterTable[row].type, std::move(frames[row]), 0)))
                Breadcrumb(SentryWrapper::Problem, failure);
    };
    return RunEdit({"ReplaceNotesAndAdjustmentValues", name, failure, 0, 1, true}, change, after);
}
