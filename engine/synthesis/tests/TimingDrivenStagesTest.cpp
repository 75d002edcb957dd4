#include "engine/synthesis/TimingDrivenStages.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/PassThroughParameter.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/synthesis/GenerationSkipper.h"
#include "engine/synthesis/SequenceInterpolator.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;
using Reads = std::vector<ReadRecord>;

// Labels whose one field is the phoneme, matched by patterns of the same one-field format.
struct SkipFixture
{
    LabelAnalyzer analyzer{"*"};
    TestLabels labels{{"a", "sil", "b"}};
    FixedTiming timing{{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}};
    FrameSource source{100, 2};
    GenerationSkipper<double> skipper{&source, &timing, &analyzer, -1.0, 3};
};

TEST(GenerationSkipper, AsksItsUpperStageOnlyForGeneratedStates)
{
    SkipFixture f;
    ASSERT_TRUE(f.skipper.SetSkippingPatterns("sil[0-1]"));
    ASSERT_TRUE(f.skipper.Open(f.labels));
    GeneratedParameters<double> out(18, 2);
    EXPECT_EQ(f.skipper.Read(18, out), 18u);
    EXPECT_EQ(f.source.TakeNonEmptyReads(), (Reads{{0, 6}, {10, 8}}));
    Frames expected = SourceRows(0, 18, 2);
    for (int i = 6; i < 10; ++i)
        expected[i] = {-1.0, -1.0};
    EXPECT_EQ(Rows(out, 18), expected);

    // Ending inside a skipped run leaves the upper stage where generation resumes.
    f.skipper.Seek(0, FROM_BEGIN);
    EXPECT_EQ(f.skipper.Read(8, out), 8u);
    EXPECT_EQ(f.source.GetPosition(), 10);
    EXPECT_EQ(f.skipper.GetPosition(), 8);
    // Past the timing nothing is delivered.
    f.skipper.Seek(18, FROM_BEGIN);
    f.source.TakeReads();
    EXPECT_EQ(f.skipper.Read(4, out), 0u);
    EXPECT_TRUE(f.source.TakeNonEmptyReads().empty());
}

TEST(GenerationSkipper, ParsesPatternsWithTheirStates)
{
    SkipFixture f;
    ASSERT_TRUE(f.skipper.SetSkippingPatterns(" a[2-] ,, b[-0], sil[1] "));
    ASSERT_TRUE(f.skipper.Open(f.labels));
    const std::vector<std::vector<bool>> expected{{false, false, true}, {false, true, false}, {true, false, false}};
    for (uint64_t p = 0; p < 3; ++p)
        for (uint64_t s = 0; s < 3; ++s)
            EXPECT_EQ(f.skipper.IsSkipped(p, s), expected[p][s]) << p << s;

    std::vector<uint64_t> states;
    struct Case
    {
        const char* text;
        bool parses;
        std::vector<uint64_t> states;
    };
    for (const Case& c : {Case{"1-3", true, {1, 2}}, Case{"-1", true, {0, 1}}, Case{"1-", true, {1, 2}},
                          Case{"2", true, {2}}, Case{"2-1", true, {}}, Case{"", false, {}}, Case{"1-2-3", false, {}}})
    {
        states = {99};
        EXPECT_EQ(f.skipper.ParseStateRange(c.text, states), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(states, c.states) << c.text;
        }
    }
    EXPECT_FALSE(f.skipper.SetSkippingPatterns("a]"));
    EXPECT_FALSE(f.skipper.SetSkippingPatterns("a[x-y-z]"));
}

TEST(GenerationSkipper, RefusesUseWhileClosed)
{
    SkipFixture f;
    GeneratedParameters<double> out(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.skipper.Read(1, out); }),
              "GenerationSkipper::Read() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.skipper.Seek(0, FROM_BEGIN); }),
              "GenerationSkipper::Seek() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.skipper.GetPosition(); }),
              "GenerationSkipper::GetPosition() Not opened.");
    ASSERT_TRUE(f.skipper.Open(f.labels));
    GeneratedParameters<double> none(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.skipper.Read(1, none); }),
              "GenerationSkipper::Read() Vector length is zero.");
    f.source.SetSeekLimit(3);
    f.skipper.Seek(4, FROM_BEGIN);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.skipper.Read(1, out); }),
              "GeneratorSkipper::Seek() Failed to seek upper layer.");
}

// A stage that carries state: each frame comes out plus the sum of the frames before it since its
// last seek, so a frame differs with where the reading began.
class RunningSum : public PassThroughParameter<double>, public IStateCarrier
{
public:
    explicit RunningSum(IRandomAccessParameter<double>* upper) : PassThroughParameter<double>(upper) {}

