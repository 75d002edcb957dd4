/*
 * Tests the stages that sit between a frame source and its consumer, each reading from the stage
 * above and passing the frames on selected, shifted or overwritten. FrameSource gives frame x 100
 * + column unless it is handed explicit rows, so an expected value tells which frame and column it
 * came from. Many tests give the output buffer a spare column or the wrong width, to show that a
 * stage writes its own columns only and refuses a buffer that cannot hold them. Unset and
 * no-override markers run through many of the tests and have to pass limits and shifts unaltered.
 */
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterAccessController.h"
#include "engine/stages/ParameterChangerSet.h"
#include "engine/stages/ParameterConcatenator.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/ParameterOverwriter.h"
#include "engine/stages/ParameterShifter.h"
#include "engine/stages/ParameterSlicer.h"
#include "engine/stages/SequenceInverseInterpolator.h"
#include "engine/stages/SparseValueList.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using test::ReadRecord;
using test::Rows;
using test::SourceRows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

TEST(ConstantParameterGenerator, DeliversTheConstantForeverAndChecksTheWidth)
{
    ConstantParameterGenerator<double> generator;
    generator.SetConstant({0.0});
    GeneratedParameters<double> out(10, 1);
    EXPECT_EQ(generator.Read(10, out), 10u);
    EXPECT_EQ(Rows(out, 10), Frames(10, {0.0}));
    EXPECT_EQ(generator.GetPosition(), 10);
    generator.Reset();
    EXPECT_EQ(generator.GetPosition(), 0);

    GeneratedParameters<double> wide(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.Read(1, wide); }),
              "ConstantParameterGenerator::Read() Parameter vector length is wrong.");
    // No constant was set, so its width is 0 and matches the buffer's. The read is refused all the
    // same, even though it asks for no frames.
    ConstantParameterGenerator<double> empty;
    GeneratedParameters<double> none(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { empty.Read(0, none); }),
              "ConstantParameterGenerator::Read() Parameter vector length is zero.");
}

TEST(StageSeek, RefusesPositionsBeforeZeroAndAllowsPositionsPastTheEnd)
{
    ConstantParameterGenerator<double> generator;
    generator.SetConstant({1.0});
    generator.Seek(5, FROM_BEGIN);
    // 5 - 6 would be -1. The refused seek must leave the position at 5.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.Seek(-6, FROM_CURRENT); }), "Cannot seek. Out of range.");
    EXPECT_EQ(generator.GetPosition(), 5);

    FrameSource source(4, 1);
    ParameterSlicer<double> slicer(&source, 1);
    slicer.Set(0, 1);
    // The source has 4 frames, yet the seek to 100 is accepted as it stands; the end shows only in
    // the read, which delivers nothing.
    EXPECT_EQ(slicer.Seek(100, FROM_BEGIN), 100);
    GeneratedParameters<double> out(1, 1);
    EXPECT_EQ(slicer.Read(1, out), 0u);
}

TEST(ParameterConcatenator, StopsAtTheShortestGeneratorAndRealignsEveryone)
{
    FrameSource first(10, 2);
    // A generator of width 0 adds no columns and is not read, but it is still opened and closed
    // with the others.
    FrameSource unused(0, 0);
    FrameSource third(7, 3);
    ParameterConcatenator<double> concatenator;
    concatenator.PushBackGenerator(&first, 2);
    concatenator.PushBackGenerator(&unused, 0);
    concatenator.PushBackGenerator(&third, 3);
    TestLabels labels = TestLabels::OfSize(1);
    ASSERT_TRUE(concatenator.Open(labels));
    EXPECT_EQ(unused.GetOpens(), 1);

    GeneratedParameters<double> out(10, 5);
    // The first generator delivers 10 frames and the third only 7, so the first has to be moved
    // back from 10 to 7. Otherwise the next read would join frames of different times.
    EXPECT_EQ(concatenator.Read(10, out), 7u);
    EXPECT_EQ(first.GetPosition(), 7);
    EXPECT_EQ(third.GetPosition(), 7);
    // The widths 2, 0 and 3 put the first generator in columns 0 and 1 and the third in columns 2
    // to 4, so column 2 is the third one's column 0.
    EXPECT_EQ(out.GetVector(6)[2], FrameSource::ValueAt(6, 0));
    EXPECT_EQ(out.GetVector(6)[4], FrameSource::ValueAt(6, 2));
    EXPECT_EQ(out.GetVector(6)[1], FrameSource::ValueAt(6, 1));
    // The third generator was asked only for what the first delivered.
    EXPECT_EQ(third.TakeReads(), (std::vector<ReadRecord>{{0, 10}}));
    EXPECT_TRUE(unused.TakeReads().empty());

    // A seek the third cannot follow brings the first back to where the third landed.
    third.SetSeekLimit(4);
    EXPECT_EQ(concatenator.Seek(6, FROM_BEGIN), 4);
    EXPECT_EQ(first.GetPosition(), 4);
    concatenator.Close();
    EXPECT_EQ(unused.GetCloses(), 1);
}

