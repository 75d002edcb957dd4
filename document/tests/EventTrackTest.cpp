/*
 * Pins down the rules that the event tracks share and those of each kind of track. Every event
 * passes a strict check of node type, property types and ranges before it enters a track.
 * One-per-clock tracks then replace an event at the same clock, the time signature track moves
 * signatures to measure starts, and the note track cuts or removes notes that overlap. Most edits
 * run without an undo manager and are judged by the clocks and values left in the tree. Byte
 * comparisons are used where property order matters too.
 */
#include "document/DynamicsTrack.h"
#include "document/EventTrees.h"
#include "document/KeyTrack.h"
#include "document/NoteTrack.h"
#include "document/SongTreeIds.h"
#include "document/TempoTrack.h"
#include "document/TimeSignatureTrack.h"
#include "document/testing/TreeBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
namespace ids = SongTreeIds;
using Span = std::pair<int, int>; // Clock, Duration (or Clock, Beats for time signatures)

// Builds a note that is valid unless the clock or duration given makes it invalid, so a case
// differs from a good note only in what it names.
juce::ValueTree Note(int clock, int duration)
{
    return CreateNoteTree(clock, duration, "la", 60, 0, 0, false, false, false, false);
}

// A ValueTree is a handle to a shared node, so this writes into the caller's event as well. That
// is harmless for a tree made in the call itself; a tree that is used again must be passed as a
// copy.
juce::ValueTree With(juce::ValueTree event, const juce::Identifier& name, const juce::var& value)
{
    event.setProperty(name, value, nullptr);
    return event;
}

juce::ValueTree Without(juce::ValueTree event, const juce::Identifier& name)
{
    event.removeProperty(name, nullptr);
    return event;
}

// The type of a ValueTree is fixed when it is made, so a new node takes over the properties. Only
// the type then differs from an event that would be accepted.
juce::ValueTree Retyped(const juce::ValueTree& event, const juce::Identifier& type)
{
    juce::ValueTree retyped(type);
    retyped.copyPropertiesFrom(event, nullptr);
    return retyped;
}

// Reduces each event to two ints in tree order, so an expected track can be written as a short
// list. A tempo of 90.0 reads as 90 here; the cast would hide a fraction.
std::vector<Span> Spans(const EventTrack& track, const juce::Identifier& second)
{
    std::vector<Span> spans;
    for (const auto& event : track.GetTree())
        spans.emplace_back(static_cast<int>(event.getProperty(ids::Clock)),
                           static_cast<int>(event.getProperty(second)));
    return spans;
}

std::vector<Span> Notes(const NoteTrack& track)
{
    return Spans(track, ids::Duration);
}