    bool Open(const ILabel& labels) override
    {
        sum_.clear();
        return GetUpper()->Open(labels);
    }
    int64_t Seek(int32_t offset, int32_t origin) override
    {
        sum_.clear();
        return GetUpper()->Seek(offset, origin);
    }
    uint64_t Read(uint64_t count, IParameters<double>& out) override
    {
        const uint64_t got = GetUpper()->Read(count, out);
        sum_.resize(out.GetVectorLength(), 0.0);
        for (uint64_t i = 0; i < got; ++i)
        {
            for (uint64_t c = 0; c < sum_.size(); ++c)
            {
                const double value = out.GetVector(i)[c];
                out.GetVector(i)[c] += sum_[c];
                sum_[c] += value;
            }
        }
        return got;
    }
    std::unique_ptr<StageState> SaveState() const override
    {
        return std::make_unique<StageStateOf<std::vector<double>>>(sum_, sum_.size() * sizeof(double));
    }
    void RestoreState(const StageState& state) override { sum_ = StageStateOf<std::vector<double>>::From(state); }

private:
    std::vector<double> sum_;
};

// Two runs of 120 generated frames around 6 skipped ones (frames 120-125), over a stage that carries
// state; checkpoints every 16 frames when asked.
struct CheckpointFixture
{
    explicit CheckpointFixture(bool checkpoints)
    {
        EXPECT_TRUE(skipper.SetSkippingPatterns("sil"));
        skipper.SetUpperCarriesState(true);
        if (checkpoints)
            skipper.SetCheckpoints({&sum}, 16, 1 << 20);
        EXPECT_TRUE(skipper.Open(labels));
    }
    Frames ReadAt(uint64_t frame, uint64_t count)
    {
        skipper.Seek(static_cast<int32_t>(frame), FROM_BEGIN);
        GeneratedParameters<double> out(count, 2);
        EXPECT_EQ(skipper.Read(count, out), count);
        return Rows(out, count);
    }
    // The frames the upper stage delivered for one read.
    uint64_t UpperFramesFor(uint64_t frame, uint64_t count, const Frames& expected)
    {
        const uint64_t before = skipper.GetUpperFramesRead();
        EXPECT_EQ(ReadAt(frame, count), expected) << "at " << frame;
        return skipper.GetUpperFramesRead() - before;
    }

    LabelAnalyzer analyzer{"*"};
    TestLabels labels{{"a", "sil", "b"}};
    FixedTiming timing{{{40, 40, 40}, {2, 2, 2}, {40, 40, 40}}};
    FrameSource source{246, 2};
    RunningSum sum{&source};
    GenerationSkipper<double> skipper{&sum, &timing, &analyzer, -1.0, 3};
};

Frames InSequence()
{
    CheckpointFixture plain(false);
    return plain.ReadAt(0, 246);
}

Frames Slice(const Frames& frames, uint64_t begin, uint64_t count)
{
    return {frames.begin() + static_cast<int64_t>(begin), frames.begin() + static_cast<int64_t>(begin + count)};
}

TEST(GenerationSkipper, AJumpGoesOnFromTheLastCheckpointOfItsRun)
{
    const Frames expected = InSequence();
    CheckpointFixture f(true);
    EXPECT_EQ(f.ReadAt(0, 246), expected);
    // 16 .. 112 in the first run, 128 .. 240 in the second; none at a run's start.
    EXPECT_EQ(f.skipper.GetCheckpointCount(), 15u);
    EXPECT_EQ(f.skipper.GetCheckpointBytes(), 15 * StageStateOf<std::vector<double>>({}, 16).GetBytes());

    struct Case
    {
        uint64_t frame;
        uint64_t upperFrames;
    };
    // From the checkpoint at 96; at 192; from the second run's start, not from the first run's 112;
    // reading on from where the upper stage stands (132) rather than from 128.
    for (const Case& c : {Case{100, 4 + 5}, Case{200, 8 + 5}, Case{127, 1 + 5}, Case{140, 8 + 5}})
        EXPECT_EQ(f.UpperFramesFor(c.frame, 5, Slice(expected, c.frame, 5)), c.upperFrames) << c.frame;
}

TEST(GenerationSkipper, TellsWhereAJumpReadsItsUpperStageFrom)
{
    struct Case
    {
        uint64_t frame;
        uint64_t first;
    };
    CheckpointFixture f(true);
    // Nothing read yet, so no checkpoint: the run's start (a skipped frame reads nothing before it).
    for (const Case& c : {Case{100, 0}, Case{200, 126}, Case{123, 123}, Case{0, 0}})
        EXPECT_EQ(f.skipper.FirstUpperFrameFor(c.frame), c.first) << c.frame;
    f.ReadAt(0, 246);
    for (const Case& c : {Case{100, 96}, Case{200, 192}, Case{127, 126}, Case{16, 16}, Case{15, 0}})
        EXPECT_EQ(f.skipper.FirstUpperFrameFor(c.frame), c.first) << c.frame;
    // An upper stage without state is sought straight to the frame.
    f.skipper.SetUpperCarriesState(false);
    EXPECT_EQ(f.skipper.FirstUpperFrameFor(100), 100u);
}

