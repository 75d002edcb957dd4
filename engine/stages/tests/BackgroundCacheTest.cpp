/*
 * Runs two frame caches against a source that records what is asked of it, so the tests can judge
 * both the frames delivered and the reads made to get them. A read that does not wait returns what
 * the cache holds and leaves the rest to a task on a TaskManager worker; polling then picks the
 * frames up, and CancelTask() comes before the record is inspected. The typed tests run on both
 * caches, the plain ones on one cache with no task manager. The last two tests cover the lock that
 * favours readers and the reader that gives a cache a position of its own.
 */
#include "engine/stages/ExclusiveFullParameterCache.h"
#include "engine/stages/ExclusivePartialParameterCache.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/ReaderFirstMutex.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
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

// Polls a non-waiting read until it delivers everything (or gives up after a few seconds).
template <typename Cache>
uint64_t GetWhenFilled(Cache& cache, uint64_t begin, uint64_t count, IParameters<double>& out)
{
    // With 2 ms between polls the limit of 2000 gives a task at least 4 seconds. The last count is
    // returned even when it falls short, so the caller's check shows how far the filling got.
    uint64_t got = 0;
    for (int i = 0; i < 2000 && got < count; ++i)
    {
        // Each poll asks for the whole range again, so `out` is rewritten from its first frame and
        // the count is never a sum over polls.
        got = cache.Get(begin, count, out, false);
        if (got < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
}

// The full and the partial cache share their task protocol.
template <typename Cache>
class BackgroundCache : public ::testing::Test
{
};
using BackgroundCaches = ::testing::Types<ExclusiveFullParameterCache<double>, ExclusivePartialParameterCache<double>>;
TYPED_TEST_SUITE(BackgroundCache, BackgroundCaches);

TYPED_TEST(BackgroundCache, ANonWaitingReadLeavesTheMissingFramesToOneTask)
{
    // The cache is declared after the source and the task manager and is therefore destroyed
    // before them. A cache that outlived either would keep a dangling pointer.
    FrameSource source(1000, 2);
    TaskManager tasks;
    ASSERT_TRUE(tasks.Initialize(1));
    TypeParam cache(&source, 2, &tasks);
    GeneratedParameters<double> out(100, 2);
    EXPECT_EQ(cache.Get(0, 100, out, false), 0u);
    EXPECT_EQ(GetWhenFilled(cache, 0, 100, out), 100u);
    EXPECT_EQ(Rows(out, 100), SourceRows(0, 100, 2));
    // One chunk: the range clamped to 50 .. 200 frames; then the task ends.
    cache.CancelTask();
    // All the polls asked for the same frames, yet the source was read once, so repeated requests
    // do not queue repeated fetches.
    EXPECT_EQ(source.TakeNonEmptyReads(), (Reads{{0, 100}}));

    // A short range still makes a chunk of 50.
    EXPECT_EQ(cache.Get(500, 10, out, false), 0u);
    EXPECT_EQ(GetWhenFilled(cache, 500, 10, out), 10u);
    cache.CancelTask();
    // A record is the first frame and the frame count: {500, 50} covers frames 500 to 549, though
    // only 10 were asked for.
    EXPECT_EQ(source.TakeNonEmptyReads(), (Reads{{500, 50}}));
}

TYPED_TEST(BackgroundCache, LongRangesAreFilledInChunksThatRequeue)
{
    FrameSource source(1000, 1);
    TaskManager tasks;
    ASSERT_TRUE(tasks.Initialize(1));
    TypeParam cache(&source, 1, &tasks);
    GeneratedParameters<double> out(450, 1);
    cache.Get(0, 450, out, false);
    EXPECT_EQ(GetWhenFilled(cache, 0, 450, out), 450u);
    cache.CancelTask();
    // 450 frames are taken as 200 + 200 + 50, each chunk starting where the one before it ended.
    EXPECT_EQ(source.TakeNonEmptyReads(), (Reads{{0, 200}, {200, 200}, {400, 50}}));
}

TYPED_TEST(BackgroundCache, WithoutAnyWorkerTheReaderFillsWhatNoTaskWould)
{
    FrameSource source(40, 1);
    TaskManager tasks;
    ASSERT_TRUE(tasks.Initialize(0));
    TypeParam cache(&source, 1, &tasks);
    GeneratedParameters<double> out(50, 1);
    // With no worker, the same non-waiting call that returns 0 in the tests above delivers at
    // once. The source ends at frame 40, so 40 of the 50 frames arrive.
    EXPECT_EQ(cache.Get(0, 50, out, false), 40u);
    EXPECT_EQ(Rows(out, 40), SourceRows(0, 40, 1));
    EXPECT_EQ(cache.Get(35, 5, out, false), 5u);
}

TYPED_TEST(BackgroundCache, AFailedTaskIsReportedByTheNextRead)
{
    FrameSource source(1000, 1);
    TaskManager tasks;
    ASSERT_TRUE(tasks.Initialize(1));
    TypeParam cache(&source, 1, &tasks);
    source.SetThrowOnRead(true);
    GeneratedParameters<double> out(10, 1);
    EXPECT_EQ(cache.Get(0, 10, out, false), 0u);
    // The worker fails in its own time, so one read could come too early to see it. The exception
    // surfaces in the thread that reads, with the source's message intact.
    EXPECT_EQ(test::MessageOnceRaised<std::runtime_error>([&] { cache.Get(0, 10, out, false); }),
              "FrameSource::Read() Broken.");
    // Reported once; the cache keeps working.
    source.SetThrowOnRead(false);
    // Polling may have left a task behind, which is ended before the waiting read.
    cache.CancelTask();
    EXPECT_EQ(cache.Get(0, 10, out, true), 10u);
}

TYPED_TEST(BackgroundCache, ReleaseCancelsAndForgets)
{
    FrameSource source(1000, 1);
    TaskManager tasks;
    ASSERT_TRUE(tasks.Initialize(2));
    TypeParam cache(&source, 1, &tasks);
    GeneratedParameters<double> out(300, 1);
    cache.Get(0, 300, out, false);
    cache.ReleaseCache();
    // Drops the reads made before the release, however many chunks got through, so that the next
    // check sees new ones only.
    source.TakeReads();
    EXPECT_EQ(cache.Get(0, 5, out, true), 5u);
    // Frames 0 to 4 are fetched again, so nothing survived the release. The waiting read also asks
    // for exactly 5 frames, not for a chunk of 50.
    EXPECT_EQ(source.TakeNonEmptyReads(), (Reads{{0, 5}}));
    const std::string refusal = MessageOf<SynthesizerException>([&] { cache.GetCachedParameterVector(0); });
    EXPECT_NE(refusal.find("::GetCachedParameterVector() This function is not thread safe. Dont call!"),
              std::string::npos);
}

TEST(ExclusiveFullParameterCache, FillsTheGapsAroundHeldFrames)
{
    FrameSource source(1000, 1);
    ExclusiveFullParameterCache<double> cache(&source, 1, nullptr);
    // Holds frames 3 to 5, which leaves two gaps in the range 0 to 9: three frames before them and
    // four after.
    cache.CacheRange(3, 3);
    source.TakeReads();
    GeneratedParameters<double> out(10, 1);
    EXPECT_EQ(cache.Get(0, 10, out, true), 10u);
    EXPECT_EQ(source.TakeReads(), (Reads{{0, 3}, {6, 4}}));
    EXPECT_EQ(Rows(out, 10), SourceRows(0, 10, 1));
}

TEST(ExclusivePartialParameterCache, FillsBeforeAHeldFrameAndCountsIt)
{
    FrameSource source(1000, 1);
    ExclusivePartialParameterCache<double> cache(&source, 1, nullptr);
    cache.CacheRange(9, 1);
    // Lies far past the source's 1000 frames; the request must leave the cache usable for the
    // ranges below.
    cache.CacheRange(500000, 2);
    source.TakeReads();
    // Only frames 7 and 8 are missing. The count of 3 includes frame 9, which was already held.
    EXPECT_EQ(cache.CacheRange(7, 3), 3u);
    EXPECT_EQ(source.TakeReads(), (Reads{{7, 2}}));
    // An upper stage that ends counts only what arrived.
    EXPECT_EQ(cache.CacheRange(995, 10), 5u);
}

TEST(ReaderFirstMutex, AChunkThatTakesTheLockAgainAndAgainLetsAWaitingReaderInFirst)
{
    // The outcome depends on how the threads are scheduled, so one round would prove little.
    for (int round = 0; round < 20; ++round)
    {
        ReaderFirstMutex mutex;
        // Who had the lock, in turn; written under it.
        std::string turns;
        std::atomic<bool> readerDone{false};
        // Held by the main thread until the reader has queued, so neither thread can take a turn
        // early.
        mutex.lock();
        // As a re-queued fill chunk does: takes the lock again right after dropping it.
        std::thread chunks(
            [&]
            {
                while (!readerDone.load())
                {
                    mutex.LockBehindReaders();
                    turns += 'c';
                    mutex.unlock();
                }
            });
        std::thread reader(
            [&]
            {
                mutex.lock();
                turns += 'r';
                mutex.unlock();
                // Ends the chunk loop. Chunks that slip in after the reader do no harm, since only
                // the place of the 'r' is checked.
                readerDone = true;
            });
        while (mutex.GetWaitingCount() == 0)
            std::this_thread::yield();
        mutex.unlock();
        // The reader is joined first because the chunk loop runs until the reader is done. Both
        // joins must precede the look at `turns`, which is then read without the lock.
        reader.join();
        // The chunk goes on after the reader (nothing waits for a wake-up that never comes).
        chunks.join();
        // At most the chunk that was already past the gate when the reader came.
        EXPECT_LE(turns.find('r'), 1u) << turns.substr(0, 20);
    }
}

TEST(ParameterCacheReader, ReadsTheCacheFromItsOwnPositionAndEmptiesItOnOpen)
{
    FrameSource source(100, 2);
    ExclusiveFullParameterCache<double> cache(&source, 2, nullptr);
    ParameterCacheReader<double> first(&cache, &source);
    ParameterCacheReader<double> second(&cache, nullptr);
    TestLabels labels = TestLabels::OfSize(1);
    ASSERT_TRUE(first.Open(labels));
    EXPECT_EQ(source.GetOpens(), 1);
    first.Seek(5, FROM_BEGIN);
    GeneratedParameters<double> out(10, 2);
    EXPECT_EQ(first.Read(10, out), 10u);
    EXPECT_EQ(Rows(out, 10), SourceRows(5, 10, 2));
    EXPECT_EQ(first.GetPosition(), 15);
    source.TakeReads();
    ASSERT_TRUE(second.Open(labels));
    // The second reader starts at its own frame 0 although the first one stands at 15 on the same
    // cache.
    EXPECT_EQ(second.Read(1, out), 1u);
    EXPECT_EQ(source.TakeReads(), (Reads{{0, 1}}));

    GeneratedParameters<double> narrow(1, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { first.Read(1, narrow); }),
              "ParameterCacheReader::Read() Vector length is wrong.");
}

} // namespace
} // namespace hvsinger2