// Each refused case departs from a valid event in one respect where possible, so a failure points
// to the rule that was lost. The type in which a value is stored counts as much as the value: 120
// as an int is no tempo, and 5.0 is no dynamics value.
TEST(EventTrack, AcceptsExactlyTheTabledTypes)
{
    const TempoTrack tempo;
    const TimeSignatureTrack timeSignature;
    const KeyTrack key;
    const DynamicsTrack dynamics;
    const NoteTrack notes;
    // A note's end, clock plus duration, must still fit an int. From kMax - 100, a duration of 100
    // ends exactly at kMax and is accepted, while 101 would overflow.
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case
    {
        const char* name;
        // A reference, so the tracks above must outlive the table.
        const EventTrack& track;
        juce::ValueTree event;
        bool accepted;
    };
    // The time signature limits follow from a whole note of 3840 clocks and a measure of beats *
    // 3840 / beat type. 1/3840 gives one clock and passes, while 1/3841 gives less than one and is
    // refused. Beats run from 1 to 999, and the beat type need not be a power of two.
    const std::vector<Case> cases{
        {"tempo", tempo, CreateTempoTree(0, 120.0), true},
        {"tempo at a negative clock", tempo, With(CreateTempoTree(0, 120.0), ids::Clock, -5), true},
        {"tempo stored as an int", tempo, With(CreateTempoTree(0, 0), ids::Tempo, 120), false},
        {"tempo stored as a 64-bit int", tempo, With(CreateTempoTree(0, 0), ids::Tempo, juce::int64{120}), false},
        {"tempo NaN", tempo, CreateTempoTree(0, std::nan("")), false},
        {"tempo infinite", tempo, CreateTempoTree(0, std::numeric_limits<double>::infinity()), false},
        {"tempo 0", tempo, CreateTempoTree(0, 0.0), false},
        {"tempo negative", tempo, CreateTempoTree(0, -60.0), false},
        {"clock stored as text", tempo, With(CreateTempoTree(0, 120.0), ids::Clock, "0"), false},
        {"clock stored as a 64-bit int", tempo, With(CreateTempoTree(0, 120.0), ids::Clock, juce::int64{0}), false},
        {"clock stored as a bool", tempo, With(CreateTempoTree(0, 120.0), ids::Clock, false), false},
        {"tempo with a further property", tempo, With(CreateTempoTree(0, 120.0), "Extra", 1), false},
        {"tempo of another node type", tempo, Retyped(CreateTempoTree(0, 120.0), ids::Time), false},
        {"time signature", timeSignature, CreateTimeSignatureTree(0, 3, 4), true},
        {"beat type 3", timeSignature, CreateTimeSignatureTree(0, 3, 3), true},
        {"999/1", timeSignature, CreateTimeSignatureTree(0, 999, 1), true},
        {"1/3840, one clock a measure", timeSignature, CreateTimeSignatureTree(0, 1, 3840), true},
        {"beat type 0", timeSignature, CreateTimeSignatureTree(0, 4, 0), false},
        {"beats 0", timeSignature, CreateTimeSignatureTree(0, 0, 4), false},
        {"beats negative", timeSignature, CreateTimeSignatureTree(0, -3, 4), false},
        {"beats 1000", timeSignature, CreateTimeSignatureTree(0, 1000, 4), false},
        {"beats in the millions", timeSignature, CreateTimeSignatureTree(0, 4000000, 4), false},
        {"measure below one clock", timeSignature, CreateTimeSignatureTree(0, 1, 3841), false},
        {"beat type negative", timeSignature, CreateTimeSignatureTree(0, 4, -4), false},
        {"key", key, CreateKeyTree(0, 1, 99), true},
        {"key mode as text", key, With(CreateKeyTree(0, 0, 0), ids::Mode, "0"), false},
        {"key without mode", key, Without(CreateKeyTree(0, 0, 0), ids::Mode), false},
        {"dynamics", dynamics, CreateDynamicsTree(0, 99), true},
        {"dynamics value as a double", dynamics, With(CreateDynamicsTree(0, 5), ids::Value, 5.0), false},
        {"note", notes, Note(0, 240), true},
        {"note duration 0", notes, Note(0, 0), false},
        {"note duration negative", notes, With(Note(0, 240), ids::Duration, -240), false},
        {"note lyric as an int", notes, With(Note(0, 240), ids::Lyric, 1), false},
        {"note syllabic missing", notes, Without(Note(0, 240), ids::Syllabic), false},
        {"note pitch as a 64-bit int", notes, With(Note(0, 240), ids::PitchStep, juce::int64{0}), false},
        {"note ending at the last clock", notes, Note(kMax - 100, 100), true},
        {"note ending past the last clock", notes, Note(kMax - 100, 101), false},
        {"note of maximal clock and duration", notes, Note(kMax, kMax), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track.IsValidEvent(c.event), c.accepted) << c.name;
}

// An edit marks the track as modified even when it is refused or has nothing to do, and Clear
// leaves it unmodified. A note track differs in one point: changing index 0 while it holds no
// notes leaves the flag alone, though a refused add sets it.
TEST(EventTrack, ModifiedFlagIsSetByEveryEditButClear)
{
    struct Case
    {
        const char* name;
        // A factory rather than a track, so each case starts from a new one and no flag carries
        // over.
        std::function<std::unique_ptr<EventTrack>()> make;
        std::function<void(EventTrack&)> edit;
        bool modified;
    };
    const auto tempo = [] { return std::make_unique<TempoTrack>(); };
    const auto notes = [] { return std::make_unique<NoteTrack>(); };
    const std::vector<Case> cases{
        {"clear", tempo, [](EventTrack& t) { t.Clear(nullptr); }, false},
        {"refused add", tempo, [](EventTrack& t) { t.AddEvent(CreateTempoTree(0, -1.0), nullptr); }, true},
        {"remove past the end", tempo, [](EventTrack& t) { t.RemoveEvent(5, nullptr); }, true},
        {"refused change", tempo, [](EventTrack& t) { t.ChangeEvent(3, CreateTempoTree(0, 90.0), nullptr); }, true},
        {"empty change-several", tempo, [](EventTrack& t) { t.ChangeEvents({}, {}, nullptr); }, true},
        {"clear notes", notes, [](EventTrack& t) { t.Clear(nullptr); }, false},
        {"note change", notes, [](EventTrack& t) { t.ChangeEvent(0, Note(0, 240), nullptr); }, false},
        {"refused note add", notes, [](EventTrack& t) { t.AddEvent(Note(0, 0), nullptr); }, true},
    };
    for (const Case& c : cases)
    {
        auto track = c.make();
        c.edit(*track);
        EXPECT_EQ(track->IsModified(), c.modified) << c.name;
    }

    // Clear puts the flag in a known state first, so the check below sees only the effect of
    // SetPhoneme.
    NoteTrack phonemes;
    phonemes.Clear(nullptr);
    phonemes.SetPhoneme(0, "a"); // outside the track: nothing
    EXPECT_FALSE(phonemes.IsModified());
}

// A ValueTree returned by a look-up could be a handle to the track's own node, and writing to it
// would then bypass validation and undo. Each way of getting an event is therefore written to, and
// the stored value must remain 3.
TEST(EventTrack, LookUpsHandOutCopies)
{
    DynamicsTrack dynamics;
    ASSERT_TRUE(dynamics.AddEvent(CreateDynamicsTree(960, 3), nullptr));
    juce::ValueTree copy = dynamics.GetEvent(1);
    copy.setProperty(ids::Value, 10, nullptr);
    int index = 0;
    dynamics.GetEventAt(1000, index).setProperty(ids::Value, 10, nullptr);
    dynamics.FindEventAtClock(960).setProperty(ids::Value, 10, nullptr);
    dynamics.GetLastEvent().setProperty(ids::Value, 10, nullptr);
    EXPECT_EQ(dynamics.GetTree().getChild(1).getProperty(ids::Value), juce::var(3));
    // The new event has index 1 because the track starts with a default event at clock 0. Clock
    // 1000 falls after 960, so the look-up gives the last event at or before it.
    EXPECT_EQ(index, 1);

    struct Case
    {
        int clock;
        int index;
    };
    // Before the first event the index is -1 and the tree is invalid. 959 still belongs to the
    // event at 0, and 960 is the first clock of the next one.
    for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{959, 0}, Case{960, 1}, Case{100000, 1}})
    {
        int found = 99;
        const juce::ValueTree event = dynamics.GetEventAt(c.clock, found);
        EXPECT_EQ(found, c.index) << c.clock;
        EXPECT_EQ(event.isValid(), c.index >= 0) << c.clock;
    }
    // FindEventAtClock wants an exact clock, whereas GetEventAt accepts 959 and gives the event
    // before it.
    EXPECT_FALSE(dynamics.FindEventAtClock(959).isValid());
    EXPECT_FALSE(dynamics.GetEvent(2).isValid());
    EXPECT_FALSE(dynamics.GetEvent(-1).isValid());
}

