/*
 * Checks two stages that sit on top of a frame stream: one keeps recently read frames so that a
 * caller can step back, the other pulls log F0 towards the pitch of the sung note. Scripted
 * sources play the upper stages; they record the reads made on them and can be told to refuse an
 * open or to fall short on a seek. The cache test drives shared sources through reads, seeks and a
 * release, so each step there relies on the position and window left by the one before. The pitch
 * tests mostly build a new chain for each run and compare the resulting curves.
 */
#include "engine/signal/NoteTone.h"
#include "engine/signal/PastParameterCache.h"
#include "engine/signal/TunelessController.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::ReadRecord;
using test::Rows;
using test::SourceRows;
using Table = std::vector<std::vector<double>>;

const test::TestLabels kLabels = test::TestLabels::OfSize(1);

TEST(PastParameterCache, ServesWhatItKeptAndReadsTheRestFromItsSource)
{
    FrameSource source(30, 2);
    PastParameterCache plain(&source, 2);
    ASSERT_TRUE(plain.Open(kLabels));
    GeneratedParameters<double> out(10, 2);
    ASSERT_EQ(plain.Read(10, out), 10u);
    EXPECT_EQ(Rows(out, 10), SourceRows(0, 10, 2));
    // Without history nothing is kept: stepping back reads the source again.
    EXPECT_EQ(plain.GetWindowBegin(), plain.GetWindowEnd());
    EXPECT_EQ(plain.Seek(-4, FROM_CURRENT), 6);
    // Empties the source's record, so that the check below sees just the read made after stepping
    // back.
    source.TakeReads();
    ASSERT_EQ(plain.Read(4, out), 4u);
    EXPECT_EQ(Rows(out, 4), SourceRows(6, 4, 2));
    EXPECT_EQ(source.TakeNonEmptyReads(), (std::vector<ReadRecord>{{6, 4}}));

    // With a history of 5 the window after ten frames is [5, 10): frame 4 has dropped out and
    // frame 9 is still held.
    PastParameterCache kept(&source, 2, PastParameterCache::kBlockLength, 5);
    ASSERT_TRUE(kept.Open(kLabels));
    source.TakeReads();
    ASSERT_EQ(kept.Read(10, out), 10u);
    EXPECT_EQ(kept.GetWindowBegin(), 5u);
    EXPECT_EQ(kept.GetWindowEnd(), 10u);
    EXPECT_EQ(kept.GetVector(4), nullptr);
    ASSERT_NE(kept.GetVector(9), nullptr);
    EXPECT_EQ(kept.GetVector(9)[1], FrameSource::ValueAt(9, 1));
    EXPECT_EQ(kept.Seek(7, FROM_BEGIN), 7);
    // Frames 7 to 12 are wanted. 7, 8 and 9 come out of the window, so the source is asked for
    // just three frames from 10 on. The record also shows the first read of ten, because it was
    // not emptied in between.
    ASSERT_EQ(kept.Read(6, out), 6u);
    EXPECT_EQ(Rows(out, 6), SourceRows(7, 6, 2));
    EXPECT_EQ(source.TakeNonEmptyReads(), (std::vector<ReadRecord>{{0, 10}, {10, 3}}));
    EXPECT_EQ(kept.GetWindowBegin(), 8u);
    EXPECT_EQ(kept.GetWindowEnd(), 13u);

    kept.ReleaseCache();
    EXPECT_EQ(kept.GetVector(12), nullptr);
    // Frames 10 and 11 were in the window before the release; now they have to come from the
    // source again.
    ASSERT_EQ(kept.Seek(10, FROM_BEGIN), 10);
    ASSERT_EQ(kept.Read(2, out), 2u);
    EXPECT_EQ(source.TakeNonEmptyReads(), (std::vector<ReadRecord>{{10, 2}}));

    GeneratedParameters<double> wrong(1, 3);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { kept.Read(1, wrong); }),
              "PastParameterCache() Parameter vector length is not expected.");
    source.SetSeekLimit(3);
    // Frame 5 is no longer held, so the source has to move back to it and stops short at its
    // limit. The failure surfaces at the next Read, not at this Seek.
    kept.Seek(5, FROM_BEGIN);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { kept.Read(1, out); }),
              "PastParameterCache::Read() Failed to seek. Seeked offset is not expected.");
}

class TunelessControllerTest : public ::testing::Test
{
protected:
    // A4 for 40 frames, then a rest for 10.
    const AnalyzedLabel labels_ = test::SingingLabels({{"a", "A4"}, {"sil"}});
    FixedTiming timing_{{{40}, {10}}};
    // 57 has to be the number of the A4 in labels_ (4 x 12 + 9), since the tests compare the
    // pulled curve with this value.
    const double note_ = NoteNumberToLogF0(57);

    // Builds a fresh source, weight stream and controller each time, so no run inherits a position
    // or history from another. The default count of 100 exceeds the 50 frames of the curves; the
    // size of the result is therefore the number of frames that were really read.
    std::vector<double> Run(const Table& logF0, double weight, uint64_t from = 0, uint64_t count = 100)
    {
        FrameSource source(logF0);
        ConstantParameterGenerator<double> weights;
        weights.SetConstant({weight});
        TunelessController controller(&source, &weights, &timing_, test::SingingToneExtractor(), 1, 0);
        EXPECT_TRUE(controller.Open(labels_));
        controller.Seek(static_cast<int32_t>(from), FROM_BEGIN);
        GeneratedParameters<double> out(count, 1);
        const uint64_t got = controller.Read(count, out);
        std::vector<double> values;
        for (uint64_t i = 0; i < got; ++i)
            values.push_back(out.GetVector(i)[0]);
        return values;
    }
};

