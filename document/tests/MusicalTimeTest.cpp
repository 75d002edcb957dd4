/*
 * Checks the conversions between clocks, measures and seconds; a quarter note is 960 clocks, so
 * one clock lasts 0.0625 / bpm seconds. The first tests run tables of cases that fill a track
 * through AddEvent and compare both directions of a conversion with fixed numbers. TempoTrack
 * answers from a TempoMap that an edit empties and the next conversion builds again, and one test
 * follows that cycle through edits, undo and direct tree writes. The heavier tests compare the map
 * with a plain walk over a thousand marks, and convert on a second thread while the first one
 * edits.
 */
#include "document/EventTrees.h"
#include "document/Score.h"
#include "document/SongTreeIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
namespace ids = SongTreeIds;
constexpr int kMaxClock = std::numeric_limits<int>::max();

TEST(TimeSignatureTrack, MeasuresAndClocks)
{
    // The two directions are listed apart because they are not mirror images: clock -960 is
    // measure -0.25, while measure -2 is held at clock 0.
    struct Case
    {
        const char* name;
        std::vector<std::array<int, 3>> signatures;
        std::vector<std::pair<int, double>> clockToMeasure;
        std::vector<std::pair<int, int>> measureToClock;
        std::vector<std::pair<int, int>> measureLength;
    };
    // A measure is beats * 3840 / beatType clocks, so 5/16 gives 1200. A signature rules from its
    // own clock on: with 3/4 from 7680, clock 9120 is 2 + 1440 / 2880 = 2.5, and the length at
    // 7679 is still 3840. With 999/1, 559 measures still fit in an int and 560 do not, so measure
    // 600 saturates at kMaxClock.
    const std::vector<Case> cases{
        {"4/4 only",
         {{0, 4, 4}},
         {{1920, 0.5}, {3840, 1.0}, {-960, -0.25}},
         {{3, 11520}, {0, 0}, {-2, 0}},
         {{0, 3840}}},
        {"4/4 then 3/4 at measure 2",
         {{0, 4, 4}, {7680, 3, 4}},
         {{7680, 2.0}, {9120, 2.5}},
         {{2, 7680}, {4, 13440}},
         {{7679, 3840}, {7680, 2880}}},
        {"3/4 then 6/8 at measure 2",
         {{0, 3, 4}, {5760, 6, 8}},
         {{8640, 3.0}, {5760, 2.0}},
         {{5, 14400}, {2, 5760}, {1, 2880}},
         {{6000, 2880}, {0, 2880}}},
        {"5/16", {{0, 5, 16}}, {{600, 0.5}}, {{2, 2400}}, {{100, 1200}}},
        {"none", {}, {{5000, 0.0}}, {{3, 0}}, {{0, 3840}}},
        {"a measure number far past the clock range",
         {{0, 999, 1}},
         {{kMaxClock, kMaxClock / 3836160.0}},
         {{kMaxClock, kMaxClock}, {600, kMaxClock}, {559, 559 * 3836160}},
         {{kMaxClock, 3836160}}},
    };
    for (const Case& c : cases)
    {
        TimeSignatureTrack track;
        // Empties the track first, so that the case without signatures tests an empty one: it
        // expects measure 0 and clock 0, yet a measure length of 3840.
        track.RemoveEvent(0, nullptr);
        for (const auto& [clock, beats, beatType] : c.signatures)
            ASSERT_TRUE(track.AddEvent(CreateTimeSignatureTree(clock, beats, beatType), nullptr)) << c.name;
        for (const auto& [clock, measure] : c.clockToMeasure)
            EXPECT_DOUBLE_EQ(track.ClockToMeasure(Clock{clock}).value, measure) << c.name << " " << clock;
        for (const auto& [measure, clock] : c.measureToClock)
            EXPECT_EQ(track.MeasureToClock(MeasureNumber{measure}).value, clock) << c.name << " " << measure;
        for (const auto& [clock, length] : c.measureLength)
            EXPECT_EQ(track.GetMeasureLength(clock), length) << c.name << " " << clock;
    }
}

