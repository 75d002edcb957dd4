/*
 * Refuses a decoded song, track state or solution as soon as a number it checks has the wrong type
 * or lies out of range. The public functions walk the trees with intIn and numberIn, which let a
 * missing value pass, and then read the checked values with intOr, which supplies the default. The
 * song check also works out where the song ends in clocks and turns that into seconds over the
 * tempo marks, so each value must be checked before it enters a sum. The track check counts the
 * song's notes to bound the timing list. The trees are only read.
 */
#include "document/StoredRanges.h"

#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ids = SongTreeIds;

namespace StoredRanges
{
namespace
{

// Generous bounds for the lists that depend on the phonemes and on the song's end.
constexpr std::int64_t kPhonemesPerNote = 64;
constexpr std::int64_t kTimingValuesPerPhoneme = 5;
// 23,040,000 clocks at one value per 10 clocks, plus one, give 2,304,001 values.
constexpr std::int64_t kLongestTickList = kLongestSongClocks / 10 + 1;
// 3600 s in steps of 5 ms, plus one, give 720,001 values.
constexpr std::int64_t kLongestFrameList = static_cast<std::int64_t>(kLongestSongSeconds / 0.005) + 1;
constexpr double kSecondsPerClockAtOneBpm = 0.0625; // 60 / 960
constexpr std::int64_t kWholeNoteClocks = 3840;

// Absent, or an integer in [low, high].
bool intIn(const juce::ValueTree& tree, const juce::Identifier& name, std::int64_t low, std::int64_t high)
{
    const juce::var* value = tree.getPropertyPointer(name);
    if (value == nullptr)
        return true;
    // A double, a bool or a string is refused even if it would convert to a number in the range: 4
    // passes, 4.0 does not.
    if (!value->isInt() && !value->isInt64())
        return false;
    const auto number = static_cast<std::int64_t>(static_cast<juce::int64>(*value));
    return number >= low && number <= high;
}

// Absent, or a finite number in [low, high].
bool numberIn(const juce::ValueTree& tree, const juce::Identifier& name, double low, double high)
{
    const juce::var* value = tree.getPropertyPointer(name);
    if (value == nullptr)
        return true;
    // Integers pass here too, so a tempo stored as 120 is as good as 120.0.
    if (!value->isDouble() && !value->isInt() && !value->isInt64())
        return false;
    const auto number = static_cast<double>(*value);
    return std::isfinite(number) && number >= low && number <= high;
}

// Meant for values that intIn has already passed: the type is tested again, the range is not.
// After that check only a missing property gives the fallback.
std::int64_t intOr(const juce::ValueTree& tree, const juce::Identifier& name, std::int64_t fallback)
{
    const juce::var* value = tree.getPropertyPointer(name);
    return value != nullptr && (value->isInt() || value->isInt64())
               ? static_cast<std::int64_t>(static_cast<juce::int64>(*value))
               : fallback;
}

bool clockInRange(const juce::ValueTree& event)
{
    return intIn(event, ids::Clock, 0, kLongestSongClocks);
}

// Each accepted type divides the 3840 clocks of a whole note exactly, and 0 is not among them, so
// the measure length can be divided by it.
bool isBeatType(std::int64_t type)
{
    return type == 1 || type == 2 || type == 4 || type == 8 || type == 16 || type == 32;
}

// Seconds from 0 to `clock` over tempo marks sorted by clock; before the first mark its tempo holds.
double secondsAt(std::int64_t clock, const std::vector<std::pair<std::int64_t, double>>& tempos)
{
    constexpr double kDefaultTempo = 120.0;
    double bpm = tempos.empty() ? kDefaultTempo : tempos.front().second;
    double seconds = 0.0;
    std::int64_t at = 0;
    // Each mark closes the span before it at the tempo that held there. With marks (0, 120) and
    // (960, 60), clock 1920 gives 960 * 0.0625 / 120 = 0.5 s plus 960 * 0.0625 / 60 = 1 s. No
    // tempo may be 0, which the caller's range check ensures.
    for (const auto& [markClock, markBpm] : tempos)
    {
        if (markClock >= clock)
            break;
        seconds += static_cast<double>(markClock - at) * kSecondsPerClockAtOneBpm / bpm;
        at = markClock;
        bpm = markBpm;
    }
    return seconds + static_cast<double>(clock - at) * kSecondsPerClockAtOneBpm / bpm;
}

// A run-length coded list: its length within `longest`, its runs' positions and repeats within it,
// its values finite.
bool listInRange(const juce::ValueTree& list, std::int64_t longest)
{
    static const juce::Identifier length{"Length"}, index{"Index"}, repeat{"Repeat"}, value{"Value"};
    if (!intIn(list, length, 0, longest))
        return false;
    // A missing length counts as 0. A run that states a repeat is then refused, since no number
    // lies between 1 and 0.
    const std::int64_t size = intOr(list, length, 0);
    for (const auto& data : list)
        if (!intIn(data, index, 0, std::max<std::int64_t>(size - 1, 0)) || !intIn(data, repeat, 1, size) ||
            !numberIn(data, value, -1.0e300, 1.0e300))
            return false;
    return true;
}

int countNotes(const juce::ValueTree& song)
{
    int notes = 0;
    for (const auto& event : song.getChildWithName(ids::Score))
        if (event.hasType(ids::Note))
            ++notes;
    return notes;
}

bool parametersInRange(const juce::ValueTree& parameters, int notes)
{
    static const juce::Identifier timing{"Timing"}, vocoderLogF0{"VocoderLogF0"};
    if (!numberIn(parameters, vocoderLogF0, -1.0e6, 1.0e6))
        return false;
    // Ten notes allow (10 + 16) * 64 * 5 = 8320 values; the 16 extra notes leave room even when
    // the song has none.
    const std::int64_t longestTiming = (notes + 16) * kPhonemesPerNote * kTimingValuesPerPhoneme;
    for (const auto& child : parameters)
    {
        // Stays 0 for a child of no listed type, which is then passed over unchecked.
        std::int64_t longest = 0;
        if (child.hasType(timing))
            longest = longestTiming;
        for (const auto& row : kFrameParameterTable)
        {
            if (child.hasType(juce::Identifier(row.tickTreeName)))
                longest = kLongestTickList;
            else if (child.hasType(juce::Identifier(row.frameTreeName)))
                longest = kLongestFrameList;
        }
        if (longest > 0 && !listInRange(child, longest))
            return false;
    }
    return true;
}

} // namespace

bool IsSongInRange(const juce::ValueTree& song)
{
    if (!song.hasType(ids::Song))
        return false;

    std::vector<std::pair<std::int64_t, double>> tempos;
    for (const auto& mark : song.getChildWithName(ids::Tempo))
    {
        if (!clockInRange(mark) || !numberIn(mark, ids::Tempo, kSlowestTempo, kFastestTempo))
            return false;
        if (mark.hasProperty(ids::Tempo))
            tempos.emplace_back(intOr(mark, ids::Clock, 0), static_cast<double>(mark[ids::Tempo]));
    }
    // secondsAt stops at the first mark past its clock, so it needs them in order. The stable sort
    // keeps marks at one clock in tree order, and the last of them sets the tempo from there on.
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::int64_t end = 0;
    // Below every accepted clock, so the first mark replaces the 4/4 default even at clock 0.
    std::int64_t lastMeasureAt = -1;
    std::int64_t lastMeasure = kWholeNoteClocks;
    for (const auto& mark : song.getChildWithName(ids::Beat))
    {
        if (!clockInRange(mark) || !intIn(mark, ids::Beats, 1, 99) || !intIn(mark, ids::BeatType, 1, 32) ||
            !isBeatType(intOr(mark, ids::BeatType, 4)))
            return false;
        const std::int64_t clock = intOr(mark, ids::Clock, 0);
        end = std::max(end, clock);
        // The latest mark decides, whatever the tree order; at equal clocks the later one in the
        // tree wins.
        if (clock >= lastMeasureAt)
        {
            lastMeasureAt = clock;
            // A 3/4 mark gives 3 * 3840 / 4 = 2880 clocks.
            lastMeasure = intOr(mark, ids::Beats, 4) * kWholeNoteClocks / intOr(mark, ids::BeatType, 4);
        }
    }

    for (const auto& event : song.getChildWithName(ids::Score))
    {
        if (!clockInRange(event))
            return false;
        std::int64_t eventEnd = intOr(event, ids::Clock, 0);
        if (event.hasType(ids::Key))
        {
            if (!intIn(event, ids::Fifths, -7, 7) || !intIn(event, ids::Mode, 0, 1))
                return false;
        }
        else if (event.hasType(ids::Dynamics))
        {
            if (!intIn(event, ids::Value, 0, 10))
                return false;
        }
        else if (event.hasType(ids::Note))
        {
            if (!intIn(event, ids::Duration, 0, kLongestSongClocks) || !intIn(event, ids::PitchStep, 0, 11) ||
                !intIn(event, ids::PitchOctave, -1, 10) || !intIn(event, ids::Syllabic, 0, 3))
                return false;
            // Both parts have passed a limit of 23,040,000 clocks, so this sum cannot overflow.
            eventEnd += intOr(event, ids::Duration, 0);
        }
        end = std::max(end, eventEnd);
    }

    // The engine sings on to the next measure and one measure more.
    end += 2 * lastMeasure;
    // Both limits are needed: 23,040,000 clocks last 3600 s at 400 beats per minute but 12,000 s
    // at 120, where the hour is already full at 6,912,000 clocks.
    return end <= kLongestSongClocks && secondsAt(end, tempos) <= kLongestSongSeconds;
}

bool IsTrackStateInRange(const juce::ValueTree& state)
{
    static const juce::Identifier globals{"GlobalParameters"}, parameter{"Parameter"};
    const juce::ValueTree song = state.getChildWithName(ids::Song);
    if (song.isValid() && !IsSongInRange(song))
        return false;
    const juce::ValueTree global = state.getChildWithName(globals);
    // Goes by position rather than by name, so a property with an unknown name must be a number in
    // range as well.
    for (int i = 0; i < global.getNumProperties(); ++i)
        if (!numberIn(global, global.getPropertyName(i), -1.0e12, 1.0e12))
            return false;
    const juce::ValueTree parameters = state.getChildWithName(parameter);
    // Without a song the note count is 0, and the timing list may still hold 16 * 64 * 5 = 5120
    // values.
    return !parameters.isValid() || parametersInRange(parameters, countNotes(song));
}

bool IsSolutionInRange(const juce::ValueTree& root)
{
    static const juce::Identifier playControl{"PlayControl"}, loopStart{"LoopStart"}, loopEnd{"LoopEnd"},
        playPosition{"PlayPosition"}, tracks{"Tracks"}, type{"Type"}, trackState{"State"}, volume{"Volume"}, pan{"Pan"},
        offset{"Offset"};
    // If this child is missing the tree is invalid and has no properties, so the three checks
    // below pass.
    const juce::ValueTree play = root.getChildWithName(playControl);
    for (const auto* name : {&loopStart, &loopEnd, &playPosition})
        if (!numberIn(play, *name, 0.0, kLongestSongSeconds))
            return false;
    for (const auto& track : root.getChildWithName(tracks))
    {
        if (!track.hasType("Track"))
            continue;
        // Type 1 lies inside the range but is refused separately, which leaves 0, 2 or a missing
        // type.
        if (!intIn(track, type, 0, 2) || intOr(track, type, 0) == 1 || !intIn(track, trackState, 0, 3) ||
            !numberIn(track, volume, -100.0, 10.0) || !numberIn(track, pan, -1.0, 1.0))
            return false;
        for (const auto& event : track)
            if (!numberIn(event, offset, -kLongestSongSeconds, kLongestSongSeconds))
                return false;
    }
    return true;
}

} // namespace StoredRanges
