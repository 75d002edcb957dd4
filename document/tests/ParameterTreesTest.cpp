/*
 * Checks how lists of edited parameter values are stored, repaired and converted. A list holds one
 * double per position, with a sentinel for positions nobody edited, and its tree form keeps runs
 * of equal edited values as children. The tests go from that tree form to timing lists stored as
 * differences from a reference, then to resampling and the conversion between ticks, which follow
 * the tempo, and frames of about 5 ms. The state tree test joins these parts: it writes lists in
 * both forms and reads them back through a TempoTrack. The last tests cover separate helpers for
 * tempo trees, versions, ranges, rounding and notes.
 */
#include "document/ParameterTrees.h"

#include "document/EventTrees.h"
#include "document/testing/TreeBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Lists that contain this value are compared with ==, so the tests rely on the sentinel being
// equal to itself, which a NaN would not be.
constexpr double u = kUneditedValue;

// One stored child in comparable form. A missing Index becomes -1 because 0 is a real position:
// the list {-0.5} stores Index 0, while a child that directly follows another stores none.
struct DataChild
{
    int index;  // -1: none
    int repeat; // 0: none
    double value;
};

std::vector<DataChild> Children(const juce::ValueTree& tree)
{
    std::vector<DataChild> children;
    for (const auto& child : tree)
    {
        EXPECT_EQ(child.getType().toString(), "Data");
        children.push_back({child.hasProperty("Index") ? static_cast<int>(child["Index"]) : -1,
                            child.hasProperty("Repeat") ? static_cast<int>(child["Repeat"]) : 0,
                            static_cast<double>(child["Value"])});
    }
    return children;
}

// Has to live in the namespace of DataChild: comparing two vectors looks this operator up through
// its argument type, not from the scope of the test.
bool operator==(const DataChild& a, const DataChild& b)
{
    return a.index == b.index && a.repeat == b.repeat && a.value == b.value;
}

// Each value keeps the type it is given, so a test can store the integer 5 as well as the double
// 5.0; the reader treats the two differently.
juce::ValueTree Data(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree data("Data");
    for (const auto& [name, value] : properties)
        data.setProperty(name, value, nullptr);
    return data;
}

// The length is a var, not an int, so that a test can also store a length of the wrong type.
juce::ValueTree Tree(juce::var length, std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree tree("C0");
    tree.setProperty("Length", length, nullptr);
    for (const auto& child : children)
        tree.appendChild(child, nullptr);
    return tree;
}
} // namespace

TEST(ParameterTree, WritesRunsAndReadsThemBack)
{
    // A child needs an Index only when it does not start where the previous one ended, and a
    // Repeat only for two or more equal values. In the first list the 3.0 run covers positions 2
    // to 4, 4.5 follows at 5 without an Index, and 2.0 at 7 needs one because 6 is unedited. A
    // list with nothing edited still gives a valid tree that holds just its Length.
    const struct
    {
        std::vector<double> list;
        std::vector<DataChild> children;
    } cases[] = {
        {{u, u, 3.0, 3.0, 3.0, 4.5, u, 2.0}, {{2, 3, 3.0}, {-1, 0, 4.5}, {7, 0, 2.0}}},
        {{u, 1, 1, u, u, 2, 2, 2, 3}, {{1, 2, 1.0}, {5, 3, 2.0}, {-1, 0, 3.0}}},
        {{u, u, u}, {}},
        {{-0.5}, {{0, 0, -0.5}}},
    };
    for (const auto& c : cases)
    {
        const juce::ValueTree tree = WriteParameterTree("C0", c.list);
        ASSERT_TRUE(tree.isValid());
        EXPECT_EQ(static_cast<int>(tree["Length"]), static_cast<int>(c.list.size()));
        EXPECT_EQ(Children(tree), c.children);
        std::vector<double> back;
        EXPECT_TRUE(ReadParameterTree(tree, back));
        EXPECT_EQ(back, c.list);
    }
    EXPECT_FALSE(WriteParameterTree("C0", {}).isValid());
    // Properties in the order Index, Repeat, Value.
    const juce::ValueTree first = WriteParameterTree("C0", {2.0, 2.0}).getChild(0);
    EXPECT_EQ(first.getPropertyName(0).toString(), "Index");
    EXPECT_EQ(first.getPropertyName(1).toString(), "Repeat");
    EXPECT_EQ(first.getPropertyName(2).toString(), "Value");
}