TEST(ParameterConcatenator, RefusesMisuse)
{
    ParameterConcatenator<double> concatenator;
    // Closing with no generators is allowed and must not throw, unlike opening or reading below.
    concatenator.Close();
    TestLabels labels;
    GeneratedParameters<double> out(1, 5);
    EXPECT_EQ(MessageOf<std::logic_error>([&] { concatenator.Open(labels); }),
              "ParameterConcatenator::Open() No generator.");
    EXPECT_EQ(MessageOf<std::logic_error>([&] { concatenator.Read(1, out); }),
              "ParameterConcatenator::Read() No generator.");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { concatenator.PushBackGenerator(nullptr, 1); }),
              "ParameterConcatenator::PushBackGenerator() Null pointer.");

    // Narrower than the generators' widths: refused instead of written past each frame.
    FrameSource source(10, 3);
    // The null pointer refused above was not added, so this is the only generator and the sum of
    // widths is 3.
    concatenator.PushBackGenerator(&source, 3);
    GeneratedParameters<double> narrow(2, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { concatenator.Read(1, narrow); }),
              "ParameterConcatenator::Read() Vector length is smaller than sum of widths.");
}

TEST(ParameterSlicer, CopiesAColumnRangeThatFitsTheUpperWidth)
{
    FrameSource source(3, 4);
    ParameterSlicer<double> slicer(&source, 4);
    // Columns 3 and 4 are asked for, but the upper stage has only columns 0 to 3.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { slicer.Set(3, 2); }),
              "ParameterSlicer::Set() Vector length is smaller than begin index + length.");
    // 2 plus the largest uint64_t wraps round to 1, which would pass a plain comparison with 4.
    // The check has to hold without relying on that sum.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { slicer.Set(2, std::numeric_limits<uint64_t>::max()); }),
              "ParameterSlicer::Set() Vector length is smaller than begin index + length.");
    slicer.Set(2, 2);
    GeneratedParameters<double> out(5, 3);
    // The slice is 2 columns wide and the buffer 3, so this value shows whether the spare column
    // is left alone.
    out.GetVector(0)[2] = -7.0;
    EXPECT_EQ(slicer.Read(5, out), 3u);
    EXPECT_EQ(out.GetVector(2)[0], FrameSource::ValueAt(2, 2));
    EXPECT_EQ(out.GetVector(2)[1], FrameSource::ValueAt(2, 3));
    EXPECT_EQ(out.GetVector(0)[2], -7.0);
    GeneratedParameters<double> narrow(1, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { slicer.Read(1, narrow); }),
              "ParameterSlicer::Read() Vector length is smaller than begin index + length.");

    // A long read goes up in a few frames at a time, never past what was asked, and ends at the
    // first read that gives nothing.
    FrameSource longer(37, 4);
    ParameterSlicer<double> chunked(&longer, 4);
    chunked.Set(1, 2);
    GeneratedParameters<double> many(40, 2);
    EXPECT_EQ(chunked.Read(40, many), 37u);
    // Of 40 frames, 16 and 16 are read first, then the 8 that remain. That third read yields 5, so
    // the next starts at 37 and asks for the last 3; it gets none, which ends the loop.
    EXPECT_EQ(longer.TakeReads(), (std::vector<ReadRecord>{{0, 16}, {16, 16}, {32, 8}, {37, 3}}));
    // The first frame, both sides of the border between the first two chunks, and the last frame
    // delivered: the places where a wrong offset into the output would show.
    for (uint64_t frame : {0u, 15u, 16u, 36u})
        EXPECT_EQ(Rows(many, 40)[frame],
                  (std::vector<double>{FrameSource::ValueAt(frame, 1), FrameSource::ValueAt(frame, 2)}))
            << frame;
}

TEST(ParameterAccessController, LetsTheUpperStageWriteFromTheBeginIndex)
{
    FrameSource source(2, 2);
    ParameterAccessController<double> controller(&source, 1);
    GeneratedParameters<double> out(2, 3);
    // Column 0 lies before the begin index, so the upper stage must not touch it.
    out.GetVector(1)[0] = -3.0;
    EXPECT_EQ(controller.Read(2, out), 2u);
    // The upper stage's two columns land in columns 1 and 2. Column 0 keeps what the buffer held,
    // 0.0 in the first frame and -3.0 in the second.
    EXPECT_EQ(Rows(out, 2), (Frames{{0.0, 0.0, 1.0}, {-3.0, 100.0, 101.0}}));
    // With a begin index of 1, a buffer of width 1 leaves no column to write, and the read is
    // refused.
    GeneratedParameters<double> narrow(1, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { controller.Read(1, narrow); }),
              "Vector length is smaller than begin index.");
}