// The tempo part follows one track through replace, move, refusal and reset. The key part covers
// what GetKey writes to its outputs when the index has no event.
TEST(OnePerClockTrack, AddReplacesChangeMovesAndClearRestoresTheDefault)
{
    TempoTrack tempo;
    ASSERT_TRUE(tempo.AddEvent(CreateTempoTree(0, 90.0), nullptr));
    // Adding at clock 0 takes the place of the default tempo, so one event remains rather than
    // two.
    EXPECT_EQ(Spans(tempo, ids::Tempo), (std::vector<Span>{{0, 90}}));
    ASSERT_TRUE(tempo.AddEvent(CreateTempoTree(1920, 60.0), nullptr));
    ASSERT_TRUE(tempo.ChangeEvent(0, CreateTempoTree(3840, 150.0), nullptr));
    // The event at index 0 moved from clock 0 to 3840 and now sorts behind the one at 1920.
    // Nothing puts a default back at clock 0, so a track may begin later.
    EXPECT_EQ(Spans(tempo, ids::Tempo), (std::vector<Span>{{1920, 60}, {3840, 150}}));
    // A refused change must not remove the old event first, so the count stays at 2.
    EXPECT_FALSE(tempo.ChangeEvent(0, With(CreateTempoTree(0, 0), ids::Tempo, 120), nullptr));
    EXPECT_EQ(tempo.GetNumEvents(), 2);
    tempo.Clear(nullptr);
    EXPECT_EQ(TreeBytes(tempo.GetTree()), TreeBytes(TempoTrack().GetTree()));

    int clock = -1, mode = -1, fifths = -1;
    KeyTrack key;
    EXPECT_TRUE(key.GetKey(0, clock, mode, fifths));
    EXPECT_FALSE(key.GetKey(1, clock, mode, fifths));
    EXPECT_EQ(clock, 0);
    ASSERT_TRUE(key.AddEvent(CreateKeyTree(960, 1, -4), nullptr));
    // A false result still fills the outputs. An index past the end gives the last key, here 960
    // with -4, and a negative one gives clock 0, where the first key sits.
    EXPECT_FALSE(key.GetKey(5, clock, mode, fifths));
    EXPECT_EQ(std::make_pair(clock, fifths), std::make_pair(960, -4));
    EXPECT_FALSE(key.GetKey(-1, clock, mode, fifths));
    EXPECT_EQ(clock, 0);
    // Index 1 goes first, because removing index 0 would move the other key down to 0 and leave
    // nothing at 1.
    key.RemoveEvent(1, nullptr);
    key.RemoveEvent(0, nullptr);
    // Starting from 7 shows that an empty track writes zeros rather than leaving the outputs
    // untouched.
    clock = mode = fifths = 7;
    EXPECT_FALSE(key.GetKey(0, clock, mode, fifths));
    EXPECT_EQ(clock + mode + fifths, 0);
}

