#include "engine/signal/PackageGenerator.h"
#include "engine/signal/VibratoAdder.h"
#include "engine/signal/VibratoManager.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::ReadRecord;
using test::SourceRows;
using Table = std::vector<std::vector<double>>;

AnalyzedLabel Phonemes(const std::vector<const char*>& phonemes)
{
    std::vector<test::SungLabel> labels;
    for (const char* phoneme : phonemes)
        labels.push_back({phoneme, "C4"});
    return test::SingingLabels(labels);
}

TEST(PackageGenerator, LabelsMatchingADividePatternStartPackages)
{
    FrameSource source(10, 1);
    FixedTiming timing(std::vector<std::vector<uint32_t>>{{1}});
    PackageGenerator packages(&source, &timing, &test::SingingAnalyzer(), 1);
    EXPECT_TRUE(packages.SetDividePatterns(" *-pau+* , ,*-sil+*,"));
    EXPECT_TRUE(packages.SetKeepPatterns(""));

    const AnalyzedLabel phrase = Phonemes({"a", "b", "pau", "c", "d", "sil", "e"});
    ASSERT_TRUE(packages.Open(phrase));
    EXPECT_EQ(packages.GetPackageStarts(), (std::vector<uint64_t>{0, 2, 5}));
    EXPECT_EQ(packages.GetPackageOfLabels(), (std::vector<uint64_t>{0, 0, 1, 1, 1, 2, 2}));

    // A first label that divides leaves the first package empty.
    const AnalyzedLabel leading = Phonemes({"pau", "a", "b"});
    ASSERT_TRUE(packages.Open(leading));
    EXPECT_EQ(packages.GetPackageStarts(), (std::vector<uint64_t>{0, 0}));
    EXPECT_EQ(packages.GetPackageOfLabels(), (std::vector<uint64_t>{1, 1, 1}));

    // Without patterns everything is one package; a pattern that does not fit the format is refused.
    EXPECT_TRUE(packages.SetDividePatterns(""));
    ASSERT_TRUE(packages.Open(phrase));
    EXPECT_EQ(packages.GetPackageStarts(), (std::vector<uint64_t>{0}));
    EXPECT_FALSE(packages.SetDividePatterns("*-a+*,no fields here"));
}

TEST(PackageGenerator, ReadsWholePackagesFromTheSource)
{
    // Packages of labels [0, 2), [2, 4), [4, 5): frames [0, 5), [5, 9), [9, 12).
    FrameSource source(12, 2);
    FixedTiming timing({{2}, {3}, {1}, {3}, {3}});
    PackageGenerator packages(&source, &timing, &test::SingingAnalyzer(), 2);
    ASSERT_TRUE(packages.SetDividePatterns("*-pau+*"));
    const AnalyzedLabel labels = Phonemes({"a", "b", "pau", "c", "pau"});
    GeneratedParameters<double> out(12, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { packages.Read(1, out); }), "PackageGenerator::Read() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { packages.Seek(0, FROM_BEGIN); }),
              "PackageGenerator::Seek() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { packages.GetPosition(); }),
              "PackageGenerator::GetPosition() Not opened.");
    ASSERT_TRUE(packages.Open(labels));

    ASSERT_EQ(packages.Seek(6, FROM_BEGIN), 6);
    source.TakeReads();
    ASSERT_EQ(packages.Read(4, out), 4u);
    EXPECT_EQ(test::Rows(out, 4), SourceRows(6, 4, 2));
    EXPECT_EQ(source.TakeNonEmptyReads(), (std::vector<ReadRecord>{{5, 4}, {9, 3}}));
    // Frames of a cached package come from the cache.
    ASSERT_EQ(packages.Seek(-1, FROM_CURRENT), 9);
    ASSERT_EQ(packages.Read(10, out), 3u);
    EXPECT_TRUE(source.TakeNonEmptyReads().empty());
    EXPECT_EQ(packages.GetPosition(), 12);

    GeneratedParameters<double> narrow(1, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { packages.Read(1, narrow); }),
              "PackageGenerator::Read() Dimension of parameter is wrong.");
}

TEST(PackageGenerator, StopsWhereTimingOrTheSourceEnds)
{
    FrameSource source(7, 1);
    FixedTiming timing({{4}, {4}});
    PackageGenerator packages(&source, &timing, &test::SingingAnalyzer(), 1);
    const AnalyzedLabel labels = Phonemes({"a", "b"});
    ASSERT_TRUE(packages.Open(labels));
    GeneratedParameters<double> out(10, 1);
    // The source gives 7 of the package's 8 frames.
    EXPECT_EQ(packages.Read(10, out), 7u);
    EXPECT_EQ(packages.GetPosition(), 7);

    // Without timing beyond the first phoneme, the package ends with it.
    timing.SetUndecidedFrom(4);
    ASSERT_TRUE(packages.Open(labels));
    EXPECT_EQ(packages.Read(10, out), 4u);
}