TEST(ParameterShifter, ShiftsSetValuesWithinTheirLimits)
{
    FrameSource source(Frames{{5.0, 2.0}, {kUnsetValue, 2.0}, {1.0, 2.0}});
    ParameterShifter<double> shifter(&source);
    shifter.SetChange(0, 1.0);
    shifter.SetUpperLimit(0, 5.5);
    shifter.SetLowerLimit(0, 2.5);
    GeneratedParameters<double> out(3, 2);
    EXPECT_EQ(shifter.Read(3, out), 3u);
    // 5.0 + 1.0 is cut to 5.5 and 1.0 + 1.0 is raised to 2.5. The unset frame is neither shifted
    // nor limited, and column 1, which has no shift, passes through.
    EXPECT_EQ(Rows(out, 3), (Frames{{5.5, 2.0}, {kUnsetValue, 2.0}, {2.5, 2.0}}));

    GeneratedParameters<double> narrow(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { shifter.Read(1, narrow); }),
              "ParameterShifter::Read() Given index is out of range.");
}

TEST(ParameterShifter, KeepsItsShiftListSparse)
{
    FrameSource source(1, 1);
    ParameterShifter<double> shifter(&source);
    // A zero shift past the end is no reason to grow the list.
    shifter.SetChange(3, 0.0);
    shifter.SetChange(1, 2.0);
    EXPECT_EQ(shifter.GetChange(1), 2.0);
    // Takes away the only shift that is not zero, which leaves the list empty. An index beyond the
    // list, such as 7, reads as 0.0.
    shifter.SetChange(1, 0.0);
    EXPECT_EQ(shifter.GetChange(7), 0.0);
    // An empty list needs no columns at all: a width-0 read passes.
    GeneratedParameters<double> none(1, 0);
    EXPECT_NO_THROW(shifter.Read(0, none));
}

TEST(ParameterChangerSet, FansChangesOutAndRegistersByName)
{
    FrameSource source(1, 1);
    ParameterShifter<double> a(&source);
    ParameterShifter<double> b(&source);
    ParameterChangerTable table;
    EXPECT_TRUE(RegisterParameterChanger(table, "LF0", &a));
    // The name is already in the table, so the second changer joins the first one's set instead of
    // replacing it or being refused.
    EXPECT_TRUE(RegisterParameterChanger(table, "LF0", &b));
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { RegisterParameterChanger(table, "VIB", nullptr); }),
              "ParameterChangerSet::PushBack() NULL pointer.");
    // The failed registration must not leave an empty set behind, because an empty set throws on
    // every SetChange() and GetChange(), as shown below.
    EXPECT_EQ(table.count("VIB"), 0u);
    table.at("LF0").SetChange(1, 0.5);
    EXPECT_EQ(a.GetChange(1), 0.5);
    EXPECT_EQ(b.GetChange(1), 0.5);
    EXPECT_EQ(table.at("LF0").GetChange(1), 0.5);

    ParameterChangerSet<double> empty;
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { empty.SetChange(0, 1.0); }),
              "ParameterChangerSet::GetChange() Cannot set change. No changers.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { empty.GetChange(0); }),
              "ParameterChangerSet::GetChange() Cannot get change. No changers.");
}

TEST(ParameterOverwriter, WritesCurveValuesExceptTheNoOverrideMarker)
{
    FrameSource source(4, 2);
    ParameterOverwriter<double> overwriter(&source);
    TestLabels labels = TestLabels::OfSize(1);
    ASSERT_TRUE(overwriter.Open(labels));
    // The curve is shorter than the source. Frame 1 keeps 100.0 because of the marker, and frame 3
    // keeps 300.0 because the curve has ended.
    const std::vector<double> curve{1.0, kNoOverrideValue, 3.0};
    overwriter.SetParameter(0, &curve);
    GeneratedParameters<double> out(4, 2);
    EXPECT_EQ(overwriter.Read(4, out), 4u);
    EXPECT_EQ(Rows(out, 4), (Frames{{1.0, 1.0}, {100.0, 101.0}, {3.0, 201.0}, {300.0, 301.0}}));

    // Curves are indexed by absolute frame.
    overwriter.Seek(2, FROM_BEGIN);
    // After the seek the first row read is frame 2, which takes curve value 3.0 and not the 1.0 at
    // the curve's start.
    EXPECT_EQ(overwriter.Read(1, out), 1u);
    EXPECT_EQ(out.GetVector(0)[0], 3.0);

    overwriter.Close();
    // Close() empties the curve but keeps its column, hence an empty list and not a null pointer.
    // After reopening, frame 0 shows the source's own 0.0.
    ASSERT_NE(overwriter.GetParameter(0), nullptr);
    EXPECT_TRUE(overwriter.GetParameter(0)->empty());
    ASSERT_TRUE(overwriter.Open(labels));
    EXPECT_EQ(overwriter.Read(1, out), 1u);
    EXPECT_EQ(out.GetVector(0)[0], 0.0);
}

