/*
 * Drives five pull-style stages that change numeric frame streams: summing, compressing, scaling
 * by sign, scaling with limits and shifting in time. The tests hand a stage pointers to in-memory
 * sources, open it with a one-label fixture, pull frames through Read and compare them with values
 * worked out by hand. Reading moves the sources along with the stage, so a test seeks back or
 * reopens before it reads the same frames again. Misuse and failing sources are checked by the
 * exact exception text.
 */
#include "engine/signal/ParameterAdder.h"
#include "engine/signal/ParameterCompressor.h"
#include "engine/signal/ParameterNegativePositiveScaleChanger.h"
#include "engine/signal/ParameterScaleConverter.h"
#include "engine/signal/ParameterTimeShifter.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using test::ReadFirstColumn;
using test::Rows;
using Table = std::vector<std::vector<double>>;

const test::TestLabels kLabels = test::TestLabels::OfSize(1);

TEST(ParameterAdder, SumsItsInputsAndStopsWhereTheShortestEnds)
{
    ConstantParameterGenerator<double> constant;
    constant.SetConstant({0.55});
    FrameSource minus(Table(7, {-0.2}));
    ParameterAdder adder;
    // The rejected null is not kept as an input: the three calls after it still report an adder
    // without generators.
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { adder.PushBackGenerator(nullptr); }),
              "ParameterAdder::PushBackGenerator() Given generator pointer is nullptr.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { adder.GetPosition(); }),
              "ParameterAdder::GetPosition(). Parameter adder has no generators.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { adder.Seek(0, FROM_BEGIN); }),
              "Failed to seek. Parameter adder has no generators.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ReadFirstColumn(adder, 1); }),
              "Failed to read. No generators are set.");

    adder.PushBackGenerator(&constant);
    ASSERT_TRUE(adder.Open(kLabels));
    EXPECT_EQ(ReadFirstColumn(adder, 2), (std::vector<double>{0.55, 0.55}));
    // The first input has already delivered two frames when the second joins. The positions
    // checked below start from 0 again after the second Open: 4 + 3 = 7.
    adder.PushBackGenerator(&minus);
    ASSERT_TRUE(adder.Open(kLabels));
    const std::vector<double> sums = ReadFirstColumn(adder, 4);
    ASSERT_EQ(sums.size(), 4u);
    for (double sum : sums)
        EXPECT_DOUBLE_EQ(sum, 0.35);

    // The second input ends 3 frames before a read of 6: both inputs stand after frame 7.
    EXPECT_EQ(ReadFirstColumn(adder, 6).size(), 3u);
    // The constant source could have gone on to frame 10. An input left ahead of the others would
    // have its frames added to those of a different time in the next read.
    EXPECT_EQ(constant.GetPosition(), 7);
    EXPECT_EQ(adder.GetPosition(), minus.GetPosition());

    EXPECT_EQ(adder.Seek(2, FROM_BEGIN), 2);
    EXPECT_EQ(minus.GetPosition(), 2);
    minus.SetSeekLimit(1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { adder.Seek(3, FROM_BEGIN); }),
              "Failed to seek. Parameter adder gets different new positions from generators.");

    minus.SetOpenResult(false);
    EXPECT_FALSE(adder.Open(kLabels));
}

TEST(ParameterCompressor, ShiftsThenCompressesTheExcessAboveTheThreshold)
{
    // A value v becomes s = v + shift, and above the threshold t it becomes t + (s - t) * rate. In
    // the last case 1.5 becomes 2.5, then 2 + 0.5 * 0.5 = 2.25, while 0 becomes 1 and stays below
    // 2. Unset values pass unchanged.
    const struct
    {
        double threshold, shift, rate;
        std::vector<double> in, expected;
    } cases[] = {
        {0, 0, 0.5, {-2, 1, 4, kUnsetValue}, {-2, 0.5, 2, kUnsetValue}},
        {1, 1, 1, {4, -3}, {5, -2}},
        // The shifted value is what is compared with the threshold.
        {2, 1, 0.5, {1.5, 0}, {2.25, 1}},
    };
    for (const auto& c : cases)
    {
        Table frames;
        for (double v : c.in)
            frames.push_back({v, 7.0});
        FrameSource source(frames);
        ParameterCompressor compressor(&source);
        compressor.Set(0, c.threshold, c.shift, c.rate);
        ASSERT_TRUE(compressor.Open(kLabels));
        GeneratedParameters<double> out(c.in.size(), 2);
        ASSERT_EQ(compressor.Read(c.in.size(), out), c.in.size());
        for (size_t i = 0; i < c.in.size(); ++i)
        {
            EXPECT_EQ(out.GetVector(i)[0], c.expected[i]) << c.threshold << " " << c.shift << " " << c.rate;
            EXPECT_EQ(out.GetVector(i)[1], 7.0) << "a column without entry is untouched";
        }
    }

    FrameSource source(10, 1);
    ParameterCompressor compressor(&source);
    compressor.Set(2, 0, 0, 1);
    EXPECT_EQ(compressor.GetEntryCount(), 0u);
    compressor.Set(2, 5, 1, 1);
    EXPECT_EQ(compressor.GetEntryCount(), 3u);
    ASSERT_TRUE(compressor.Open(kLabels));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ReadFirstColumn(compressor, 1); }),
              "ParameterCompressor::Read() Given index is out of range.");
    // An entry that neither shifts nor compresses, whatever its threshold, is dropped from the end.
    compressor.Set(2, 9, 0, 1);
    // The neutral fillers at 1 and 0, stored along with index 2, go too; otherwise 2 entries would
    // remain.
    EXPECT_EQ(compressor.GetEntryCount(), 0u);
}