// Indices refer to the track as it stands before the call. Removing index 1 first would shift the
// rest down, and index 3 would then hit the mark at 3840 instead of the one at 2880.
TEST(OnePerClockTrack, ChangeSeveralRemovesHighestIndexFirst)
{
    // Gives marks at 0, 960, 1920, 2880 and 3840 with values 5, 1, 2, 3 and 4. The first is the
    // track's default, so the index of each added mark equals its value.
    const auto fiveMarks = []
    {
        auto track = std::make_unique<DynamicsTrack>();
        for (int clock : {960, 1920, 2880, 3840})
            track->AddEvent(CreateDynamicsTree(clock, clock / 960), nullptr);
        return track;
    };
    auto dynamics = fiveMarks();
    ASSERT_TRUE(dynamics->ChangeEvents({1, 3}, {CreateDynamicsTree(100, 8), CreateDynamicsTree(200, 9)}, nullptr));
    // The marks at 960 and 2880 are gone and the new ones sort in by clock, not at the indices
    // they replace.
    EXPECT_EQ(Spans(*dynamics, ids::Value), (std::vector<Span>{{0, 5}, {100, 8}, {200, 9}, {1920, 2}, {3840, 4}}));

    // The new event for index 1 is refused after index 3 was removed: that removal stays for the
    // caller's transaction to roll back.
    dynamics = fiveMarks();
    EXPECT_FALSE(dynamics->ChangeEvents(
        {1, 3}, {With(CreateDynamicsTree(100, 5), ids::Value, 5.5), CreateDynamicsTree(200, 9)}, nullptr));
    // Only 2880 is missing: the mark at 960 was not removed, and the valid new mark at 200 is not
    // in the track either.
    EXPECT_EQ(Spans(*dynamics, ids::Value), (std::vector<Span>{{0, 5}, {960, 1}, {1920, 2}, {3840, 4}}));

    // No indices, more events than indices, an index given twice and an index past the end are all
    // refused before anything is removed, so all five marks remain.
    for (const auto& [indices, count] :
         std::vector<std::pair<std::vector<int>, size_t>>{{{}, 0}, {{1}, 2}, {{2, 2}, 2}, {{9}, 1}})
    {
        dynamics = fiveMarks();
        const std::vector<juce::ValueTree> events(count, CreateDynamicsTree(100, 1));
        EXPECT_FALSE(dynamics->ChangeEvents(indices, events, nullptr)) << indices.size() << " " << count;
        EXPECT_EQ(dynamics->GetNumEvents(), 5);
    }
}