TEST(VibratoManager, AFrameHasTheSameVibratoWhereverReadingStarts)
{
    // Two packages of 60 frames; voiced, with vibrato everywhere.
    const AnalyzedLabel labels = Phonemes({"a", "b", "pau", "c"});
    FixedTiming timing({{30}, {30}, {30}, {30}});
    FrameSource logF0(Table(120, {5.0}));
    Table vibrato(120, {100.0, 6.0});
    FrameSource depthRate(vibrato);
    VibratoManager manager(&logF0, &depthRate, &timing, &test::SingingAnalyzer(), 0.005);
    ASSERT_TRUE(manager.SetDividePatterns("*-pau+*"));
    EXPECT_FALSE(manager.SetKeepPatterns("no fields here"));
    ASSERT_TRUE(manager.Open(labels));

    GeneratedParameters<double> all(120, 1);
    ASSERT_EQ(manager.Read(120, all), 120u);
    // Each package fades in from its own first frame.
    EXPECT_EQ(all.GetVector(0)[0], 5.0);
    EXPECT_EQ(all.GetVector(60)[0], 5.0);
    EXPECT_NE(all.GetVector(61)[0], 5.0);

    for (const int32_t start : {75, 20, 100, 59, 0})
    {
        manager.ReleaseCache();
        ASSERT_EQ(manager.Seek(start, FROM_BEGIN), start);
        GeneratedParameters<double> part(15, 1);
        ASSERT_EQ(manager.Read(15, part), 15u);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(part.GetVector(i)[0], all.GetVector(start + i)[0]) << start + i;
    }
}

// A package's vibrato is made only as far as its reader needs, in runs that end at an unvoiced frame:
// reading any way (frame by frame, in pieces, from anywhere) gives exactly what the adder gives over
// the whole package, a read early in the package leaves its end unread and a read late in it its
// start.
TEST(VibratoManager, ReadsRunsBetweenUnvoicedFramesAndGivesWhatTheWholePackageGives)
{
    // One package of 1200 frames: voiced stretches with a changing vibrato, cut by unvoiced gaps of
    // one frame and of three.
    constexpr uint64_t kFrames = 1200;
    Table logF0(kFrames, {5.0});
    Table vibrato(kFrames, {60.0, 5.5});
    for (uint64_t f = 0; f < kFrames; ++f)
    {
        vibrato[f] = {40.0 + static_cast<double>(f % 37), 4.5 + 0.01 * static_cast<double>(f % 50)};
        logF0[f] = {5.0 + 0.001 * static_cast<double>(f % 90)};
        if (f % 150 == 70)
            logF0[f] = {kUnsetValue};
        if (f % 230 >= 120 && f % 230 < 123)
            logF0[f] = {kUnsetValue};
    }
    const AnalyzedLabel labels = Phonemes({"a", "b", "c", "d"});
    FixedTiming timing({{300}, {300}, {300}, {300}});

    // The reference: the adder over the whole package in one read.
    FrameSource wholeLogF0(logF0);
    FrameSource wholeVibrato(vibrato);
    VibratoAdder adder(&wholeLogF0, &wholeVibrato, 0.005);
    ASSERT_TRUE(adder.Open(labels));
    GeneratedParameters<double> whole(kFrames, 1);
    ASSERT_EQ(adder.Read(kFrames, whole), kFrames);

    FrameSource partLogF0(logF0);
    FrameSource partVibrato(vibrato);
    VibratoManager manager(&partLogF0, &partVibrato, &timing, &test::SingingAnalyzer(), 0.005);
    ASSERT_TRUE(manager.Open(labels));
    GeneratedParameters<double> one(1, 1);
    partLogF0.TakeReads();
    ASSERT_EQ(manager.Read(1, one), 1u);
    EXPECT_EQ(one.GetVector(0)[0], whole.GetVector(0)[0]);
    uint64_t furthest = 0;
    for (const ReadRecord& read : partLogF0.TakeNonEmptyReads())
        furthest = std::max(furthest, read.begin + read.count);
    EXPECT_LT(furthest, kFrames / 2) << "the first frame needs only its run";
    // A read late in the package starts at the last unvoiced frame before it, not at the package's start.
    manager.ReleaseCache();
    ASSERT_EQ(manager.Seek(1100, FROM_BEGIN), 1100);
    ASSERT_EQ(manager.Read(1, one), 1u);
    EXPECT_EQ(one.GetVector(0)[0], whole.GetVector(1100)[0]);
    uint64_t earliest = kFrames;
    for (const ReadRecord& read : partLogF0.TakeNonEmptyReads())
        earliest = std::min(earliest, read.begin);
    EXPECT_GT(earliest, kFrames / 2);

    for (const uint64_t piece : {1u, 7u, 64u, 333u})
    {
        for (const int32_t start : {0, 69, 121, 500, 1100})
        {
            manager.ReleaseCache();
            ASSERT_EQ(manager.Seek(start, FROM_BEGIN), start);
            GeneratedParameters<double> part(piece, 1);
            for (uint64_t f = static_cast<uint64_t>(start); f < kFrames;)
            {
                const uint64_t got = manager.Read(piece, part);
                ASSERT_GT(got, 0u);
                for (uint64_t i = 0; i < got; ++i)
                    ASSERT_EQ(part.GetVector(i)[0], whole.GetVector(f + i)[0]) << piece << " " << start << " " << f + i;
                f += got;
            }
        }
    }
}

} // namespace
} // namespace hvsinger2