TEST(ParameterNegativePositiveScaleChanger, ScalesEachSignByItsOwnFactor)
{
    FrameSource source({{-1, 0, 1, kUnsetValue}});
    ParameterNegativePositiveScaleChanger changer(&source);
    // The first factor is for negative values, the second for positive ones: -1 becomes -0.5 and 1
    // becomes 2.
    changer.SetScale(0.5, 2);
    ASSERT_TRUE(changer.Open(kLabels));
    GeneratedParameters<double> out(1, 4);
    ASSERT_EQ(changer.Read(1, out), 1u);
    // The unset marker stays a missing value.
    EXPECT_EQ(Rows(out, 1), (Table{{-0.5, 0, 2, kUnsetValue}}));

    changer.Reset();
    EXPECT_EQ(changer.Seek(0, FROM_BEGIN), 0);
    ASSERT_EQ(changer.Read(1, out), 1u);
    EXPECT_EQ(Rows(out, 1), (Table{{-1, 0, 1, kUnsetValue}}));
}

TEST(ParameterScaleConverter, LimitsApplyOnlyToScaledColumns)
{
    FrameSource source({{300, 1}, {-5, 1}, {kUnsetValue, 1}});
    ParameterScaleConverter converter(&source);
    // Limits alone leave column 0 as it is: -5 stays below the lower limit 0 until a scale is set.
    converter.SetLowerLimit(0, 0);
    converter.SetUpperLimit(0, 400);
    ASSERT_TRUE(converter.Open(kLabels));
    GeneratedParameters<double> out(3, 2);
    ASSERT_EQ(converter.Read(3, out), 3u);
    EXPECT_EQ(Rows(out, 3), (Table{{300, 1}, {-5, 1}, {kUnsetValue, 1}}));

    // Scaling comes before limiting: 300 becomes 600 and is cut to 400, where limiting first would
    // give 600. -5 becomes -10 and is raised to 0.
    converter.SetChange(0, 2.0);
    converter.Seek(0, FROM_BEGIN);
    ASSERT_EQ(converter.Read(3, out), 3u);
    EXPECT_EQ(Rows(out, 3), (Table{{400, 1}, {0, 1}, {kUnsetValue, 1}}));

    // A factor of 1 is neutral, so column 3 gets no entry and the count stays at 1.
    converter.SetChange(3, 1.0);
    EXPECT_EQ(converter.GetScaleCount(), 1u);
    converter.SetChange(1, -1.0);
    converter.Seek(0, FROM_BEGIN);
    ASSERT_EQ(converter.Read(1, out), 1u);
    EXPECT_EQ(Rows(out, 1), (Table{{400, -1}}));

    converter.SetChange(1, 1.0);
    converter.SetChange(0, 1.0);
    EXPECT_EQ(converter.GetScaleCount(), 0u);
    EXPECT_EQ(converter.GetChange(7), 1.0);

    FrameSource narrow(3, 1);
    ParameterScaleConverter wide(&narrow);
    wide.SetChange(1, 2.0);
    ASSERT_TRUE(wide.Open(kLabels));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ReadFirstColumn(wide, 1); }),
              "ParameterScaleConverter::Read() Given index is out of range.");
}

TEST(ParameterTimeShifter, ReadsAheadAndRepeatsTheLastFrameAtTheEnd)
{
    FrameSource source({{10}, {11}, {12}, {13}, {14}});
    ParameterTimeShifter shifter(&source);
    shifter.SetShift(1);
    ASSERT_TRUE(shifter.Open(kLabels));
    // Output frame f is source frame f + 1, and the length stays 5, so the last output has no
    // source frame of its own and takes 14 again.
    EXPECT_EQ(ReadFirstColumn(shifter, 5), (std::vector<double>{11, 12, 13, 14, 14}));
    EXPECT_EQ(shifter.GetPosition(), 5);
    EXPECT_TRUE(ReadFirstColumn(shifter, 5).empty());

    EXPECT_EQ(shifter.Seek(4, FROM_BEGIN), 4);
    // The source stands at its end, 4 + 1 = 5, yet the next read must still yield the last frame.
    EXPECT_EQ(source.GetPosition(), 5);
    EXPECT_EQ(ReadFirstColumn(shifter, 3), (std::vector<double>{14}));

    // A wider shift repeats the last frame over as many frames as the shift.
    shifter.SetShift(3);
    EXPECT_EQ(shifter.Seek(1, FROM_BEGIN), 1);
    EXPECT_EQ(ReadFirstColumn(shifter, 2), (std::vector<double>{14, 14}));
    // The repeats carry on across reads: outputs 1 and 2 used source frame 4 and one repeat,
    // outputs 3 and 4 use two more.
    EXPECT_EQ(ReadFirstColumn(shifter, 9), (std::vector<double>{14, 14}));
    EXPECT_TRUE(ReadFirstColumn(shifter, 1).empty());
    shifter.Seek(0, FROM_BEGIN);
    EXPECT_EQ(ReadFirstColumn(shifter, 9), (std::vector<double>{13, 14, 14, 14, 14}));

    // With a shift of 3, output frame 0 needs source frame 3, which this limit puts out of reach
    // for Seek and Read alike.
    source.SetSeekLimit(2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { shifter.Seek(0, FROM_BEGIN); }),
              "Failed to seek parameter time shifter.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ReadFirstColumn(shifter, 1); }),
              "Failed to seek in parameter time shifter.");
    shifter.Close();
    EXPECT_EQ(shifter.GetPosition(), 0);
}

} // namespace
} // namespace hvsinger2
