// The stroke buffer over the recording fake: how segments merge into one run, what the destruction
// commits, the join with the existing curve in both directions, and a buffer that outlives its wrapper.
#include "editor/curves/ChangeBuffer.h"
#include "editor/curves/CurveMarkers.h"

#include "editor/testing/RecordingPanelParameters.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Buffer = AcousticFeaturePanel::ChangeBuffer;
using editor_testing::RecordingPanelParameters;
using Values = std::vector<double>;
// Marks a cell without an edit, both in the snapshots and in the gaps that a run spans.
constexpr double U = CurveMarkers::unedited;

struct BufferFixture : ::testing::Test
{
    BufferFixture()
    {
        // The song has the cells 0 to 99, and the engine's own curve for parameter 8 is a flat 0
        // over all of them.
        fake.endPosition = 100;
        fake.engineValues[8] = Values(100, 0.0);
    }
    // The defaults give a stroke over an unedited curve without a join. pressTime is the x of the
    // press point, which the join tests use to set the stroke's direction; the fixed 1234 is the
    // separate value that getPressTime returns.
    std::unique_ptr<Buffer> make(Values snapshot = Values(100, U), bool join = false, double pressTime = 0.0)
    {
        return std::make_unique<Buffer>(&fake, 8, snapshot, 1234, juce::Point<double>(pressTime, 0.5), join);
    }
    // Outlives the buffers that the tests hold as locals, which matters because a buffer commits
    // into it on destruction.
    RecordingPanelParameters fake;
};

TEST_F(BufferFixture, SegmentsMergeIntoOneContiguousRun)
{
    // In "overwrite and append" the second segment covers cells 11 to 13: it replaces 2 and 3 and
    // adds 9. Gaps are filled with the unedited marker so that the run stays contiguous. A segment
    // that leaves the song at either end is dropped whole, not clipped: the one at 99 needs cell
    // 100, so even its valid first cell stays out.
    const struct
    {
        const char* name;
        std::vector<std::pair<int, Values>> segments;
        int start;
        Values run;
    } cases[] = {
        {"one segment", {{10, {1, 2, 3}}}, 10, {1, 2, 3}},
        {"overwrite and append", {{10, {1, 2, 3}}, {11, {7, 8, 9}}}, 10, {1, 7, 8, 9}},
        {"a gap after the run", {{10, {1, 2}}, {14, {5}}}, 10, {1, 2, U, U, 5}},
        {"before the run, with a gap", {{10, {1, 2}}, {6, {4, 4}}}, 6, {4, 4, U, U, 1, 2}},
        {"before and over the run", {{10, {1, 2, 3}}, {9, {6, 6}}}, 9, {6, 6, 2, 3}},
        {"before and beyond the run", {{10, {1}}, {8, {6, 6, 6, 6}}}, 8, {6, 6, 6, 6}},
        {"inside the run", {{10, {1, 2, 3, 4}}, {11, {9}}}, 10, {1, 9, 3, 4}},
        {"past the song end, ignored", {{10, {1}}, {99, {5, 5}}}, 10, {1}},
        {"before cell 0, ignored", {{-1, {5, 5}}, {3, {1}}}, 3, {1}},
    };
    for (const auto& c : cases)
    {
        auto buffer = make();
        for (const auto& [start, values] : c.segments)
            buffer->addSegment(start, values, {50.0, 0.0});
        EXPECT_EQ(buffer->getStartCell(), c.start) << c.name;
        EXPECT_EQ(buffer->getValues(), c.run) << c.name;
        EXPECT_TRUE(buffer->containsCell(c.start)) << c.name;
        EXPECT_FALSE(buffer->containsCell(c.start + static_cast<int>(c.run.size()))) << c.name;
    }
}

TEST_F(BufferFixture, ReadsBackTheStrokeOverTheSnapshot)
{
    Values snapshot(100, U);
    snapshot[5] = 4.0;
    auto buffer = make(snapshot);
    // Only cells of the stroke count as contained. Reading cell 5 falls back to the snapshot all
    // the same.
    EXPECT_FALSE(buffer->containsCell(5));
    EXPECT_EQ(buffer->valueAt(5), 4.0);
    buffer->addSegment(20, {1.0, 2.0}, {210.0, 0.0});
    EXPECT_EQ(buffer->valueAt(21), 2.0);
    // Cell 22 is just past the stroke and shows the snapshot's marker, whereas cells outside the
    // song read as 0.0.
    EXPECT_EQ(buffer->valueAt(22), U);
    EXPECT_EQ(buffer->valueAt(-1), 0.0);
    EXPECT_EQ(buffer->valueAt(100), 0.0);
    EXPECT_EQ(buffer->getLastPoint(), juce::Point<double>(210.0, 0.0));
    EXPECT_EQ(buffer->getPressTime(), 1234);
}