TEST(ParameterTree, LongListWithStretchesSinglesAndRunsRoundTripsExactly)
{
    std::vector<double> list(50000, u);
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Index 0 falls into this branch, so the division further down never meets a zero.
        if (i % 1000 < 300)
            list[i] = std::sin(static_cast<double>(i) * 0.01); // an edited stretch
        else if (i % 1000 < 400)
            list[i] = 0.25 * static_cast<double>(i / 1000); // a run of equal values
        else if (i % 97 == 0)
            list[i] = -1.0 / static_cast<double>(i); // single edited entries
    }
    // Starts with old contents to show that reading replaces the list instead of adding to it. The
    // comparison below has no tolerance, because the doubles must come back exactly.
    std::vector<double> back{1.0, 2.0};
    ASSERT_TRUE(ReadParameterTree(WriteParameterTree("LogF0CTick", list), back));
    EXPECT_EQ(back, list);
}

TEST(ParameterTree, RefusedLengthLeavesTheListAlone)
{
    // The length must be stored as a plain int, not negative and at most kMaxParameterLength. The
    // number 8 is refused here as a double, as an int64 and as a string, and the largest int is
    // refused before any memory is taken for it.
    const juce::var cases[] = {
        juce::var(2147483647),     juce::var(-5), juce::var(8.0), juce::var(kMaxParameterLength + 1),
        juce::var(juce::int64(8)), juce::var("8")};
    for (const auto& length : cases)
    {
        std::vector<double> list{1.0, 2.0, 3.0};
        // Brings the capacity down to the three entries where the library allows it, so that a
        // later allocation would show as a changed capacity.
        list.shrink_to_fit();
        const size_t capacity = list.capacity();
        EXPECT_FALSE(ReadParameterTree(Tree(length, {Data({{"Index", 0}, {"Value", 9.0}})}), list))
            << length.toString();
        EXPECT_EQ(list, (std::vector<double>{1.0, 2.0, 3.0}));
        EXPECT_EQ(list.capacity(), capacity); // nothing was allocated for the stored length
    }
    std::vector<double> list{1.0};
    juce::ValueTree noLength("C0");
    EXPECT_FALSE(ReadParameterTree(noLength, list));
    EXPECT_FALSE(ReadParameterTree(juce::ValueTree(), list));
    EXPECT_EQ(list, std::vector<double>{1.0});
    // The limit itself is still accepted, and a tree without children yields a list of the full
    // length.
    EXPECT_TRUE(ReadParameterTree(Tree(kMaxParameterLength, {}), list));
    EXPECT_EQ(list.size(), static_cast<size_t>(kMaxParameterLength));
}

