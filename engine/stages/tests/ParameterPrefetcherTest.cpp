/*
 * Drives a prefetcher over a scripted frame source and checks both the frames delivered and the
 * reads that reached the source. A foreground read moves the position, while a pool task fills the
 * window ahead of it, so the two threads share the source's read log. Tests therefore call
 * CancelTask before they take the log for an exact comparison; without that, a pass still running
 * could add records later. Closing the source's gate or making it throw holds or breaks a task at
 * a known point.
 */
#include "engine/stages/ParameterPrefetcher.h"
#include "engine/stages/ExclusiveFullParameterCache.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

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
using Reads = std::vector<ReadRecord>;

// Waits until the source has been asked for `frame` (or a few seconds have passed).
bool WaitForRead(FrameSource& source, uint64_t frame, Reads& seen)
{
    for (int i = 0; i < 3000; ++i)
    {
        // Taking the records removes them from the source, so they are gathered in `seen`, where
        // the caller can still compare the whole sequence afterwards.
        for (const ReadRecord& read : source.TakeNonEmptyReads())
            seen.push_back(read);
        for (const ReadRecord& read : seen)
        {
            // A read covers a half-open range: {191, 10} covers frame 200 but not 201.
            if (read.begin <= frame && frame < read.begin + read.count)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Member order matters: the prefetcher is built last, from the addresses of the source and the
// pool, and destroyed first, while both still exist.
struct PrefetchFixture
{
    explicit PrefetchFixture(uint64_t length, uint64_t workers = 1) : source(length, 1)
    {
        tasks.Initialize(workers);
        prefetcher.Open(labels);
    }

    TestLabels labels = TestLabels::OfSize(1);
    FrameSource source;
    TaskManager tasks;
    // One value per frame and a window of 200 frames.
    ParameterPrefetcher<double> prefetcher{&source, &tasks, 1, 200, "LF0"};
};

TEST(ParameterPrefetcher, FillsTheWindowAheadInPassesAndServesReadsFromIt)
{
    PrefetchFixture f(1000);
    GeneratedParameters<double> out(10, 1);
    EXPECT_EQ(f.prefetcher.Read(1, out), 1u);
    Reads seen;
    ASSERT_TRUE(WaitForRead(f.source, 200, seen));
    // Stop the task first, then collect what it logged between the wait's last look and the stop.
    f.prefetcher.CancelTask();
    for (const ReadRecord& read : f.source.TakeNonEmptyReads())
        seen.push_back(read);
    // The read itself makes frame 0. The task then fills 1 to 200 in 20 passes of 10, the last one
    // being {191, 10}.
    Reads expected{{0, 1}};
    for (uint64_t begin = 1; begin < 201; begin += 10)
        expected.push_back({begin, 10});
    EXPECT_EQ(seen, expected);

    // The position is now 1, so this takes frames 1 to 10. Any new pass has to start where the
    // filled window ended, at 201.
    EXPECT_EQ(f.prefetcher.Read(10, out), 10u);
    EXPECT_EQ(Rows(out, 10), SourceRows(1, 10, 1));
    f.prefetcher.CancelTask();
    for (const ReadRecord& read : f.source.TakeNonEmptyReads())
        EXPECT_GE(read.begin, 201u) << "frames 1 to 10 came from the cache";

    // Back to 0: the cached frames go, and frame 0 is read again, by the background task the seek
    // starts or by the read itself, whichever comes first.
    EXPECT_EQ(f.prefetcher.Seek(0, FROM_BEGIN), 0);
    EXPECT_EQ(f.prefetcher.Read(1, out), 1u);
    f.prefetcher.CancelTask();
    EXPECT_EQ(Rows(out, 1), SourceRows(0, 1, 1));
    const Reads again = f.source.TakeNonEmptyReads();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().begin, 0u);
}

TEST(ParameterPrefetcher, ReadsComeShortOnlyAtTheEndWhetherEnabledOrNot)
{
    PrefetchFixture f(1000);
    f.source.CloseGate();
    // The seek starts the task, which now waits inside the upper stage.
    f.prefetcher.Seek(1, FROM_BEGIN);
    Reads seen;
    // The source logs a read before it waits at the gate, so seeing frame 1 here proves that the
    // task is already inside.
    ASSERT_TRUE(WaitForRead(f.source, 1, seen));
    f.prefetcher.SetPrefetchEnabled(false);
    GeneratedParameters<double> out(10, 1);
    // The gate needs a thread of its own, because the read below keeps this one busy until the
    // source can deliver.
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            f.source.OpenGate();
        });
    // Disabled, the read still takes over from the task and delivers all it was asked for.
    EXPECT_EQ(f.prefetcher.Read(10, out), 10u);
    opener.join();
    EXPECT_EQ(Rows(out, 10), SourceRows(1, 10, 1));

    // And it starts no task of its own: only the frames read are made.
    f.prefetcher.CancelTask();
    // Discards the log so far, so that the last check sees just the reads caused by the next call.
    f.source.TakeNonEmptyReads();
    EXPECT_EQ(f.prefetcher.Read(5, out), 5u);
    // Gives a task started by mistake time to show up in the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    f.prefetcher.CancelTask();
    // The position was 1 + 10 = 11, and the read of 5 goes to the source as exactly 5 frames, not
    // rounded up to a pass of 10.
    EXPECT_EQ(f.source.TakeNonEmptyReads(), (Reads{{11, 5}}));
}

