/*
 * Checks the stages that make or reshape log F0: note names to pitch, pitch from labels, vibrato,
 * and scaling of the deviation from the note. Expected values are recomputed here from closed
 * formulas, with log F0 as the natural logarithm of the frequency in Hz. Phoneme lengths come from
 * a fixed timing, which decides the note a frame belongs to. Frames without a pitch carry
 * kUnsetValue, and the tests follow that marker through the stages.
 */
#include "engine/signal/LabelLogF0Generator.h"
#include "engine/signal/NoteTone.h"
#include "engine/signal/PitchTuner.h"
#include "engine/signal/VibratoAdder.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::ReadFirstColumn;
using Table = std::vector<std::vector<double>>;

Table Constant(double value, uint64_t count, uint64_t width = 1)
{
    return Table(count, std::vector<double>(width, value));
}

// The slope is ln 2 / 12, one semitone, so adding 12 to the note doubles the frequency. Note 57
// gives about ln 440.
double NoteLogF0(int64_t note)
{
    return static_cast<double>(note) * 0.05776226504666211 + 2.7943256192525667;
}

TEST(NoteTone, NoteNumbersOfToneFields)
{
    const struct
    {
        const char* tone;
        bool note;
        // Compared just for tones that are accepted. The number is 12 x octave + step within the
        // octave: A4 is 48 + 9 = 57 and Bb-1 is -12 + 10 = -2. A missing octave counts as 0, and a
        // huge one is held at 2147483647. A sharp sign is not read as one: C#4 is accepted but
        // gives 0, as if no octave had followed the C.
        int64_t number;
    } cases[] = {
        {"Db4", true, 49}, {"D4", true, 50},  {"C4", true, 48},
        {"A4", true, 57},  {"B9", true, 119}, {"C#4", true, 0},
        {"E 3", true, 40}, {"A+4", true, 57}, {"Bb-1", true, -2},
        {"G", true, 7},    {"", false, 0},    {"xx", false, 0},
        {"H4", false, 0},  {"c4", false, 0},  {"C99999999999", true, 12LL * 2147483647},
    };
    for (const auto& c : cases)
    {
        // A start value that no case expects, so an accepted tone that leaves the number unset
        // fails the comparison.
        int64_t number = -1000;
        EXPECT_EQ(ToneToNoteNumber(c.tone, number), c.note) << c.tone;
        if (c.note)
        {
            EXPECT_EQ(number, c.number) << c.tone;
        }
    }
    EXPECT_EQ(NoteNumberToLogF0(49), 49 * 0.05776226504666211 + 2.7943256192525667);
    EXPECT_NEAR(std::exp(NoteNumberToLogF0(57)), 440.0, 0.01);
}

