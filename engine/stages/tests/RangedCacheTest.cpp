/*
 * Runs the same checks on both ranged caches, comparing the frames they return and the reads they
 * send to the upper stage. CacheRange moves a half-open window [begin, end), keeps the frames that
 * the old and new windows share and reads the rest; Get then copies frames out, going to the upper
 * stage only when its last argument is true. Taking the source's log between calls assigns each
 * read to the call that caused it.
 */
#include "engine/stages/ExclusiveParameterCache.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterCache.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using test::ReadRecord;
using test::Rows;
using test::SourceRows;
using Reads = std::vector<ReadRecord>;

// The two ranged caches behave alike; the thread-safe one only adds locks.
template <typename Cache>
class RangedCache : public ::testing::Test
{
};
using RangedCaches = ::testing::Types<ParameterCache<double>, ExclusiveParameterCache<double>>;
// Builds each TYPED_TEST below once per cache type, with TypeParam naming the cache.
TYPED_TEST_SUITE(RangedCache, RangedCaches);

TYPED_TEST(RangedCache, CachesExactlyTheAskedWindowReadingOnlyWhatItLacks)
{
    FrameSource source(1000, 2);
    TypeParam cache(&source, 2);
    EXPECT_EQ(cache.CacheRange(10, 10), 10u);
    EXPECT_EQ(cache.CacheRange(15, 10), 10u);
    // Moving from [10, 20) to [15, 25) keeps 15 to 19, so the second call reads just 20 to 24.
    EXPECT_EQ(source.TakeReads(), (Reads{{10, 10}, {20, 5}}));
    EXPECT_EQ(cache.GetBegin(), 15u);
    EXPECT_EQ(cache.GetEnd(), 25u);
    // Moving back reads only the frames before the window.
    EXPECT_EQ(cache.CacheRange(12, 5), 5u);
    // [12, 17) against the held [15, 25): 12 to 14 are missing, 15 and 16 are kept and the tail
    // from 17 on is dropped.
    EXPECT_EQ(source.TakeReads(), (Reads{{12, 3}}));
    // No overlap with the old window, so all five frames are read.
    EXPECT_EQ(cache.CacheRange(100, 5), 5u);
    EXPECT_EQ(source.TakeReads(), (Reads{{100, 5}}));
    EXPECT_EQ(cache.GetBegin(), 100u);

    GeneratedParameters<double> out(5, 2);
    EXPECT_EQ(cache.Get(100, 5, out, false), 5u);
    EXPECT_EQ(Rows(out, 5), SourceRows(100, 5, 2));
    EXPECT_TRUE(source.TakeReads().empty());
}

TYPED_TEST(RangedCache, SlidingWindowsKeepEveryHeldFrameInPlace)
{
    // Windows that move forward and back, near and beyond the re-base distance.
    FrameSource source(5000, 3);
    TypeParam cache(&source, 3);
    GeneratedParameters<double> out(600, 3);
    struct Window
    {
        uint64_t start;
        uint64_t length;
    };
    // Held frames that span more than the distance moved catch a move done in the wrong order.
    for (auto [start, length] :
         {Window{0, 600}, Window{260, 600}, Window{300, 60}, Window{290, 60}, Window{700, 300}, Window{650, 60},
          Window{651, 60}, Window{2000, 600}, Window{1800, 600}, Window{1000, 60}, Window{1001, 300}, Window{1300, 60}})
    {
        ASSERT_EQ(cache.CacheRange(start, length), length) << start;
        // Drops the reads made by the fill, so that the empty log below shows that Get was served
        // from the cache alone.
        source.TakeReads();
        ASSERT_EQ(cache.Get(start, length, out, false), length) << start;
        ASSERT_EQ(Rows(out, length), SourceRows(start, length, 3)) << start;
        EXPECT_TRUE(source.TakeReads().empty());
    }
}