TEST(GenerationSkipper, ChangesDropTheCheckpointsTheyReach)
{
    const Frames expected = InSequence();
    CheckpointFixture f(true);
    f.ReadAt(0, 246);
    const auto jump = [&] { return f.UpperFramesFor(110, 1, Slice(expected, 110, 1)); };

    f.skipper.DropCheckpointsFrom(97);
    EXPECT_EQ(jump(), 14u + 1);
    // The way on to 110 keeps 64, 80 and 96 again.
    f.skipper.DropCheckpointsFrom(50);
    EXPECT_EQ(jump(), 62u + 1);
    // Held through a release, a close and an open (a new score drops what it changed itself).
    f.skipper.HoldCheckpoints(true);
    f.skipper.ReleaseCache();
    f.skipper.Close();
    ASSERT_TRUE(f.skipper.Open(f.labels));
    EXPECT_EQ(jump(), 14u + 1);
    f.skipper.HoldCheckpoints(false);
    const uint64_t kept = f.skipper.GetCheckpointCount();
    EXPECT_GT(kept, 0u);
    for (const auto& drop :
         std::vector<std::function<void()>>{[&] { f.skipper.ReleaseCache(); }, [&] { f.skipper.Close(); },
                                            [&] { ASSERT_TRUE(f.skipper.Open(f.labels)); }})
    {
        ASSERT_TRUE(f.skipper.Open(f.labels));
        f.ReadAt(0, 120);
        EXPECT_GT(f.skipper.GetCheckpointCount(), 0u);
        drop();
        EXPECT_EQ(f.skipper.GetCheckpointCount(), 0u);
        EXPECT_EQ(f.skipper.GetCheckpointBytes(), 0u);
    }
    ASSERT_TRUE(f.skipper.Open(f.labels));
    EXPECT_EQ(jump(), 110u + 1);
}

// After a new score, checkpoints that may come from changed frames are restored only once the
// check has dropped those that did change; a non-waiting read, which cannot wait for the check,
// goes on from one before them.
TEST(GenerationSkipper, DoubtedCheckpointsWaitForTheCheck)
{
    const Frames expected = InSequence();
    CheckpointFixture f(true);
    f.ReadAt(0, 246);
    int checks = 0;
    f.skipper.SetCheckpointCheck(
        [&]
        {
            ++checks;
            return uint64_t{97};
        });
    f.skipper.DoubtCheckpointsFrom(64);
    EXPECT_EQ(f.skipper.FirstUpperFrameFor(110), 48u);
    EXPECT_EQ(f.skipper.FirstUpperFrameFor(110, true), 96u);

    f.skipper.Seek(110, FROM_BEGIN);
    GeneratedParameters<double> out(1, 2);
    Availability availability = Availability::kDelivered;
    ASSERT_EQ(f.skipper.ReadAvailable(1, out, availability), 1u);
    EXPECT_EQ(Rows(out, 1), Slice(expected, 110, 1));
    EXPECT_EQ(checks, 0);
    // From 48, the last checkpoint before the doubted ones (the way on keeps 64 .. 96 again, doubted).
    EXPECT_EQ(f.UpperFramesFor(110, 1, Slice(expected, 110, 1)), 14u + 1);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(f.UpperFramesFor(20, 1, Slice(expected, 20, 1)), 4u + 1);
    EXPECT_EQ(f.UpperFramesFor(110, 1, Slice(expected, 110, 1)), 14u + 1);
    EXPECT_EQ(checks, 1);
    // A drop that reaches the doubted ones ends the doubt.
    f.skipper.DoubtCheckpointsFrom(64);
    f.skipper.DropCheckpointsFrom(60);
    EXPECT_EQ(f.UpperFramesFor(110, 1, Slice(expected, 110, 1)), 62u + 1);
    EXPECT_EQ(checks, 1);
}