TEST(TempoTrack, ConvertsClocksAndSeconds)
{
    struct Case
    {
        const char* name;
        bool withoutDefault; // the default 120 at 0 removed first
        std::vector<std::pair<int, double>> marks;
        std::vector<std::pair<int, double>> clockToSeconds;
        std::vector<std::pair<double, int>> secondsToClock;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // At 120 a second holds 1920 clocks, and results round to the nearest clock: 0.00026 s is
    // 0.4992 clocks and gives 0, 0.00027 s is 0.5184 and gives 1. Across a tempo change the parts
    // add up: 4800 is 3840 clocks at 120 (2 s) plus 960 at 60 (1 s). Negative times and NaN give
    // 0, and times too long for an int give kMaxClock.
    const std::vector<Case> cases{
        {"120 only",
         false,
         {},
         {{960, 0.5}, {1920, 1.0}, {0, 0.0}, {-960, 0.0}},
         {{0.5, 960}, {1.0, 1920}, {0.0, 0}, {-1.0, 0}, {0.0001, 0}, {0.00026, 0}, {0.00027, 1}}},
        {"120, then 60 at 3840", false, {{3840, 60.0}}, {{4800, 3.0}, {3840, 2.0}}, {{3.0, 4800}, {2.0, 3840}}},
        {"the first mark late: 120 before it",
         true,
         {{3840, 60.0}},
         {{1920, 1.0}, {4800, 3.0}},
         {{1.0, 1920}, {3.0, 4800}}},
        {"out of the clock range",
         false,
         {},
         {{kMaxClock, kMaxClock * 0.0625 / 120.0}},
         {{1e12, kMaxClock}, {inf, kMaxClock}, {-inf, 0}, {std::nan(""), 0}}},
    };
    for (const Case& c : cases)
    {
        TempoTrack track;
        if (c.withoutDefault)
            track.RemoveEvent(0, nullptr);
        for (const auto& [clock, bpm] : c.marks)
            ASSERT_TRUE(track.AddEvent(CreateTempoTree(clock, bpm), nullptr)) << c.name;
        for (const auto& [clock, seconds] : c.clockToSeconds)
            EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{clock}).value, seconds) << c.name << " " << clock;
        for (const auto& [seconds, clock] : c.secondsToClock)
            EXPECT_EQ(track.SecondsToClock(Seconds{seconds}).value, clock) << c.name << " " << seconds;
    }

    // GetTempo returns its result through the reference. A mark takes effect exactly at its own
    // clock, so 3839 still reads 120.
    double tempo = 0;
    TempoTrack two;
    two.AddEvent(CreateTempoTree(3840, 60.0), nullptr);
    two.GetTempo(3839, tempo);
    EXPECT_EQ(tempo, 120.0);
    two.GetTempo(3840, tempo);
    EXPECT_EQ(tempo, 60.0);

    TempoTrack none;
    none.RemoveEvent(0, nullptr);
    none.GetTempo(0, tempo);
    EXPECT_EQ(tempo, 120.0);
    EXPECT_DOUBLE_EQ(none.ClockToSeconds(Clock{960}).value, 0.5);
    EXPECT_EQ(none.SecondsToClock(Seconds{0.5}).value, 960);
}

TEST(TempoMap, ReadsTreesAsTheyAreAndNeverDividesByZero)
{
    TempoMap map;
    // An empty map answers with defaults, and an index that has no entry, such as 3 or -1, is
    // answered the same way.
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetTempo(0), 120.0);
    EXPECT_EQ(map.GetClock(3).value, 0);
    EXPECT_EQ(map.GetSeconds(-1).value, 0.0);

    // A tree changed behind its track's back may hold any tempo: the map stays defined.
    juce::ValueTree tempo(ids::Tempo);
    tempo.appendChild(CreateTempoTree(960, 0.0), nullptr);
    tempo.appendChild(CreateTempoTree(1920, 60.0), nullptr);
    tempo.appendChild(juce::ValueTree(ids::Sound), nullptr); // missing properties read as 0
    map.Rebuild(tempo);
    // The Sound child counts as an entry too, with clock 0 and tempo 0, which leaves the entries
    // out of order. Time before the first mark runs at 120, so entry 0 stands at 0.5 s.
    ASSERT_EQ(map.GetNumEntries(), 3);
    EXPECT_EQ(map.GetSeconds(0).value, 960 * 0.0625 / 120.0);
    EXPECT_EQ(map.GetSeconds(1).value, map.GetSeconds(0).value); // tempo 0 stands still
    EXPECT_EQ(map.GetClock(2).value, 0);
    EXPECT_EQ(map.GetTempo(7), 0.0);
    EXPECT_EQ(map.ClockToSeconds(Clock{1500}).value, map.GetSeconds(0).value);
    // The last entry has tempo 0, and infinity times 0 is NaN in floating point; the expected
    // answer is a plain 0.
    EXPECT_EQ(map.SecondsToClock(Seconds{std::numeric_limits<double>::infinity()}).value, 0);
    map.Clear();
    EXPECT_TRUE(map.IsEmpty());
}