TEST(LabelLogF0Generator, NotesGiveTheirPitchAndRestsALineBetweenTheirNeighbours)
{
    // The pitch is held between ln 20 and ln 20000. C#4 counts as note 0, about 16.35 Hz, and is
    // raised to 20 Hz; C12 is note 144 and is lowered to 20000 Hz.
    const struct
    {
        const char* tone;
        double logF0;
    } tones[] = {
        {"Db4", NoteLogF0(49)},     {"D4", NoteLogF0(50)}, {"C#4", 2.995732273553991},
        {"C12", 9.903487552536127}, {"xx", kUnsetValue},   {"", kUnsetValue},
    };
    for (const auto& t : tones)
        EXPECT_EQ(LabelLogF0Generator::ToneToLogF0(t.tone), t.logF0) << t.tone;

    // sil (2 frames), C4 (3), pau (4), D4 (2), sil (2).
    const AnalyzedLabel labels = test::SingingLabels({{"sil"}, {"a", "C4"}, {"pau"}, {"e", "D4"}, {"sil"}});
    FixedTiming timing({{2}, {3}, {4}, {2}, {2}});
    FrameSource inner(13, 2);
    LabelLogF0Generator generator(&inner, &timing, test::SingingToneExtractor());
    ASSERT_TRUE(generator.Open(labels));
    GeneratedParameters<double> out(13, 2);
    ASSERT_EQ(generator.Read(13, out), 13u);
    const double c4 = NoteLogF0(48), d4 = NoteLogF0(50);
    // The leading silence has no note before it and takes the pitch of the first one, so frames 0
    // to 4 are all C4.
    std::vector<double> expected = {c4, c4, c4, c4, c4};
    for (int t = 5; t < 9; ++t)
        expected.push_back(c4 + (d4 - c4) * (t - 5 + 1) / 5.0);
    // The line across the rest has weights 1/5 to 4/5 and so touches neither note's pitch. After
    // it come two frames of D4 and two of closing silence, which holds the last note.
    for (double v : {d4, d4, d4, d4})
        expected.push_back(v);
    for (uint64_t t = 0; t < 13; ++t)
    {
        EXPECT_DOUBLE_EQ(out.GetVector(t)[0], expected[t]) << t;
        EXPECT_EQ(out.GetVector(t)[1], FrameSource::ValueAt(t, 1)) << "only column 0 is written";
    }

    // The same frames read from the middle of the rest.
    ASSERT_EQ(generator.Seek(7, FROM_BEGIN), 7);
    // Frame 7 is the third frame of the rest, with weight 3/5. It has to come from the timing and
    // not from what was read before, or a seek would start the line anew.
    const std::vector<double> again = ReadFirstColumn(generator, 3, 2);
    for (uint64_t i = 0; i < again.size(); ++i)
        EXPECT_DOUBLE_EQ(again[i], expected[7 + i]) << i;

    // With no note on either side there is nothing to draw a line between, so the frames stay
    // unset.
    const AnalyzedLabel rests = test::SingingLabels({{"sil"}, {"pau"}});
    FixedTiming restTiming({{2}, {2}});
    LabelLogF0Generator silent(&inner, &restTiming, test::SingingToneExtractor());
    ASSERT_TRUE(silent.Open(rests));
    EXPECT_EQ(ReadFirstColumn(silent, 4, 2), (std::vector<double>(4, kUnsetValue)));
    FrameSource bare(4, 0);
    LabelLogF0Generator narrow(&bare, &restTiming, test::SingingToneExtractor());
    ASSERT_TRUE(narrow.Open(rests));
    GeneratedParameters<double> empty(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { narrow.Read(1, empty); }),
              "LabelLogF0Generator::Read() Dimension of parameters is wrong.");

    // An extractor that names no field cannot supply tones, and Open reports that by returning
    // false.
    LabelLogF0Generator noField(&inner, &timing, LabelContextExtractor());
    EXPECT_FALSE(noField.Open(labels));
}

constexpr double kFramePeriod = 0.005;
// One cent, a hundredth of a semitone, in log F0. Vibrato depth is given in cents.
constexpr double kPerCent = 0.05776226504666211 * 0.01;

TEST(VibratoAdder, FadesInAndOutAndRestartsWhereVibratoIsMissing)
{
    // Rate 10 Hz: the envelope moves by 2 x 0.005 x 10 = 0.1 per frame.
    constexpr double kLogF0 = 5.0;
    FrameSource logF0(Constant(kLogF0, 60));
    Table vibrato = Constant(100, 60, 2);
    for (auto& frame : vibrato)
        frame[1] = 10;
    // Unsetting the depth alone is enough to make frame 31 a frame without vibrato.
    vibrato[31][0] = kUnsetValue;
    FrameSource depthRate(vibrato);
    VibratoAdder adder(&logF0, &depthRate, kFramePeriod);
    const test::TestLabels labels = test::TestLabels::OfSize(1);
    ASSERT_TRUE(adder.Open(labels));
    const std::vector<double> out = ReadFirstColumn(adder, 60);
    ASSERT_EQ(out.size(), 60u);

    // The phase sum adds up the rate over the frames since the last restart, the current one
    // included. At frame 20 it is 21 x 10 = 210, so the sine is sin(2 pi x 1.05), about 0.309, and
    // 100 cents at full envelope raise log F0 by about 0.0178.
    const auto expected = [&](double phaseSum, double envelope)
    { return kLogF0 + std::sin(2 * std::numbers::pi * kFramePeriod * phaseSum) * 100 * envelope * kPerCent; };
    EXPECT_EQ(out[0], kLogF0) << "the first frame of a read has no envelope";
    EXPECT_DOUBLE_EQ(out[1], expected(20, 0.1));
    EXPECT_DOUBLE_EQ(out[15], expected(160, 1.0));
    // Towards the gap at frame 31 the envelope fades out over ten frames and never rises above its
    // full height; after the gap, phase and fade-in restart.
    EXPECT_DOUBLE_EQ(out[20], expected(210, 1.0));
    // The envelope is the smaller of the fade-in, the fade-out and 1. Frame 30 is one frame before
    // the gap, so the fade-out allows 0.1; frame 20 is eleven before it and is held at 1.
    EXPECT_DOUBLE_EQ(out[30], expected(310, 0.1));
    EXPECT_EQ(out[31], kLogF0);
    // The phase sum starts again at 10 here. Unlike the first frame of a read, the first one after
    // a gap already has an envelope of 0.1.
    EXPECT_DOUBLE_EQ(out[32], expected(10, 0.1));
    // The last frame keeps its forward envelope; the one before fades.
    EXPECT_DOUBLE_EQ(out[58], expected(270, 0.1));
    EXPECT_DOUBLE_EQ(out[59], expected(280, 1.0));
}