TEST(ParameterTree, ReadsOddChildren)
{
    // Reading keeps a current position: an Index moves it, and a child moves it on by its Repeat,
    // or by 1 without one. Index -2 with Repeat 3 covers -2, -1 and 0, so just entry 0 is written
    // and the next child lands on 1. In the case with the largest ints, index plus repeat exceeds
    // 32 bits; a wrapped sum could bring the position back into the list, where 3.0 or 4.0 would
    // show up instead of {2.0, 2.0}.
    const struct
    {
        const char* what;
        juce::ValueTree tree;
        std::vector<double> list;
    } cases[] = {
        {"integer value skipped, its index unread, position advances",
         Tree(4, {Data({{"Index", 2}, {"Value", 5}}), Data({{"Value", 2.0}})}),
         {u, 2.0, u, u}},
        {"repeat stops at the end", Tree(3, {Data({{"Index", 1}, {"Repeat", 10}, {"Value", 1.0}})}), {u, 1.0, 1.0}},
        {"repeat 0 writes nothing, does not advance",
         Tree(3, {Data({{"Index", 1}, {"Repeat", 0}, {"Value", 1.0}}), Data({{"Value", 2.0}})}),
         {u, 2.0, u}},
        {"negative index passes positions below 0",
         Tree(3, {Data({{"Index", -2}, {"Repeat", 3}, {"Value", 1.0}}), Data({{"Value", 2.0}})}),
         {1.0, 2.0, u}},
        {"index past the end", Tree(2, {Data({{"Index", 5}, {"Value", 1.0}})}), {u, u}},
        {"index and repeat near the clock range",
         Tree(2, {Data({{"Index", 2147483647}, {"Repeat", 2147483647}, {"Value", 1.0}}), Data({{"Value", 3.0}}),
                  Data({{"Index", -2147483647 - 1}, {"Repeat", 2147483647}, {"Value", 5.0}}),
                  Data({{"Index", -1}, {"Repeat", 2147483647}, {"Value", 2.0}}), Data({{"Value", 4.0}})}),
         {2.0, 2.0}},
        {"other node types count", Tree(2, {juce::ValueTree("X").setProperty("Value", 7.0, nullptr)}), {7.0, u}},
    };
    for (const auto& c : cases)
    {
        std::vector<double> list;
        EXPECT_TRUE(ReadParameterTree(c.tree, list)) << c.what;
        EXPECT_EQ(list, c.list) << c.what;
    }
}

TEST(TimingTree, KeepsTheDifferencesFromTheReference)
{
    const std::vector<double> reference{0.1, 0.2, 0.3, 0.4, 0.5};
    const std::vector<double> edited{0.1, 0.25, 0.35, 0.4, 0.45};
    const juce::ValueTree tree = WriteTimingTree(reference, edited);
    ASSERT_TRUE(tree.hasType("Timing"));
    // Positions 1, 2 and 4 differ from the reference. Position 2 directly follows 1 and has no
    // Index, while 4 needs one because 3 is unchanged.
    EXPECT_EQ(Children(tree), (std::vector<DataChild>{{1, 0, 0.25}, {-1, 0, 0.35}, {4, 0, 0.45}}));
    std::vector<double> back;
    ReadTimingTree(tree, reference, back);
    EXPECT_EQ(back, edited);

    // Lists of different sizes and empty lists give an invalid tree; equal lists give no children.
    EXPECT_FALSE(WriteTimingTree(reference, {0.1}).isValid());
    EXPECT_FALSE(WriteTimingTree({}, {}).isValid());
    EXPECT_EQ(WriteTimingTree(reference, reference).getNumChildren(), 0);

    std::vector<double> shorter{1.0, 2.0};
    OverlayTimingTree(tree, shorter); // sizes disagree: nothing happens
    EXPECT_EQ(shorter, (std::vector<double>{1.0, 2.0}));
    // The tree was written for five entries and this reference has two, so the output keeps its
    // old contents and is not even cleared.
    std::vector<double> untouched{9.0};
    ReadTimingTree(tree, {1.0, 2.0}, untouched);
    EXPECT_EQ(untouched, std::vector<double>{9.0});
}

// The function trims in place and returns how many entries went. A list with nothing edited is
// emptied but reports 0, so the count alone does not tell whether the list changed.
TEST(ParameterList, TrimLeadingUnedited)
{
    const struct
    {
        std::vector<double> list;
        int removed;
        std::vector<double> rest;
    } cases[] = {
        {{u, u, 1.0, u, 2.0}, 2, {1.0, u, 2.0}},
        {{1.0, u}, 0, {1.0, u}},
        {{u, u}, 0, {}},
        {{}, 0, {}},
    };
    // Taken by value, because the function changes the list and the table is const.
    for (auto c : cases)
    {
        EXPECT_EQ(TrimLeadingUnedited(c.list), c.removed);
        EXPECT_EQ(c.list, c.rest);
    }
}