// A signature keeps its measure number, not its clock, when one before it changes. Its clock is
// worked out again from the measure lengths before it: 3840 clocks for 4/4, 2880 for 3/4 and 6/8,
// 4800 for 5/4.
TEST(TimeSignatureTrack, EditsKeepSignaturesOnMeasureStarts)
{
    struct Case
    {
        const char* name;
        std::vector<juce::ValueTree> initial; // added one by one to the default 4/4 at 0
        std::function<bool(TimeSignatureTrack&)> edit;
        std::vector<Span> expected; // Clock, Beats
    };
    // In the first case clock 4000 lies in measure 1, so the 6/8 goes to 3840. Measure 2 then
    // starts at 3840 + 2880 = 6720, and the 3/4 moves there from 7680. In the fifth case two
    // measures of 3/4 put the later signature at 5760. In the sixth, clock 3000 lies in measure 0,
    // so the 5/4 replaces the 4/4 and measure 1 starts at 4800.
    const std::vector<Case> cases{
        {"adding 6/8 inside measure 1 keeps the 3/4 at measure 2",
         {CreateTimeSignatureTree(7680, 3, 4)},
         [](TimeSignatureTrack& t) { return t.AddEvent(CreateTimeSignatureTree(4000, 6, 8), nullptr); },
         {{0, 4}, {3840, 6}, {6720, 3}}},
        {"removing the 6/8 again",
         {CreateTimeSignatureTree(7680, 3, 4), CreateTimeSignatureTree(4000, 6, 8)},
         [](TimeSignatureTrack& t) { return t.RemoveEvent(1, nullptr); },
         {{0, 4}, {7680, 3}}},
        {"a signature inside measure 0 joins the first",
         {},
         [](TimeSignatureTrack& t) { return t.AddEvent(CreateTimeSignatureTree(100, 3, 4), nullptr); },
         {{0, 4}, {0, 3}}},
        {"a signature at an existing clock replaces it",
         {CreateTimeSignatureTree(3840, 3, 4)},
         [](TimeSignatureTrack& t) { return t.AddEvent(CreateTimeSignatureTree(3840, 5, 4), nullptr); },
         {{0, 4}, {3840, 5}}},
        {"changing the first moves the later ones",
         {CreateTimeSignatureTree(7680, 3, 4)},
         [](TimeSignatureTrack& t) { return t.ChangeEvent(0, CreateTimeSignatureTree(0, 3, 4), nullptr); },
         {{0, 3}, {5760, 3}}},
        {"change-several keeps the later of one measure",
         {CreateTimeSignatureTree(3840, 3, 4), CreateTimeSignatureTree(6720, 2, 4)},
         [](TimeSignatureTrack& t) { return t.ChangeEvents({2}, {CreateTimeSignatureTree(3000, 5, 4)}, nullptr); },
         {{0, 5}, {4800, 3}}},
        {"a refused signature changes nothing",
         {CreateTimeSignatureTree(3840, 3, 4)},
         [](TimeSignatureTrack& t) { return !t.AddEvent(CreateTimeSignatureTree(0, 3, 0), nullptr); },
         {{0, 4}, {3840, 3}}},
    };
    for (const Case& c : cases)
    {
        TimeSignatureTrack track;
        for (const auto& event : c.initial)
            ASSERT_TRUE(track.AddEvent(event, nullptr)) << c.name;
        EXPECT_TRUE(c.edit(track)) << c.name;
        EXPECT_EQ(Spans(track, ids::Beats), c.expected) << c.name;
    }

    // An added signature that snaps to clock 0 leaves both events in the tree, and the later one
    // decides what is in force there.
    TimeSignatureTrack joined;
    joined.AddEvent(CreateTimeSignatureTree(100, 3, 4), nullptr);
    int beats = 0, beatType = 0;
    joined.GetTimeSignature(0, beats, beatType);
    EXPECT_EQ(std::make_pair(beats, beatType), std::make_pair(3, 4));
}