// The conversion written out: walk the tempo marks from the first (read from the tree once).
double WalkClockToSeconds(const std::vector<std::pair<int, double>>& marks, int clock)
{
    if (clock <= 0)
        return 0.0;
    // Needs at least one mark. The lead-in adds nothing in the test below, whose first mark is at
    // clock 0.
    double seconds = marks[0].first * 0.0625 / 120.0;
    // The loop needs no end condition because the last mark returns. With marks (0, 120) and
    // (3840, 60), clock 4800 adds 2.0 for the first span, then returns 2.0 + 960 * 0.0625 / 60 =
    // 3.0.
    for (size_t i = 0;; ++i)
    {
        const auto [start, bpm] = marks[i];
        if (i + 1 == marks.size() || clock < marks[i + 1].first)
            return seconds + (clock - start) * 0.0625 / bpm;
        seconds += (marks[i + 1].first - start) * 0.0625 / bpm;
    }
}

TEST(TempoTrack, ThousandMarksAgreeWithAWalkOfTheTree)
{
    std::mt19937 random(1000);
    juce::ValueTree tempo(ids::Tempo);
    int clock = 0;
    for (int i = 0; i < 1000; ++i)
    {
        tempo.appendChild(CreateTempoTree(clock, std::uniform_real_distribution<double>(20.0, 400.0)(random)), nullptr);
        clock += std::uniform_int_distribution<int>(1, 4000)(random);
    }
    juce::ValueTree song(ids::Song);
    song.appendChild(tempo, nullptr);
    Score score;
    score.SetSongTree(song, nullptr, false, true);
    const TempoTrack& track = score.GetTempoTrack();
    ASSERT_EQ(track.GetNumEvents(), 1000);
    // Read back from the track's own tree, so that the walk uses the values the track holds rather
    // than those drawn above.
    std::vector<std::pair<int, double>> stored;
    for (const auto& mark : track.GetTree())
        stored.emplace_back(mark.getProperty(ids::Clock), mark.getProperty(ids::Tempo));

    // The range starts below 0, where both conversions must give 0, and runs past the last mark,
    // where the last tempo goes on.
    std::uniform_int_distribution<int> clocks(-100, clock + 10000);
    for (int i = 0; i < 10000; ++i)
    {
        const int c = clocks(random);
        const double walked = WalkClockToSeconds(stored, c);
        const Seconds seconds = track.ClockToSeconds(Clock{c});
        ASSERT_NEAR(seconds.value, walked, 1e-9 * std::max(1.0, walked)) << c;
        ASSERT_LE(std::abs(track.SecondsToClock(seconds).value - std::max(c, 0)), 1) << c;
        // And from seconds: the clock found lies within one clock of the time asked for.
        const Clock back = track.SecondsToClock(Seconds{walked});
        ASSERT_LE(std::abs(back.value - std::max(c, 0)), 1) << c;
    }
}