TYPED_TEST(RangedCache, CompleteReadsFillTheGapsFromTheUpperStageWithoutKeepingThem)
{
    FrameSource source(100, 1);
    TypeParam cache(&source, 1);
    cache.CacheRange(10, 5);
    source.TakeReads();
    GeneratedParameters<double> out(20, 1);
    EXPECT_EQ(cache.Get(5, 20, out, true), 20u);
    EXPECT_EQ(Rows(out, 20), SourceRows(5, 20, 1));
    // The 20 frames are 5 to 9 from above, 10 to 14 from the window and 15 to 24 from above. The
    // window's end stays at 15, so the extra frames were not stored.
    EXPECT_EQ(source.TakeReads(), (Reads{{5, 5}, {15, 10}}));
    EXPECT_EQ(cache.GetEnd(), 15u);
    // Not complete: nothing before the window, the held part from inside it.
    EXPECT_EQ(cache.Get(9, 3, out, false), 0u);
    EXPECT_EQ(cache.Get(12, 10, out, false), 3u);
    EXPECT_EQ(cache.Get(12, 0, out, true), 0u);
}

TYPED_TEST(RangedCache, AnUpperStageThatEndsEarlyShortensTheWindow)
{
    FrameSource source(12, 1);
    TypeParam cache(&source, 1);
    // The source has frames 0 to 11, so only 10 and 11 exist and the window's end becomes 12
    // instead of 15.
    EXPECT_EQ(cache.CacheRange(10, 5), 2u);
    EXPECT_EQ(cache.GetBegin(), 10u);
    EXPECT_EQ(cache.GetEnd(), 12u);
    GeneratedParameters<double> out(5, 1);
    // Frame 9 comes from the upper stage, 10 and 11 from the window, and then the stream ends.
    EXPECT_EQ(cache.Get(9, 5, out, true), 3u);

    source.SetSeekLimit(3);
    // Both caches report this failure under the same name, so one expected text serves for both
    // types.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { cache.CacheRange(5, 2); }),
              "ParameterCache::CacheTargetRange() Failed to seek.");
    // A failed fill leaves nothing visible.
    EXPECT_EQ(cache.Get(5, 2, out, false), 0u);
}

TYPED_TEST(RangedCache, ReleaseForgetsEverything)
{
    FrameSource source(100, 1);
    TypeParam cache(&source, 1);
    cache.CacheRange(0, 50);
    cache.ReleaseCache();
    EXPECT_EQ(cache.GetBegin(), 0u);
    EXPECT_EQ(cache.GetEnd(), 0u);
    source.TakeReads();
    // All 50 frames are read again, although the same range was held before the release.
    EXPECT_EQ(cache.CacheRange(0, 50), 50u);
    EXPECT_EQ(source.TakeReads(), (Reads{{0, 50}}));
}

// Exposes the list adjustment, which CacheRange never calls with held frames outside the range.
class ExposedCache : public ParameterCache<double>
{
public:
    using ParameterCache<double>::ParameterCache;
    using ParameterCache<double>::AdjustParameterList;
};

TEST(ParameterCache, RefusesToDropHeldFramesWhenAdjustingItsList)
{
    FrameSource source(100, 1);
    ExposedCache cache(&source, 1);
    cache.CacheRange(10, 10);
    // A list starting at 12 would lose the held frames 10 and 11. The call throws instead, and the
    // checks below show the window [10, 20) still intact.
    EXPECT_EQ(MessageOf<std::logic_error>([&] { cache.AdjustParameterList(12, 30); }),
              "ParameterCache::AdjustParameterList() Cache exists in range.");
    ASSERT_NE(cache.GetCachedParameterVector(19), nullptr);
    // The source's first value in a frame is the frame number times 100.
    EXPECT_EQ(*cache.GetCachedParameterVector(19), 19.0 * 100);
    EXPECT_EQ(cache.GetCachedParameterVector(20), nullptr);
    EXPECT_EQ(cache.GetCachedParameterVector(9), nullptr);

    FrameSource other(100, 1);
    ExclusiveParameterCache<double> exclusive(&other, 1);
    // The locking cache refuses this call outright, even while it holds nothing: the result is a
    // pointer into the cache, to be used after the call has returned.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { exclusive.GetCachedParameterVector(0); }),
              "ExclusiveParameterCache::GetCachedParameterVector() This function is not thread safe. Dont call!");
}

} // namespace
} // namespace hvsinger2