TEST(TimingSpacing, RepairsEntriesCloserThanFiveMilliseconds)
{
    const std::vector<double> reference{0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07};
    // Three entries closer than 5 ms and a first one before 5 ms.
    std::vector<double> edited{0.002, 0.030, 0.031, 0.032, 0.0321, 0.06, 0.07};
    ASSERT_TRUE(EnforceTimingSpacing(reference, edited));
    // The first entry needs a distance of 5 ms from time 0, as if an entry stood there. The small
    // tolerance absorbs floating-point error from the added gaps.
    EXPECT_GE(edited[0], 0.005 - 1e-10);
    for (size_t i = 1; i < edited.size(); ++i)
        EXPECT_GE(edited[i], edited[i - 1] + 0.005 - 1e-10) << i;

    // Within one frame of the reference an entry snaps to it.
    std::vector<double> near{0.012, 0.02};
    ASSERT_TRUE(EnforceTimingSpacing({0.01, 0.02}, near));
    EXPECT_EQ(near, (std::vector<double>{0.01, 0.02}));

    // An entry pushed later than its reference moves the previous one back instead.
    std::vector<double> late{0.05, 0.1, 0.101};
    ASSERT_TRUE(EnforceTimingSpacing({0.05, 0.06, 0.07}, late));
    EXPECT_DOUBLE_EQ(late[1], 0.096);

    // A reference that itself breaks the spacing where a repair is needed.
    std::vector<double> broken{0.1, 0.1};
    EXPECT_FALSE(EnforceTimingSpacing({0.1, 0.102}, broken));
    // An edited list longer than its reference cannot be repaired past the reference's end.
    std::vector<double> longer{0.01, 0.02, 0.021};
    EXPECT_FALSE(EnforceTimingSpacing({0.01, 0.02}, longer));
    // A first reference entry before 5 ms breaks the spacing as well.
    std::vector<double> first{0.001};
    EXPECT_FALSE(EnforceTimingSpacing({0.0}, first));
}