// The placed note keeps its clock and duration, and the others give way. A note that began earlier
// is cut at the new start, a note that begins under it starts at its end and keeps its own end,
// and a note wholly covered is removed.
TEST(NoteTrack, PlacingANoteResolvesOverlaps)
{
    struct Case
    {
        const char* name;
        std::vector<Span> initial;
        Span added;
        std::vector<Span> expected;
    };
    // In the first case the new note covers 480 to 1440. The note from 0 is cut to 480 clocks, and
    // the one from 960 to 1920 becomes 1440 with a duration of 480. Notes that only touch stay
    // whole. A longer note around the new one keeps just its front part: 0 to 3840 becomes 0 to
    // 960, and nothing is put back after 1920.
    const std::vector<Case> cases{
        {"between two notes", {{0, 960}, {960, 960}}, {480, 960}, {{0, 480}, {480, 960}, {1440, 480}}},
        {"over four quarters", {{0, 960}, {960, 960}, {1920, 960}, {2880, 960}}, {0, 3840}, {{0, 3840}}},
        {"at the end of the last", {{0, 960}}, {960, 240}, {{0, 960}, {960, 240}}},
        {"into a gap it fills", {{0, 960}, {1920, 960}}, {960, 960}, {{0, 960}, {960, 960}, {1920, 960}}},
        {"inside a longer note", {{0, 3840}}, {960, 960}, {{0, 960}, {960, 960}}},
        {"before the first", {{960, 960}}, {0, 480}, {{0, 480}, {960, 960}}},
        {"over the start of the next", {{0, 480}, {960, 960}}, {720, 480}, {{0, 480}, {720, 480}, {1200, 720}}},
        {"at a note's clock", {{0, 480}, {480, 480}}, {480, 240}, {{0, 480}, {480, 240}, {720, 240}}},
    };
    for (const Case& c : cases)
    {
        NoteTrack track;
        for (const auto& [clock, duration] : c.initial)
            ASSERT_TRUE(track.AddEvent(Note(clock, duration), nullptr)) << c.name;
        EXPECT_TRUE(track.AddEvent(Note(c.added.first, c.added.second), nullptr)) << c.name;
        EXPECT_EQ(Notes(track), c.expected) << c.name;
    }
}