TEST(ParameterPrefetcher, ReadAvailableTellsFramesBeingMadeFromTheEnd)
{
    PrefetchFixture f(50);
    f.prefetcher.SetPrefetchEnabled(false);
    f.source.CloseGate();
    GeneratedParameters<double> out(10, 1);
    // Starts with a value other than the expected one, so the check below proves that the call
    // sets it.
    Availability availability = Availability::kDelivered;
    // The call returns although the gate is closed, so the frames are made in the background even
    // with prefetching disabled. Nothing is delivered and the position stays put.
    EXPECT_EQ(f.prefetcher.ReadAvailable(10, out, availability), 0u);
    EXPECT_EQ(availability, Availability::kNotReady);
    EXPECT_EQ(f.prefetcher.GetPosition(), 0);
    f.source.OpenGate();

    std::vector<std::vector<double>> rows;
    uint64_t notReady = 0;
    // Only polls without a result count towards the limit. At 1 ms or more each, a stream that
    // never ends gives up after some ten seconds and fails the check for kEnded.
    while (notReady < 10000)
    {
        const uint64_t got = f.prefetcher.ReadAvailable(10, out, availability);
        const std::vector<std::vector<double>> part = Rows(out, got);
        // Appended before availability is looked at, so frames that arrive together with kEnded
        // are not lost.
        rows.insert(rows.end(), part.begin(), part.end());
        if (availability == Availability::kEnded)
            break;
        if (availability == Availability::kNotReady)
        {
            ++notReady;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(availability, Availability::kEnded);
    EXPECT_EQ(rows, SourceRows(0, 50, 1));
    EXPECT_EQ(f.prefetcher.GetPosition(), 50);
}

TEST(ParameterPrefetcher, RemembersWhereTheStreamEnds)
{
    PrefetchFixture f(50);
    GeneratedParameters<double> out(100, 1);
    EXPECT_EQ(f.prefetcher.Read(100, out), 50u);
    f.source.TakeReads();
    f.prefetcher.Seek(10, FROM_BEGIN);
    EXPECT_EQ(f.prefetcher.Read(5, out), 5u);
    f.prefetcher.CancelTask();
    // A window of 200 from here would reach past 200, but the end found by the first read caps it
    // at 50.
    for (const ReadRecord& read : f.source.TakeNonEmptyReads())
        EXPECT_LE(read.begin + read.count, 50u);
    // Seeking past the end is accepted; the read there simply delivers nothing.
    f.prefetcher.Seek(60, FROM_BEGIN);
    EXPECT_EQ(f.prefetcher.Read(5, out), 0u);
}

TEST(ParameterPrefetcher, ChecksTheWidthAndReportsAFailedTask)
{
    PrefetchFixture f(1000);
    GeneratedParameters<double> wide(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.prefetcher.Read(1, wide); }),
              "ParameterPrefetcher::Read() Vector length is wrong.");
    GeneratedParameters<double> out(10, 1);
    EXPECT_EQ(f.prefetcher.Read(1, out), 1u);
    // Stops the healthy task before the source begins to throw, so that the failure belongs to the
    // seek below.
    f.prefetcher.CancelTask();
    f.source.SetThrowOnRead(true);
    // Frame 300 lies beyond the window filled from frame 1, so it must come from the source. The
    // exception raised there reaches the caller of Read with its message unchanged.
    f.prefetcher.Seek(300, FROM_BEGIN);
    f.prefetcher.SetPrefetchEnabled(false);
    EXPECT_EQ(test::MessageOnceRaised<std::runtime_error>([&] { f.prefetcher.Read(1, out); }),
              "FrameSource::Read() Broken.");
    f.source.SetThrowOnRead(false);
}

TEST(ParameterPrefetcher, ManyWorkersAndRandomSeeksStillDeliverTheRightFrames)
{
    // A prefetcher over a full cache, both with tasks, read the way the vocoder side reads.
    FrameSource source(3000, 2);
    TaskManager tasks;
    ASSERT_TRUE(tasks.Initialize(4));
    ExclusiveFullParameterCache<double> full(&source, 2, &tasks);
    ParameterCacheReader<double> reader(&full, &source);
    ParameterPrefetcher<double> prefetcher(&reader, &tasks, 2, 300, "MGC");
    TestLabels labels = TestLabels::OfSize(1);
    ASSERT_TRUE(prefetcher.Open(labels));
    // A fixed seed repeats the same seeks and counts in each run; only the thread timing varies.
    std::mt19937 random(7);
    GeneratedParameters<double> out(40, 2);
    for (int i = 0; i < 300; ++i)
    {
        // Between seeks, 25 reads of up to 40 frames can cover 1000, so a start near 2900 may run
        // into the end at 3000. That is why `got` may be below `count`.
        if (i % 25 == 0)
            prefetcher.Seek(static_cast<int32_t>(random() % 2900), FROM_BEGIN);
        prefetcher.SetPrefetchEnabled(i % 7 != 0);
        // Taken before the read, which advances it; the expected rows start here.
        const uint64_t position = static_cast<uint64_t>(prefetcher.GetPosition());
        const uint64_t count = 1 + random() % 40;
        const uint64_t got = prefetcher.Read(count, out);
        ASSERT_LE(got, count);
        ASSERT_EQ(Rows(out, got), SourceRows(position, got, 2)) << i;
        if (i % 50 == 0)
        {
            // Order matters: the prefetcher's task reads through the full cache, so it stops
            // first, then the cache's own task, and only then are the frames released.
            prefetcher.CancelTask();
            full.CancelTask();
            full.ReleaseCache();
        }
    }
    // Closed explicitly because `labels` is declared after the prefetcher and so is destroyed
    // before it.
    prefetcher.Close();
}

} // namespace
} // namespace hvsinger2