TEST(Resample, ByPosition)
{
    const std::vector<std::int32_t> positions{0, 10, 20, 30};
    const std::vector<double> values{1.0, 3.0, u, 5.0};
    // Values between two edited sources are interpolated, as 5 gives (1.0 + 3.0) / 2. The unedited
    // sentinel must never enter that sum, or it would turn into a false edited value, so next to
    // an unedited source the edited one is used alone. Outside the sources the nearest end value
    // holds.
    const struct
    {
        std::int32_t target;
        double value;
    } cases[] = {
        {-5, 1.0},            // before the first source
        {0, 1.0},             // exactly on a source
        {5, 2.0},             // between two edited sources
        {10, 3.0}, {15, 3.0}, // edited then unedited: the edited value
        {20, u},   {25, 5.0}, // unedited then edited
        {40, 5.0},            // after the last
    };
    std::vector<std::int32_t> targets;
    for (const auto& c : cases)
        targets.push_back(c.target);
    std::vector<double> out;
    ASSERT_EQ(ResampleByPosition(positions, values, targets, out), targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(out[i], cases[i].value) << cases[i].target;

    // Two sources at one position average.
    ResampleByPosition({0, 10, 10, 20}, {0.0, 1.0, 3.0, 0.0}, {10, 12}, out);
    // Target 10 gives 3.0, the second of the two values stored there. Target 12 goes on from it
    // towards 0.0 at 20: 3.0 * 0.8 = 2.4.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 3.0);
    EXPECT_DOUBLE_EQ(out[1], 2.4);
    // No sources: every target is unedited.
    EXPECT_EQ(ResampleByPosition({}, {}, {0, 10, 20}, out), 3u);
    EXPECT_EQ(out, (std::vector<double>{u, u, u}));

    // A missing side, marked by either the unedited value or kNoValue, leaves the other side's
    // value unchanged. Two points at the same position give their mean, as there is no distance to
    // divide by.
    EXPECT_EQ(InterpolateBetween(0, u, 10, 4.0, 2), 4.0);
    EXPECT_EQ(InterpolateBetween(0, 4.0, 10, kNoValue, 2), 4.0);
    EXPECT_EQ(InterpolateBetween(5, 1.0, 5, 3.0, 5), 2.0);
    EXPECT_DOUBLE_EQ(InterpolateBetween(0, 0.0, 10, 10.0, 2.5), 2.5);
}

TEST(TimeUnits, FramesTicksAndSpans)
{
    // kFrameSeconds is the float nearest to 0.005 widened to a double, so 200 frames fall just
    // short of one second. The comparisons are exact: computing with a double 0.005 would fail
    // here.
    EXPECT_EQ(FrameToSeconds(200), 0.9999999776482582);
    EXPECT_EQ(FrameToSeconds(-3), 0.0);
    EXPECT_EQ(SecondsToFrame(0.145), 29);
    EXPECT_EQ(SecondsToFrame(-1.0), 0);
    EXPECT_EQ(SecondsToFrame(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(kFrameSeconds, 0.004999999888241291);
    // A tick is 10 clocks, and the division truncates towards zero: -15 gives -1, where rounding
    // down would give -2.
    EXPECT_EQ(ClockToTick(-15), -1);
    EXPECT_EQ(ClockToTick(19), 1);
    EXPECT_EQ(TickToClock(7), 70);
    EXPECT_EQ(ClockSpanToSeconds(960, 120), 0.5);
    // Tempo 0 gives a span of 0 seconds instead of a division by zero.
    EXPECT_EQ(ClockSpanToSeconds(960, 0), 0.0);
    EXPECT_EQ(SecondsToClockSpan(0.5, 120), 960.0);
}

namespace
{
// Every edited stretch of `before` ([first, last] ticks with their values) must come back within one
// tick, with values taken from the stretch only.
void ExpectStretchesKept(const std::vector<double>& before, const std::vector<double>& after, int firstTick)
{
    // Reads the converted list by absolute tick, as it may start at another tick than the
    // original; positions outside it count as unedited.
    const auto at = [&](int tick)
    {
        return tick - firstTick >= 0 && tick - firstTick < static_cast<int>(after.size())
                   ? after[static_cast<size_t>(tick - firstTick)]
                   : u;
    };
    int tick = 0;
    const int n = static_cast<int>(before.size());
    while (tick < n)
    {
        if (IsUnedited(before[static_cast<size_t>(tick)]))
        {
            // Away from any stretch (more than one tick) nothing is edited.
            const bool nearStretch = (tick > 0 && !IsUnedited(before[static_cast<size_t>(tick - 1)])) ||
                                     (tick + 1 < n && !IsUnedited(before[static_cast<size_t>(tick + 1)]));
            if (!nearStretch)
            {
                EXPECT_TRUE(IsUnedited(at(tick))) << "tick " << tick;
            }
            ++tick;
            continue;
        }
        const int start = tick;
        double low = before[static_cast<size_t>(tick)];
        double high = low;
        while (tick < n && !IsUnedited(before[static_cast<size_t>(tick)]))
        {
            low = std::min(low, before[static_cast<size_t>(tick)]);
            high = std::max(high, before[static_cast<size_t>(tick)]);
            ++tick;
        }
        const int end = tick - 1;
        // The two end ticks of a stretch may get lost and the ticks right beside it may become
        // edited, but the inside has to survive. For a stretch from 100 to 199, ticks 101 to 198
        // must be edited, and whatever is edited from 99 to 200 must lie between the lowest and
        // highest original value.
        for (int t = start - 1; t <= end + 1; ++t)
        {
            const double value = at(t);
            if (t > start && t < end)
            {
                EXPECT_FALSE(IsUnedited(value)) << "tick " << t;
            }
            if (!IsUnedited(value))
            {
                EXPECT_GE(value, low - 1e-12) << "tick " << t;
                EXPECT_LE(value, high + 1e-12) << "tick " << t;
            }
        }
    }
}

std::vector<double> TickListWithStretches()
{
    std::vector<double> ticks(1000, u);
    for (int t = 100; t < 200; ++t)
        ticks[static_cast<size_t>(t)] = 1.5;
    for (int t = 300; t < 480; ++t)
        ticks[static_cast<size_t>(t)] = 0.01 * t; // a ramp
    // The gap is ticks 480 to 482. Tick 481 has no edited neighbour and must stay unedited, and a
    // blend of the ramp's end, 4.79, with -2.0 would fall outside the range of either stretch.
    for (int t = 483; t < 520; ++t)
        ticks[static_cast<size_t>(t)] = -2.0; // three ticks after another stretch
    for (int t = 700; t < 999; ++t)
        ticks[static_cast<size_t>(t)] = std::cos(t * 0.05);
    return ticks;
}
} // namespace

TEST(TickFrameConversion, RoundTripKeepsEditedStretches)
{
    // A tick lasts 0.625 / bpm seconds: about 4.2 ms at 150, 6.9 ms at 90 and 3.5 ms at 180.
    // Frames of 5 ms are thus coarser than the ticks in some parts and finer in others, so an
    // exact round trip cannot be expected. The change at clock 5000 falls inside the -2.0 stretch.
    const std::vector<std::vector<std::pair<int, double>>> tempos{
        {{0, 150.0}}, {{0, 90.0}, {5000, 180.0}}, // tick 500 is the middle of the list
    };
    for (const auto& marks : tempos)
    {
        TempoTrack tempo;
        for (const auto& [clock, bpm] : marks)
            ASSERT_TRUE(tempo.AddEvent(CreateTempoTree(clock, bpm), nullptr));
        const std::vector<double> ticks = TickListWithStretches();
        std::vector<double> frames;
        // Starts at -1, a value no correct result has, to show that the conversion sets the first
        // position itself.
        std::int64_t firstFrame = -1;
        TicksToFrames(tempo, ticks, 0, frames, firstFrame);
        EXPECT_EQ(firstFrame, 0);
        ASSERT_FALSE(frames.empty());
        std::vector<double> back;
        int firstTick = -1;
        FramesToTicks(tempo, frames, firstFrame, back, firstTick);
        EXPECT_EQ(firstTick, 0);
        SCOPED_TRACE(marks.size());
        ExpectStretchesKept(ticks, back, firstTick);
    }
}

TEST(TickFrameConversion, StartsAtTheFirstTickOrFrame)
{
    TempoTrack tempo; // 120: a tick is 1/192 s
    std::vector<double> frames;
    std::int64_t firstFrame = 0;
    TicksToFrames(tempo, {}, 960, frames, firstFrame);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(firstFrame, 1000); // clock 9600 is 5 s
    TicksToFrames(tempo, {1.0, 1.0, 1.0}, 960, frames, firstFrame);
    EXPECT_EQ(firstFrame, 1000);
    EXPECT_EQ(frames, (std::vector<double>{1.0, 1.0, 1.0})); // frames at clocks 9600, 9610 and 9619
    std::vector<double> ticks;
    int firstTick = 0;
    // Frame 1000 starts a hair before 5 s because a frame is slightly shorter than 5 ms, yet the
    // first tick must be 960 and not 959.
    FramesToTicks(tempo, {2.0, 2.0}, 1000, ticks, firstTick);
    EXPECT_EQ(firstTick, 960);
    EXPECT_EQ(ticks, (std::vector<double>{2.0, 2.0}));
}

TEST(ParameterStateTree, AssembledAndReadPreferringTicks)
{
    TempoTrack tempo;
    EditedParameters edited;
    edited.vocoderLogF0 = 0.25;
    edited.timing = WriteTimingTree({0.1, 0.2}, {0.1, 0.3});
    edited.ticks[1] = std::vector<double>(400, u);
    for (size_t t = 100; t < 300; ++t)
        edited.ticks[1][t] = 0.5;         // pitch
    edited.ticks[5] = {u, u, 0.75, 0.75}; // huskiness
    edited.ticks[2] = {u, u};             // nothing edited: left out

    const juce::ValueTree tree = CreateParameterStateTree(tempo, edited);
    ASSERT_TRUE(tree.hasType("Parameter"));
    EXPECT_EQ(static_cast<double>(tree["VocoderLogF0"]), 0.25);
    std::vector<std::string> order;
    for (const auto& child : tree)
        order.push_back(child.getType().toString().toStdString());
    // An edited list is written twice, the frame form before the tick form, and Timing comes ahead
    // of them. List 2 holds entries but no edited one, so neither of its trees appears.
    EXPECT_EQ(order, (std::vector<std::string>{"Timing", "LogF0", "LogF0CTick", "Husky", "HuskyCTick"}));

    EditedParameters read;
    ASSERT_TRUE(ReadParameterStateTree(tree, tempo, read));
    EXPECT_EQ(read.vocoderLogF0, 0.25);
    EXPECT_EQ(TreeBytes(read.timing), TreeBytes(edited.timing));
    EXPECT_EQ(read.ticks[1], edited.ticks[1]);
    EXPECT_EQ(read.ticks[5], edited.ticks[5]);
    EXPECT_TRUE(read.ticks[0].empty());
    EXPECT_TRUE(read.ticks[2].empty());

    // The tick tree wins over the frame tree; without it the frame tree is converted.
    juce::ValueTree changed = tree.createCopy();
    // The two 0.75 entries form one run, so this single child changes both. The frame tree still
    // holds 0.75, which makes it visible which of the two was read.
    changed.getChildWithName("HuskyCTick").getChild(0).setProperty("Value", 0.5, nullptr);
    changed.removeChild(changed.getChildWithName("LogF0CTick"), nullptr);
    ASSERT_TRUE(ReadParameterStateTree(changed, tempo, read));
    EXPECT_EQ(read.ticks[5], (std::vector<double>{u, u, 0.5, 0.5}));
    ASSERT_GE(read.ticks[1].size(), 299u);
    // The first and last tick of the stretch are left out, since a conversion from frames can lose
    // them.
    for (size_t t = 101; t < 299; ++t)
        EXPECT_DOUBLE_EQ(read.ticks[1][t], 0.5) << t;
    EXPECT_TRUE(IsUnedited(read.ticks[1][50]));

    // A refused stored list is reported and left empty.
    changed.getChildWithName("HuskyCTick").setProperty("Length", 2147483647, nullptr);
    // The Husky frame tree is still present, but a refused tick tree does not fall back on it: the
    // list stays empty and the call returns false.
    EXPECT_FALSE(ReadParameterStateTree(changed, tempo, read));
    EXPECT_TRUE(read.ticks[5].empty());
    EXPECT_FALSE(ReadParameterStateTree(juce::ValueTree("Song"), tempo, read));
}

TEST(TempoTreeWalk, ClocksAndSeconds)
{
    juce::ValueTree tempo("Tempo");
    tempo.appendChild(CreateTempoTree(0, 120.0), nullptr);
    tempo.appendChild(CreateTempoTree(3840, 60.0), nullptr);
    EXPECT_DOUBLE_EQ(ClockToSecondsInTempoTree(4800, tempo), 3.0);
    EXPECT_DOUBLE_EQ(ClockToSecondsInTempoTree(1920, tempo), 1.0);
    EXPECT_EQ(ClockToSecondsInTempoTree(0, tempo), 0.0);
    EXPECT_EQ(SecondsToClockInTempoTree(3.0, tempo), 4800);
    EXPECT_EQ(SecondsToClockInTempoTree(1.0, tempo), 1920);
    EXPECT_EQ(SecondsToClockInTempoTree(-1.0, tempo), 0);

    // With two marks at the same clock both directions give 0. A tree without marks gives 0 as
    // well, unlike an empty TempoTrack, which counts at 120.
    juce::ValueTree unordered("Tempo");
    unordered.appendChild(CreateTempoTree(960, 120.0), nullptr);
    unordered.appendChild(CreateTempoTree(960, 60.0), nullptr);
    EXPECT_EQ(ClockToSecondsInTempoTree(4800, unordered), 0.0);
    EXPECT_EQ(SecondsToClockInTempoTree(3.0, unordered), 0);
    EXPECT_EQ(ClockToSecondsInTempoTree(100, juce::ValueTree("Tempo")), 0.0);
}

TEST(SharedFunctions, VersionsExtensionsRangesRounding)
{
    // Parts compare as numbers, so 1.10 is above 1.9, and a third part that one side lacks does
    // not count. An empty first string gives 1 whatever follows here, and an empty second one
    // gives -1. Blanks before a number and letters after it are ignored: " 2x.0" reads as 2.0.
    const struct
    {
        const char* a;
        const char* b;
        int result;
    } versions[] = {
        {"", "", 1},
        {"1", "", -1},
        {"1.10", "1.9", 1},
        {"1.2", "1.2.1", 0},
        {"1.2", "1.3", -1},
        {" 2x.0", "2.5", -1},
        {"-1", "0", -1},
        {"123456789012345678901234567890", "2147483647", 0}, // saturates instead of overflowing
        {"1.123456789012345678901234567890", "1.5", 1},
        {"-99999999999999999999999999999", "-2147483648", 0},
    };
    for (const auto& v : versions)
        EXPECT_EQ(CompareVersionStrings(v.a, v.b), v.result) << v.a << " / " << v.b;

    EXPECT_EQ(RemoveFileExtension("a.b.c"), "a.b");
    EXPECT_EQ(RemoveFileExtension(".x"), "");
    EXPECT_EQ(RemoveFileExtension("abc"), "abc");

    std::vector<std::pair<std::int32_t, std::int32_t>> ranges{{5, 9}, {1, 3}, {3, 4}};
    MergeRanges(ranges);
    // The list is sorted in place, and ranges that share an end are joined: {1, 3} and {3, 4}
    // become {1, 4}. {5, 9} stays apart, as 4 and 5 do not touch.
    EXPECT_EQ(ranges, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 4}, {5, 9}}));
    // {2, 3} lies inside {0, 10} and must not pull its end back to 3; otherwise {10, 12} would no
    // longer join.
    ranges = {{0, 10}, {2, 3}, {10, 12}, {20, 21}};
    MergeRanges(ranges);
    EXPECT_EQ(ranges, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 12}, {20, 21}}));

    // The value is divided by the step, rounded with halves away from zero, and multiplied back:
    // -60 / 40 = -1.5 becomes -2 and gives -80. Step 0 acts like 1. A result outside the int range
    // saturates, even if that limit is no multiple of the step.
    const struct
    {
        double value;
        int step;
        int result;
    } roundings[] = {
        {61.0, 40, 80},
        {59.0, 40, 40},
        {-60.0, 40, -80},
        {2.5, 0, 3},
        {1e300, 40, 2147483647},
        {-1e300, 1, -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 10, 0},
    };
    for (const auto& r : roundings)
        EXPECT_EQ(RoundToMultiple(r.value, r.step), r.result) << r.value;

    juce::ValueTree note("Note");
    note.setProperty("PitchStep", 9, nullptr);
    note.setProperty("PitchOctave", 4, nullptr);
    // The number is octave * 12 + step, here 4 * 12 + 9 = 57; missing properties count as 0.
    EXPECT_EQ(GetNoteNumber(note), 57);
    EXPECT_EQ(GetNoteNumber(juce::ValueTree("Note")), 0);
    juce::ValueTree a("Note");
    a.setProperty("Clock", 2147483647, nullptr);
    juce::ValueTree b("Note");
    b.setProperty("Clock", -5, nullptr);
    // The result is the difference of the clocks, and 2147483647 + 5 would overflow an int, so it
    // saturates. A note without a Clock counts as clock 0.
    EXPECT_EQ(CompareEventsByClock(a, b), 2147483647);
    EXPECT_EQ(CompareEventsByClock(b, note), -5);
}