TEST_F(TunelessControllerTest, PullsSteadyFramesOfANoteTowardsItsPitch)
{
    // Flat at note + 0.1: the variance is held at 0.0001, so the pull is -0.2 ln(0.0001) w.
    const double x = note_ + 0.1;
    const Table flat(50, {x});
    const double strength = -0.2 * std::log(0.0001);
    // The strength is about 1.842. Weight 0.5 gives a pull of 0.921, which leaves about 0.008 of
    // the 0.1 offset; 0.6 gives 1.105 and is capped at 1, landing exactly on the note. A negative
    // weight pushes away from the note: -0.5 widens the offset to about 0.192.
    const struct
    {
        double weight;
        double expected;
    } cases[] = {
        {0.0, x},
        {1.0, note_},
        {0.5, (1 - 0.5 * strength) * x + 0.5 * strength * note_},
        {0.6, note_}, // 0.6 x 1.842 > 1
        {-0.5, (1 + 0.5 * strength) * x - 0.5 * strength * note_},
    };
    for (const auto& c : cases)
    {
        const std::vector<double> out = Run(flat, c.weight);
        ASSERT_EQ(out.size(), 50u) << c.weight;
        for (uint64_t i = 0; i < 40; ++i)
            ASSERT_DOUBLE_EQ(out[i], c.expected) << c.weight << " frame " << i;
        for (uint64_t i = 40; i < 50; ++i)
            ASSERT_EQ(out[i], x) << "the rest has no note";
    }

    // A curve that moves by 2 either way has a variance of at least 1: only weight 1 pulls it.
    Table moving;
    // With a variance of 1 or more, -0.2 ln(variance) is zero or negative, so weight 0.9 must
    // leave the frames exactly as they were. Weight 1 reaches the note all the same, so it cannot
    // come from that formula.
    for (int f = 0; f < 50; ++f)
        moving.push_back({note_ + (f % 2 == 0 ? 2.0 : -2.0)});
    const std::vector<double> loose = Run(moving, 0.9);
    for (uint64_t i = 0; i < 40; ++i)
        EXPECT_EQ(loose[i], moving[i][0]) << i;
    EXPECT_EQ(Run(moving, 1.0)[7], note_);
}

TEST_F(TunelessControllerTest, TheWindowReachesTwentyFramesEachWayAsFarAsTheStreamGoes)
{
    // Flat for frames 0-19, a step at frame 20: frame 0's window (itself and the 19 after it) is
    // flat, frame 1's reaches the step.
    Table step(50, {note_ + 0.1});
    for (int f = 20; f < 50; ++f)
        step[f][0] = note_ + 0.3;
    // Weight 0.6 is just enough to cap the pull over a flat window. Frame 1's window holds 19
    // values at 0.1 and one at 0.3, a variance of about 0.0019, so the pull drops to about 0.75
    // and the frame stays above the note.
    const std::vector<double> out = Run(step, 0.6);
    ASSERT_EQ(out.size(), 50u);
    EXPECT_EQ(out[0], note_);
    EXPECT_GT(out[1], note_);

    // Reading from the middle sees the same look-back as a straight read.
    const std::vector<double> middle = Run(step, 0.6, 25, 10);
    ASSERT_EQ(middle.size(), 10u);
    for (uint64_t i = 0; i < 10; ++i)
        EXPECT_EQ(middle[i], out[25 + i]) << i;
    // Past the stream's end only the frames that exist come back.
    EXPECT_EQ(Run(step, 0.6, 45, 10).size(), 5u);
    EXPECT_TRUE(Run(step, 0.6, 50, 10).empty());
}

TEST_F(TunelessControllerTest, Failures)
{
    // The weights end after three frames, inside the read of five below, while the source could
    // still deliver.
    FrameSource source(Table(10, {1.0}));
    FrameSource weights(Table(3, {0.5}));
    TunelessController controller(&source, &weights, &timing_, test::SingingToneExtractor(), 1, 0);
    ASSERT_TRUE(controller.Open(labels_));
    GeneratedParameters<double> out(5, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { controller.Read(5, out); }),
              "Failed to read weight in tuneless controller.");
    GeneratedParameters<double> narrow(5, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { controller.Read(5, narrow); }),
              "TunelessController::Read() Dimension of parameters is wrong.");
    // As with the cache, the seek is accepted and the weight stream's failure to follow is
    // reported by the next Read.
    weights.SetSeekLimit(0);
    controller.Seek(2, FROM_BEGIN);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { controller.Read(1, out); }),
              "Failed to seek weight generator in tuneless controller.");

    // An extractor without tone support passes Open and is rejected at the first Read.
    TunelessController untoned(&source, &weights, &timing_, LabelContextExtractor(), 1, 0);
    ASSERT_TRUE(untoned.Open(labels_));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { untoned.Read(1, out); }),
              "Tone extractor in tuneless controller is invalid.");
    weights.SetOpenResult(false);
    EXPECT_FALSE(untoned.Open(labels_));
}

} // namespace
} // namespace hvsinger2