TEST_F(BufferFixture, DestructionCommitsTheRunOnceAndAnEmptyBufferNothing)
{
    // Destroys a buffer that never got a segment.
    make().reset();
    EXPECT_EQ(fake.count("ChangeFrameParameter"), 0);
    auto buffer = make();
    buffer->addSegment(10, {1.0, 2.0}, {110.0, 0.0});
    buffer->addSegment(14, {3.0}, {140.0, 0.0});
    buffer.reset();
    // Two segments with a gap still make one change of five values; cells 12 and 13 carry the
    // marker.
    ASSERT_EQ(fake.frameChanges.size(), 1u);
    EXPECT_EQ(fake.frameChanges[0].type, 8);
    EXPECT_EQ(fake.frameChanges[0].position, 10);
    EXPECT_EQ(fake.frameChanges[0].values, (Values{1.0, 2.0, U, U, 3.0}));
}

// A stroke from cell 10 to cell 30 rising from -1.05 by 0.1 a cell: it crosses the engine's flat 0
// between cells 20 and 21.
Values risingStroke()
{
    Values v;
    // Index i is cell 10 + i. Index 10 is -0.05 and index 11 is 0.05, so no value hits the
    // engine's 0 and the crossing is unambiguous.
    for (int i = 0; i <= 20; ++i)
        v.push_back(-1.05 + 0.1 * i);
    return v;
}

TEST_F(BufferFixture, AJoinKeepsOnlyTheCellsPastTheCrossingInTheStrokesDirection)
{
    const Values stroke = risingStroke();
    for (const bool leftToRight : {true, false})
    {
        // Both directions share one fake, so the first commit must not be counted in the second.
        fake.frameChanges.clear();
        Values snapshot(100, U);
        snapshot[12] = 7.0; // an edit under the reverted part comes back
        auto buffer = make(snapshot, true, leftToRight ? 0.0 : 500.0);
        // The cells are the same in both passes. Direction comes from the press x against the last
        // point's x: 0 to 300 is rightwards, 500 to 100 leftwards.
        buffer->addSegment(10, stroke, {leftToRight ? 300.0 : 100.0, 0.0});
        EXPECT_EQ(buffer->isLeftToRight(), leftToRight);
        buffer.reset();
        ASSERT_EQ(fake.frameChanges.size(), 1u);
        const Values& committed = fake.frameChanges[0].values;
        ASSERT_EQ(committed.size(), stroke.size());
        for (size_t i = 0; i < stroke.size(); ++i)
        {
            // Rightwards the cells from 21 on are kept, leftwards those up to 20. The commit still
            // spans the whole stroke, with the snapshot's values in the reverted cells. Cell 12 is
            // index 2, so its 7.0 returns only in the rightward pass; leftwards the stroke
            // replaces it.
            const bool kept = leftToRight ? i >= 11 : i <= 10;
            const double reverted = i == 2 ? 7.0 : U;
            EXPECT_EQ(committed[i], kept ? stroke[i] : reverted) << (leftToRight ? "right " : "left ") << i;
        }
    }
}

TEST_F(BufferFixture, AJoinThatNeverCrossesCommitsNothing)
{
    auto buffer = make(Values(100, U), true);
    buffer->addSegment(10, Values(11, 0.5), {200.0, 0.5});
    buffer.reset();
    EXPECT_EQ(fake.count("ChangeFrameParameter"), 0);
    // The engine's curve was read once, from cell 10 for the stroke's 11 cells, so the stroke was
    // dropped after a comparison and not for lack of a curve.
    EXPECT_EQ(fake.count("GetFrameParameter 8 engine 10 11"), 1);
}

TEST_F(BufferFixture, AJoinWithoutTheWholeEngineCurveCommitsTheStrokeAsDrawn)
{
    // The curve ends at cell 14 while the stroke runs to cell 30, so there is no full curve to
    // find a crossing in.
    fake.engineValues[8] = Values(15, 0.0); // short of the stroke's end
    auto buffer = make(Values(100, U), true);
    buffer->addSegment(10, risingStroke(), {300.0, 0.0});
    buffer.reset();
    ASSERT_EQ(fake.frameChanges.size(), 1u);
    EXPECT_EQ(fake.frameChanges[0].values, risingStroke());
}

TEST_F(BufferFixture, ABufferThatOutlivesItsWrapperDropsTheStroke)
{
    auto gone = std::make_unique<RecordingPanelParameters>();
    gone->endPosition = 100;
    auto buffer = std::make_unique<Buffer>(gone.get(), 8, Values(100, U), 0, juce::Point<double>(), false);
    buffer->addSegment(10, {1.0, 2.0}, {110.0, 0.0});
    // The order is the point of the test: the wrapper goes first, while the buffer still holds a
    // run that its destruction would otherwise commit.
    gone.reset();
    buffer.reset(); // under ASan: no call into the freed fake
}

} // namespace