TEST(ParameterOverwriter, LimitsStoredCurvesAndReportsChanges)
{
    FrameSource source(1, 1);
    ParameterOverwriter<double> overwriter(&source);
    overwriter.SetLowerLimit(1, 0.0);
    overwriter.SetUpperLimit(1, 1.0);
    const std::vector<double> curve{-2.0, kNoOverrideValue, kUnsetValue, 0.5, 4.0};
    overwriter.SetParameter(1, &curve);
    // -2.0 is raised to 0.0 and 4.0 cut to 1.0 in the stored curve. Both markers are kept as they
    // are, since limiting them would turn them into ordinary values.
    EXPECT_EQ(*overwriter.GetParameter(1), (std::vector<double>{0.0, kNoOverrideValue, kUnsetValue, 0.5, 1.0}));
    // A column that was not given a curve yields null, while one cleared with a null curve, as at
    // the end of this test, yields an empty list.
    EXPECT_EQ(overwriter.GetParameter(0), nullptr);

    const double nan = std::nan("");
    const std::vector<double> markers{kNoOverrideValue, kNoOverrideValue};
    const std::vector<double> mixed{kNoOverrideValue, 4.0};
    const std::vector<double> stored{0.0, kNoOverrideValue, kUnsetValue, 0.5, 1.0};
    const std::vector<double> storedLonger{0.0, kNoOverrideValue, kUnsetValue, 0.5, 1.0, kNoOverrideValue};
    const std::vector<double> withNan{nan};
    struct Case
    {
        uint64_t column;
        const std::vector<double>* curve;
        bool changed;
    };
    // Column 0 holds no curve, so a curve of markers alone counts as equal to none, as does null.
    // For column 1 the comparison is with the limited values: `stored` is unchanged, also with a
    // marker added at its end, but the raw `curve` differs by its -2.0 and 4.0. Null differs
    // because it would remove a curve that is there. NaN counts as a change.
    for (const Case& c :
         {Case{0, &markers, false}, Case{0, &mixed, true}, Case{0, nullptr, false}, Case{1, &stored, false},
          Case{1, &storedLonger, false}, Case{1, &curve, true}, Case{1, nullptr, true}, Case{5, &withNan, true}})
        EXPECT_EQ(overwriter.IsChanged(c.column, c.curve), c.changed) << c.column;

    overwriter.SetParameter(1, nullptr);
    EXPECT_TRUE(overwriter.GetParameter(1)->empty());
}

TEST(SequenceInverseInterpolator, MarksFramesWhoseFlagIsBelowOneHalf)
{
    // The last column is the flag: 0.4 marks the frame unset, while exactly 0.5 keeps it. NaN
    // fails every ordered comparison, so the frame is kept only if the flag is known to be at
    // least 0.5; a test for "below 0.5" would let NaN through.
    FrameSource source(Frames{{6.0, 1.0}, {6.1, 0.4}, {6.2, std::nan("")}, {6.3, 0.5}});
    // The 1 is the width of the output; the source carries one column more, for the flag.
    SequenceInverseInterpolator<double> inverse(&source, 1);
    GeneratedParameters<double> out(5, 1);
    EXPECT_EQ(inverse.Read(5, out), 4u);
    EXPECT_EQ(Rows(out, 4), (Frames{{6.0}, {kUnsetValue}, {kUnsetValue}, {6.3}}));
    GeneratedParameters<double> wrong(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { inverse.Read(1, wrong); }),
              "SequenceInverterInterpolator::Read() Vector length is wrong.");
}

TEST(SetLimitValue, AListNeverEndsInTheUnsetMarker)
{
    SparseValueList limits(kUnsetValue);
    // Clearing an index past the end must not grow the list.
    SetLimitValue(limits, 3, kUnsetValue);
    EXPECT_TRUE(limits.IsEmpty());
    SetLimitValue(limits, 3, 2.0);
    // Setting index 3 on an empty list makes four entries, and the three before it are filled with
    // the unset marker.
    ASSERT_EQ(limits.GetSize(), 4u);
    EXPECT_EQ(limits.Get(3), 2.0);
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(limits.Get(i), kUnsetValue) << i;
    // Clearing the last entry leaves four unset ones, so the trimming has to go on past index 3
    // until the list is empty.
    SetLimitValue(limits, 3, kUnsetValue);
    EXPECT_TRUE(limits.IsEmpty());
}

} // namespace
} // namespace hvsinger2
