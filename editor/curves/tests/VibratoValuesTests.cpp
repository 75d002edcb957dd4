// The value rules of the vibrato views, on plain vectors: the partner curve of a detailed stroke, the
// read-out texts, the Lagrange resampling and what a block's time stretch writes near the song's ends.
#include "editor/curves/VibratoValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace VibratoValues;
using Values = std::vector<double>;

// Shorthand for the two marker values, so that the tables below read as rows of cells: U is a cell
// without an edit, O a cell that is switched off.
constexpr double U = kUnedited;
constexpr double O = kOff;

// A failed size check leaves only this helper, before the loop could index past the shorter
// vector; the calling test goes on with its next check.
void expectValues(const Values& actual, const Values& expected, double tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "cell " << i;
}

// Each case passes 6.0 as the fallback, which shows in the result only when neither the edits nor
// the engine give a value to fill from.
TEST(VibratoValues, PartnerTakesEditsThenEngineThenFillsGaps)
{
    struct Case
    {
        const char* name;
        Values stroke, edited, engine, partner;
        // The length the stroke has after the call, since fillPartner may shorten the stroke it is
        // given so that stroke and partner end together.
        size_t written;
    };
    // In the interpolated case the gap lies between 4 and 7, three steps apart, so it rises by 1
    // per cell to 5 and 6. In the case before a marker the engine's 9 sits under the stroke's
    // marker and must not count as a neighbour: cell 1 takes 2, not the midpoint 5.5.
    const Case cases[] = {
        {"edit over engine", {100, 100, 100}, {7, U, U}, {5, 5, 5}, {7, 5, 5}, 3},
        {"gap between values is interpolated", {100, 100, 100, 100}, {U, U, U, U}, {4, O, O, 7}, {4, 5, 6, 7}, 4},
        {"gap at the first cell takes the value after it", {1, 1, 1}, {U, U, U}, {O, O, 8}, {8, 8, 8}, 3},
        {"gap to the end takes the value before it", {1, 1, 1}, {U, U, U}, {3, O, O}, {3, 3, 3}, 3},
        {"no value at all takes the fallback", {1, 1}, {U, U}, {O, O}, {6, 6}, 2},
        {"gap before a marker takes the value before it", {1, 1, U}, {U, U, U}, {2, O, 9}, {2, 2, U}, 3},
        {"gap after a marker takes the value after it", {O, 1, 1}, {U, U, U}, {9, O, 4}, {O, 4, 4}, 3},
        {"markers of the stroke are copied", {U, O}, {5, 5}, {5, 5}, {U, O}, 2},
        {"cut to the shorter partner", {1, 1, 1}, {U, U}, {5, 5, 5}, {5, 5}, 2},
        {"engine gives nothing", {1, 1, 1}, {U, U, U}, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy, because fillPartner changes its first argument and the table is const.
        Values stroke = c.stroke;
        const Values partner = fillPartner(stroke, c.edited, c.engine, 6.0);
        expectValues(partner, c.partner);
        EXPECT_EQ(stroke.size(), c.written);
    }
}

TEST(VibratoValues, AStraightStrokeIsCutToTheSongAlongItsLine)
{
    struct Case
    {
        const char* name;
        int a;
        double va;
        int b;
        double vb;
        // Exclusive: with an end of 10 the last cell that may be written is 9.
        int end;
        bool drawn;
        int first;
        Values values;
    };
    // Cutting must not change the slope. From cell -2 at 0 to cell 2 at 4 the line rises 1 per
    // cell, so cell 0 starts at 2 instead of 0. A line of which one cell or none lies inside the
    // song gives no result, as with -5 to 0, where just cell 0 is left.
    const Case cases[] = {
        {"inside", 2, 1.0, 4, 3.0, 10, true, 2, {1, 2, 3}},
        {"drawn right to left", 4, 3.0, 2, 1.0, 10, true, 2, {1, 2, 3}},
        {"cut at the first cell", -2, 0.0, 2, 4.0, 10, true, 0, {2, 3, 4}},
        {"cut at the last cell", 7, 7.0, 12, 12.0, 10, true, 7, {7, 8, 9}},
        {"one cell is no line", 3, 1.0, 3, 2.0, 10, false, 0, {}},
        {"ends at cell 0", -5, 1.0, 0, 2.0, 10, false, 0, {}},
        {"starts at the end", 10, 1.0, 14, 2.0, 10, false, 0, {}},
        {"a song of one cell", 0, 1.0, 5, 2.0, 1, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto line = lineCells(c.a, c.va, c.b, c.vb, c.end);
        ASSERT_EQ(line.has_value(), c.drawn);
        if (!line)
            continue;
        EXPECT_EQ(line->first, c.first);
        expectValues(line->values, c.values);
    }
}

TEST(VibratoValues, ReadOutTexts)
{
    struct Case
    {
        double current, next;
        int mode;
        const char* text;
    };
    // Mode 2 shows the difference in brackets and then the new value, mode 1 the value alone, mode
    // 3 the difference alone and mode 0 nothing. Without an edit the next value counts as equal to
    // the current one; without a current value the next one stands alone. A zero difference has no
    // sign in mode 2 but a plus in mode 3.
    const Case cases[] = {
        {200, 212.5, 2, "(+12.50)212.50Cent"},
        {200, 190, 2, "(-10.00)190.00Cent"},
        {200, 200, 2, "(0.00)200.00Cent"},
        {200, 212.5, 1, "212.50Cent"},
        {200, 212.5, 3, "+12.50Cent"},
        {200, U, 3, "+0.00Cent"},
        {200, U, 1, "200.00Cent"},
        {U, 150, 1, "150.00Cent"},
        {200, 212.5, 0, ""},
        {200, U, 0, ""},
        {U, U, 2, ""},
        {kNotLoaded, O, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.current, c.next, "Cent", c.mode), juce::String(c.text))
            << c.current << " " << c.next << " mode " << c.mode;
}

// A null wrapper must still give usable numbers: 200 for the amplitude and 6 for the frequency.
TEST(VibratoValues, DefaultsWithoutAReadyWrapper)
{
    EXPECT_EQ(defaultValue(kAmplitudeType, nullptr), 200.0);
    EXPECT_EQ(defaultValue(kFrequencyType, nullptr), 6.0);
}

// A constant curve stays constant at every ratio: reading a sample past the given ones (zeros, the
// interpolator's own fill) would pull the ends down. (The backward pass primes the interpolator's
// five-sample history only when it reads at least five samples.)
TEST(VibratoValues, ResamplingReadsOnlyTheCurveAndItsPadding)
{
    // Pairs of input length and ratio. The output length is the product cut to a whole number: 9
    // cells at 0.7 make 6.3, so 6 are asked for.
    const std::pair<int, double> cases[] = {{40, 0.5}, {40, 2.0}, {9, 0.7}, {7, 3.3}, {13, 0.4}, {40, 1.0}, {41, 0.37}};
    for (const auto& [m, t] : cases)
    {
        const int n = static_cast<int>(m * t);
        const auto out = resample(std::vector<float>(static_cast<size_t>(m), 150.0f), n, t);
        ASSERT_EQ(out.size(), static_cast<size_t>(n)) << m << " " << t;
        for (float v : out)
            EXPECT_NEAR(v, 150.0f, 1e-3f) << m << " " << t;
    }
    // A ramp keeps its course, stretched by t.
    std::vector<float> ramp(40);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    // Output cell j reads near input j / 2. The tolerance of 2 leaves room for a small shift by
    // the interpolator, and ten cells at each end are left out because the padding there bends the
    // ramp.
    const auto stretched = resample(ramp, 80, 2.0);
    for (size_t j = 10; j < 70; ++j)
        EXPECT_NEAR(stretched[j], static_cast<float>(j) / 2.0f, 2.0f) << j;
}

TEST(VibratoValues, StretchStaysInsideTheSong)
{
    const Values amplitude(40, 100.0), frequency(40, 5.0), unedited(40, U);
    struct Case
    {
        const char* name;
        int start;
        double t;
        bool fromLeft;
        int end;
        int writtenStart;
        size_t written;
    };
    // The edge that is not dragged stays in place. A block of 40 cells at 100 ends at 140, so
    // doubled from the left it starts at 140 - 80 = 60. At 20 the same stretch would start at -20;
    // the 20 cells before the song are dropped and 60 remain. Squeezing to 20 cells still writes
    // 40, as the freed ones need new values too.
    const Case cases[] = {
        {"right edge out", 100, 2.0, false, 1000, 100, 80},
        {"left edge out", 100, 2.0, true, 1000, 60, 80},
        {"right edge out near the song end is cut there", 950, 2.0, false, 1000, 950, 50},
        {"left edge out near the song start keeps the block's end", 20, 2.0, true, 1000, 0, 60},
        {"squeeze keeps the block's cells", 100, 0.5, false, 1000, 100, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = stretchBlock(c.start, 40, c.t, c.fromLeft, amplitude, unedited, frequency, unedited, c.end);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->start, c.writtenStart);
        EXPECT_EQ(result->amplitude.size(), c.written);
        EXPECT_EQ(result->frequency.size(), c.written);
    }
    // Without an engine curve for the amplitude there is nothing to stretch, so no result comes
    // back.
    EXPECT_FALSE(stretchBlock(100, 40, 2.0, false, {}, unedited, frequency, unedited, 1000).has_value());
}

TEST(VibratoValues, SqueezeFreesTheCellsAtTheDraggedEdge)
{
    // The engine curve has three zones: cells 0 to 9 hold no value, 10 to 29 are real and 30 to 39
    // are off. They show how a freed cell depends on what the engine has there.
    Values engineAmplitude(40, 100.0), engineFrequency(40, 5.0);
    for (size_t i = 30; i < 40; ++i)
        engineAmplitude[i] = engineFrequency[i] = O; // no vibrato from the engine there
    for (size_t i = 0; i < 10; ++i)
        engineAmplitude[i] = engineFrequency[i] = U;
    const Values unedited(40, U);
    // The squeezed curve fills cells 0 to 19 with real values, though the source has markers at
    // both ends. Of the freed cells, 20 to 29 must be switched off, or the engine's vibrato would
    // return there; 30 to 39 have none and can stay unedited.
    const auto right = stretchBlock(100, 40, 0.5, false, engineAmplitude, unedited, engineFrequency, unedited, 1000);
    ASSERT_TRUE(right.has_value());
    for (size_t i = 0; i < 40; ++i)
    {
        if (i < 20)
            EXPECT_TRUE(isReal(right->amplitude[i]) && isReal(right->frequency[i])) << i;
        else if (i < 30)
            EXPECT_TRUE(right->amplitude[i] == O && right->frequency[i] == O) << i;
        else
            EXPECT_TRUE(right->amplitude[i] == U && right->frequency[i] == U) << i;
    }
    // Mirrored: the curve moves to cells 20 to 39, and of the freed cells only 10 to 19 have
    // engine vibrato to switch off.
    const auto left = stretchBlock(100, 40, 0.5, true, engineAmplitude, unedited, engineFrequency, unedited, 1000);
    ASSERT_TRUE(left.has_value());
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(left->amplitude[i], U) << i;
    for (size_t i = 10; i < 20; ++i)
        EXPECT_EQ(left->amplitude[i], O) << i;
    for (size_t i = 20; i < 40; ++i)
        EXPECT_TRUE(isReal(left->amplitude[i])) << i;
}

TEST(VibratoValues, StrokeDepthIsTheDistanceFromThePitchInCents)
{
    // Pitches are natural logarithms of the frequency, so an octave is log 2 and a cent one 1200th
    // of it.
    const double cent = std::log(2.0) / 1200.0;
    const double pitch = std::log(440.0);
    const Values stroke{pitch + 50 * cent, pitch - 50 * cent, pitch + 500 * cent, pitch + 50 * cent, pitch, U};
    const Values edited{U, U, U, pitch + 40 * cent, O, U};
    const Values engine{pitch, pitch, pitch, pitch, O, pitch};
    Values amplitude, frequency;
    strokeToVibrato(stroke, edited, engine, amplitude, frequency);
    // Cells 0 and 1 lie 50 cents above and below the pitch and both give 50, as the sign is
    // dropped. The 500 of cell 2 is limited to 400. In cell 3 the edited pitch, 40 cents up,
    // replaces the engine's and leaves 10. Cell 4 has no pitch and cell 5 no stroke, so both stay
    // unedited.
    expectValues(amplitude, {50, 50, 400, 10, U, U}, 1e-6);
    expectValues(frequency, {3, 3, 3, 3, U, U});
}

} // namespace