// The replaced notes do not count as obstacles at their old places, but the remaining notes are
// cut as when a note is added. Moving the first note to 720 shortens its neighbour at 480 to 240
// clocks and leaves a gap at 0.
TEST(NoteTrack, ChangeSeveralReplacesNotesInPlace)
{
    struct Case
    {
        const char* name;
        std::vector<int> indices;
        std::vector<Span> changed;
        std::vector<Span> expected;
    };
    const std::vector<Span> initial{{0, 480}, {480, 480}, {960, 240}};
    const std::vector<Case> cases{
        {"moved later, cutting a neighbour", {0}, {{720, 240}}, {{480, 240}, {720, 240}, {960, 240}}},
        {"one longer, the next shorter", {0, 1}, {{0, 720}, {720, 240}}, {{0, 720}, {720, 240}, {960, 240}}},
        {"moved over a neighbour", {2}, {{240, 120}}, {{0, 240}, {240, 120}, {480, 480}}},
        {"moved to the end", {0}, {{2000, 100}}, {{480, 480}, {960, 240}, {2000, 100}}},
    };
    for (const Case& c : cases)
    {
        NoteTrack track;
        for (const auto& [clock, duration] : initial)
            track.AddEvent(Note(clock, duration), nullptr);
        std::vector<juce::ValueTree> notes;
        for (const auto& [clock, duration] : c.changed)
            notes.push_back(Note(clock, duration));
        EXPECT_TRUE(track.ChangeEvents(c.indices, notes, nullptr)) << c.name;
        EXPECT_EQ(Notes(track), c.expected) << c.name;
    }

    // Here the second entry is bad, by duration 0 and then by index 3 of three notes. The good
    // first entry must not be applied either, so unlike the dynamics track above, a refused call
    // leaves every byte as it was.
    NoteTrack track;
    for (const auto& [clock, duration] : initial)
        track.AddEvent(Note(clock, duration), nullptr);
    const std::string before = TreeBytes(track.GetTree());
    EXPECT_FALSE(track.ChangeEvents({0, 2}, {Note(0, 100), Note(960, 0)}, nullptr));
    EXPECT_FALSE(track.ChangeEvents({0, 3}, {Note(0, 100), Note(960, 100)}, nullptr));
    EXPECT_EQ(TreeBytes(track.GetTree()), before);
}

TEST(NoteTrack, ReplacedPropertiesComeBackInTheirOrderOnUndo)
{
    // Undo puts a removed property back at the end of the list; a replacement that drops one must
    // still give back the written property order.
    NoteTrack track;
    // Carries properties that a plain note may lack, so replacing it has to remove some and not
    // just overwrite values.
    juce::ValueTree accented = CreateNoteTree(0, 480, "la", 60, kSlurStart, 0, true, false, false, false);
    accented.setProperty(ids::Phoneme, "l,a", nullptr);
    track.AddEvent(accented, nullptr);
    const std::string before = TreeBytes(track.GetTree());
    // The third replacement adds a property and drops none. It starts from createCopy because With
    // would otherwise write Extra into accented itself.
    for (const juce::ValueTree& replacement :
         {Note(0, 480), CreateNoteTree(0, 480, "la", 60, 0, 0, false, true, false, false),
          With(accented.createCopy(), "Extra", 1)})
    {
        // A new manager for each replacement, so one undo takes back just this change.
        juce::UndoManager undo;
        undo.beginNewTransaction();
        ASSERT_TRUE(track.ChangeEvents({0}, {replacement}, &undo));
        // Comparing bytes also checks the order of the properties, which comparing them by name
        // would miss.
        EXPECT_EQ(TreeBytes(track.GetTree().getChild(0)), TreeBytes(replacement));
        undo.undo();
        EXPECT_EQ(TreeBytes(track.GetTree()), before);
    }
}

// The phoneme setters take no undo manager, so a transaction that is open meanwhile stays empty.
// The set phoneme and the default one are separate properties and do not overwrite each other, and
// index 1 is past the end and adds no note.
TEST(NoteTrack, PhonemesAreSetWithoutUndo)
{
    NoteTrack track;
    track.AddEvent(Note(0, 240), nullptr);
    juce::UndoManager undo;
    undo.beginNewTransaction();
    track.SetPhoneme(0, "l,a");
    track.SetDefaultPhoneme(0, "r,a");
    track.SetDefaultPhoneme(1, "x");
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(track.GetEvent(0).getProperty(ids::Phoneme), juce::var("l,a"));
    EXPECT_EQ(track.GetEvent(0).getProperty(ids::DefaultPhoneme), juce::var("r,a"));
    EXPECT_EQ(track.GetNumEvents(), 1);
}

} // namespace