TEST(PdfParameterAligner, RepeatsEachStatesRowForEveryFrameOfTheState)
{
    FixedTiming timing{{{3, 2}, {1, 1}}};
    FrameSource source(4, 1);
    PdfParameterAligner<double> aligner(&source, &timing, 2);
    TestLabels labels = TestLabels::OfSize(2);
    ASSERT_TRUE(aligner.Open(labels));
    GeneratedParameters<double> out(10, 1);
    EXPECT_EQ(aligner.Read(4, out), 4u);
    EXPECT_EQ(source.TakeNonEmptyReads(), (Reads{{0, 2}}));
    EXPECT_EQ(Rows(out, 4), (Frames{{0.0}, {0.0}, {0.0}, {100.0}}));

    aligner.Seek(3, FROM_BEGIN);
    source.TakeReads();
    EXPECT_EQ(aligner.Read(1, out), 1u);
    EXPECT_EQ(source.TakeNonEmptyReads(), (Reads{{1, 1}}));
    EXPECT_EQ(out.GetVector(0)[0], 100.0);
    // Across phonemes, to the end of the timing.
    aligner.Seek(4, FROM_BEGIN);
    EXPECT_EQ(aligner.Read(10, out), 3u);
    EXPECT_EQ(Rows(out, 3), (Frames{{100.0}, {200.0}, {300.0}}));
    EXPECT_EQ(aligner.Read(1, out), 0u);

    aligner.Close();
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { aligner.Read(1, out); }),
              "Failed to read. PDF Parameter aligner is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { aligner.Seek(0, FROM_BEGIN); }),
              "Failed to seek. PDF Parameter aligner is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { aligner.GetPosition(); }),
              "Failed to get position. PDF Parameter aligner is not opened.");
}

TEST(PositionController, AdvancesByWholePhonemesWithinTheCount)
{
    FixedTiming timing{{{10}, {20}}};
    PositionController<double> controller(&timing);
    GeneratedParameters<double> unused(1, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { controller.Seek(0, FROM_BEGIN); }),
              "Failed to seek. Position controller is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { controller.GetPosition(); }),
              "Failed to get position. Positio controller is not opened.");
    TestLabels labels = TestLabels::OfSize(2);
    ASSERT_TRUE(controller.Open(labels));
    EXPECT_EQ(controller.Read(15, unused), 15u);
    controller.Seek(0, FROM_BEGIN);
    EXPECT_EQ(controller.Read(100, unused), 30u);
    EXPECT_EQ(controller.Read(100, unused), 0u);
}

TEST(SequenceInterpolator, FillsGapsBetweenPresentFramesAndFlagsThem)
{
    FrameSource source(Frames{{5.0}, {kUnsetValue}, {kUnsetValue}, {6.5}});
    const std::vector<double> defaults{9.0};
    SequenceInterpolator<double> interpolator(&source, 1, &defaults, 200);
    TestLabels labels = TestLabels::OfSize(1);
    ASSERT_TRUE(interpolator.Open(labels));
    GeneratedParameters<double> out(5, 2);
    EXPECT_EQ(interpolator.Read(5, out), 4u);
    EXPECT_EQ(Rows(out, 4), (Frames{{5.0, 1.0}, {5.5, 0.0}, {6.0, 0.0}, {6.5, 1.0}}));

    GeneratedParameters<double> wrong(1, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Read(1, wrong); }),
              "SequenceInterpolator::Read() Vector length is wrong.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Seek(0, FROM_END); }),
              "SequenceInterpolator::Seek() Seek from end is not supported.");
}

TEST(SequenceInterpolator, CopiesTheOnlyNeighbourOrTheDefaultOutsideReach)
{
    struct Case
    {
        Frames frames;
        uint64_t reach;
        Frames expected;
    };
    const double u = kUnsetValue;
    for (const Case& c : {
             // Missing to the end: the last present frame.
             Case{{{5.0}, {u}, {u}}, 200, {{5.0, 1.0}, {5.0, 0.0}, {5.0, 0.0}}},
             // Nothing within reach: the default.
             Case{{{u}, {u}}, 200, {{9.0, 0.0}, {9.0, 0.0}}},
             // Neighbours 5 apart with a reach of 3: weight ends at b - W = 2 and a + W = 3; frames 1
             // and 4 see only one neighbour.
             Case{{{0.0}, {u}, {u}, {u}, {u}, {10.0}},
                  3,
                  {{0.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}, {10.0, 0.0}, {10.0, 0.0}, {10.0, 1.0}}},
             // Neighbours 2W apart or more: nothing of the gap is interpolated.
             Case{{{0.0}, {u}, {u}, {u}, {10.0}}, 2, {{0.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}, {10.0, 0.0}, {10.0, 1.0}}},
         })
    {
        FrameSource source(c.frames);
        const std::vector<double> defaults{9.0};
        SequenceInterpolator<double> interpolator(&source, 1, &defaults, c.reach);
        TestLabels labels = TestLabels::OfSize(1);
        ASSERT_TRUE(interpolator.Open(labels));
        GeneratedParameters<double> out(c.frames.size(), 2);
        // One frame at a time: each read narrows its reach to what it needs.
        for (uint64_t i = 0; i < c.frames.size(); ++i)
        {
            GeneratedParameters<double> one(1, 2);
            ASSERT_EQ(interpolator.Read(1, one), 1u);
            std::copy(one.GetVector(0), one.GetVector(0) + 2, out.GetVector(i));
        }
        EXPECT_EQ(Rows(out, c.frames.size()), c.expected) << c.reach;
    }
}

} // namespace
} // namespace hvsinger2