TEST(VibratoAdder, DepthAndRateAreHeldInRange)
{
    const test::TestLabels labels = test::TestLabels::OfSize(1);
    const auto read = [&](double depth, double rate)
    {
        FrameSource logF0(Constant(5.0, 30));
        Table vibrato(30, {depth, rate});
        FrameSource depthRate(vibrato);
        VibratoAdder adder(&logF0, &depthRate, kFramePeriod);
        EXPECT_TRUE(adder.Open(labels));
        return ReadFirstColumn(adder, 30);
    };
    // A depth above 400 cents acts as 400 and a rate below 2 Hz acts as 2, so the outputs agree
    // exactly.
    EXPECT_EQ(read(500, 1), read(400, 2));
    EXPECT_EQ(read(-3, 20), read(0, 10));
    EXPECT_EQ(read(0, 5), std::vector<double>(30, 5.0));
}

TEST(VibratoAdder, KeepsItsSourcesAligned)
{
    const test::TestLabels labels = test::TestLabels::OfSize(1);
    FrameSource logF0(Constant(5.0, 10));
    FrameSource depthRate(Constant(50, 6, 2));
    VibratoAdder adder(&logF0, &depthRate, kFramePeriod);
    ASSERT_TRUE(adder.Open(labels));
    // The shorter source limits the read. Log F0 could have given 8 frames, but it must end at 6
    // as well, or the next read would pair frames of different times.
    EXPECT_EQ(ReadFirstColumn(adder, 8).size(), 6u);
    EXPECT_EQ(logF0.GetPosition(), 6);
    EXPECT_TRUE(ReadFirstColumn(adder, 2).empty());
    EXPECT_EQ(logF0.GetPosition(), 6);

    EXPECT_EQ(adder.Seek(2, FROM_BEGIN), 2);
    // Moves one source behind the adder's back; the next read notices the mismatch instead of
    // mixing the frames.
    logF0.Seek(3, FROM_BEGIN);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ReadFirstColumn(adder, 1); }),
              "VibratoAdder::Read() Positions of log F0 and vibrato parameters are different.");
    // Log F0 can reach frame 4 while the vibrato source stops at 1, so the two would part. A later
    // seek to 1, within reach of both, works again.
    depthRate.SetSeekLimit(1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { adder.Seek(4, FROM_BEGIN); }),
              "VibratoAdder::Seek() Seeked offsets of log F0 and vibrato are  different.");
    EXPECT_EQ(adder.Seek(1, FROM_BEGIN), 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ReadFirstColumn(adder, 1, 2); }),
              "VibratoAdder::Read() Dimension of parameters is wrong.");
}