TEST(TempoTrack, MapFollowsEveryChangeOfTheTree)
{
    TempoTrack track;
    juce::UndoManager undo;
    // The map is built on demand: this read fills it, so IsEmpty being true right after an edit
    // shows that the old map was dropped before the next read.
    EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{1920}).value, 1.0);
    EXPECT_FALSE(track.GetTempoMap().IsEmpty());
    // A read leaves the map built.
    track.GetEvent(0);
    EXPECT_FALSE(track.GetTempoMap().IsEmpty());

    undo.beginNewTransaction();
    ASSERT_TRUE(track.ChangeEvent(0, CreateTempoTree(0, 60.0), &undo));
    EXPECT_TRUE(track.GetTempoMap().IsEmpty());
    EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{1920}).value, 2.0);
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(track.GetTempoMap().IsEmpty());
    EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{1920}).value, 1.0);
    ASSERT_TRUE(undo.redo());
    EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{1920}).value, 2.0);
    EXPECT_EQ(track.SecondsToClock(Seconds{2.0}).value, 1920);

    // These edits bypass the track's methods and must still reach the map. At 240 the 1920 clocks
    // take 0.5 s; with 120 from clock 960 on they take 0.25 + 0.5.
    track.GetTree().getChild(0).setProperty(ids::Tempo, 240.0, nullptr);
    EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{1920}).value, 0.5);
    track.GetTree().appendChild(CreateTempoTree(960, 120.0), nullptr);
    EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{1920}).value, 0.25 + 0.5);
    track.Clear(nullptr);
    EXPECT_DOUBLE_EQ(track.ClockToSeconds(Clock{1920}).value, 1.0);
}

TEST(TempoTrack, ConversionsOnAnotherThreadWhileEditing)
{
    // 50 marks, one a measure, every tempo from 60 to 240 at any moment: clock c lies between
    // c / 16 / 240 and c / 16 / 60 seconds whatever the edits have done so far.
    TempoTrack track;
    for (int i = 1; i < 50; ++i)
        ASSERT_TRUE(track.AddEvent(CreateTempoTree(3840 * i, 60.0 + 3 * i), nullptr));
    const int endClock = 3840 * 50;
    std::atomic<int> outside{0};
    std::thread converter(
        [&]
        {
            std::mt19937 random(7);
            std::uniform_int_distribution<int> clocks(0, endClock);
            for (int i = 0; i < 100000; ++i)
            {
                const int c = clocks(random);
                const double seconds = track.ClockToSeconds(Clock{c}).value;
                if (seconds < c * 0.0625 / 240.0 - 1e-9 || seconds > c * 0.0625 / 60.0 + 1e-9)
                    ++outside;
                // The reverse check: a second holds 16 * bpm clocks, so the result lies between s
                // * 960 and s * 3840, give or take one clock for rounding.
                const double s = c * 0.0625 / 120.0;
                const int back = track.SecondsToClock(Seconds{s}).value;
                if (back < s * 16.0 * 60.0 - 1 || back > s * 16.0 * 240.0 + 1)
                    ++outside;
            }
        });

    juce::UndoManager undo(std::numeric_limits<int>::max(), 2000);
    std::mt19937 random(8);
    std::uniform_int_distribution<int> marks(0, 49);
    std::uniform_real_distribution<double> tempos(60.0, 240.0);
    // A failed edit ends the loop through this flag and not through ASSERT, which would leave the
    // test at once: destroying a thread that is still joinable calls std::terminate.
    bool edited = true;
    for (int i = 0; i < 1000 && edited; ++i)
    {
        undo.beginNewTransaction();
        const int mark = marks(random);
        // Wraps from mark 49 to 0, so ChangeEvents also meets indices in falling order.
        const int next = (mark + 1) % 50;
        switch (i % 4)
        {
        case 0:
            edited = track.ChangeEvent(mark, CreateTempoTree(3840 * mark, tempos(random)), &undo);
            break;
        case 1:
            // A mark already sits at this clock, so the add has to replace it; the count check
            // below fails if it becomes a 51st.
            edited = track.AddEvent(CreateTempoTree(3840 * mark, tempos(random)), &undo);
            break;
        case 2:
            edited = track.ChangeEvents(
                {mark, next},
                {CreateTempoTree(3840 * mark, tempos(random)), CreateTempoTree(3840 * next, tempos(random))}, &undo);
            break;
        default:
            edited = undo.undo() && undo.redo();
            break;
        }
        edited = edited && track.GetNumEvents() == 50;
    }
    converter.join();
    EXPECT_TRUE(edited);
    EXPECT_EQ(outside.load(), 0);
}

} // namespace