// Shared input for the tuner. The members are initialised in the order they are declared, so a4_
// has to stand before source_, whose values are built from it.
class PitchTunerTest : public ::testing::Test
{
protected:
    // sil (2 frames), A4 (3), a rest whose tone is empty (2).
    const AnalyzedLabel labels_ = test::SingingLabels({{"sil"}, {"a", "A4"}, {"pau", ""}});
    FixedTiming timing_{{{2}, {3}, {2}}};
    const double a4_ = NoteLogF0(57);
    // Frames 2 to 4 are the note, deviating by +0.2, unset and -0.4. The frames around them belong
    // to phonemes without a tone and must come out as they went in.
    FrameSource source_{{{a4_ + 0.5}, {a4_ - 0.5}, {a4_ + 0.2}, {kUnsetValue}, {a4_ - 0.4}, {1.0}, {2.0}}};
};

TEST_F(PitchTunerTest, ScalesTheDeviationFromTheNoteByTheRatio)
{
    PitchTuner tuner(&source_, &timing_, test::SingingToneExtractor());
    // A ratio outside 0 to 1, or NaN, is refused and not clamped, and the earlier ratio of 1 stays
    // in force.
    EXPECT_FALSE(tuner.SetRatio(1.5));
    EXPECT_FALSE(tuner.SetRatio(-0.1));
    EXPECT_FALSE(tuner.SetRatio(std::nan("")));
    EXPECT_EQ(tuner.GetRatio(), 1.0);
    // Ratio 0 flattens the note to its exact pitch. The unset frame 3 stays unset rather than
    // being given the note's pitch.
    ASSERT_TRUE(tuner.SetRatio(0.0));
    ASSERT_TRUE(tuner.Open(labels_));
    EXPECT_EQ(ReadFirstColumn(tuner, 7), (std::vector<double>{a4_ + 0.5, a4_ - 0.5, a4_, kUnsetValue, a4_, 1.0, 2.0}));

    // A read that ends inside a phoneme, then one that starts inside it.
    ASSERT_TRUE(tuner.SetRatio(0.5));
    tuner.Seek(1, FROM_BEGIN);
    // Reads frames 1 and 2, then 3 and 4. Half of +0.2 is +0.1 and half of -0.4 is -0.2; the
    // second read must find the note again from the middle of the phoneme.
    const std::vector<double> first = ReadFirstColumn(tuner, 2);
    const std::vector<double> second = ReadFirstColumn(tuner, 2);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0], a4_ - 0.5);
    EXPECT_DOUBLE_EQ(first[1], a4_ + 0.1);
    EXPECT_EQ(second[0], kUnsetValue);
    EXPECT_DOUBLE_EQ(second[1], a4_ - 0.2);
}

TEST_F(PitchTunerTest, PassesFramesItCannotPlaceUnchanged)
{
    // Frames 5 and 6 now have no decided phoneme. They pass unchanged, and the read still delivers
    // all seven frames.
    timing_.SetUndecidedFrom(5);
    PitchTuner tuner(&source_, &timing_, test::SingingToneExtractor());
    ASSERT_TRUE(tuner.SetRatio(0.0));
    ASSERT_TRUE(tuner.Open(labels_));
    EXPECT_EQ(ReadFirstColumn(tuner, 7), (std::vector<double>{a4_ + 0.5, a4_ - 0.5, a4_, kUnsetValue, a4_, 1.0, 2.0}));

    // Without a tone field the tuner still opens, unlike LabelLogF0Generator, and even ratio 0
    // leaves the note frames alone.
    PitchTuner untoned(&source_, &timing_, LabelContextExtractor());
    ASSERT_TRUE(untoned.SetRatio(0.0));
    ASSERT_TRUE(untoned.Open(labels_));
    EXPECT_EQ(ReadFirstColumn(untoned, 3), (std::vector<double>{a4_ + 0.5, a4_ - 0.5, a4_ + 0.2}));
    FrameSource bare(4, 0);
    PitchTuner narrow(&bare, &timing_, test::SingingToneExtractor());
    ASSERT_TRUE(narrow.Open(labels_));
    GeneratedParameters<double> empty(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { narrow.Read(1, empty); }),
              "PitchTuner::Read() Dimension of parameters is wrong.");
}

} // namespace
} // namespace hvsinger2
