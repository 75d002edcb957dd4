/*
 * Checks which seeks let a FrameCachedParameter keep its cached frames, using a small stage that
 * counts its fills and releases. Each case opens a fresh stage and reads frame 4, so that one fill
 * caches frames 4 to 6, then zeroes the counters and seeks. The release count is checked before
 * the next read and the fill count after it, which separates what the seek drops from what the
 * read has to compute.
 */
#include "engine/signal/FrameCachedParameter.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SeekPosition.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

// Caches three frames at a time, each holding its own frame number.
class CountingStage : public FrameCachedParameter
{
public:
    CountingStage() : FrameCachedParameter("CountingStage") {}

    bool Open(const ILabel& labels) override
    {
        OpenCache(labels);
        return true;
    }
    void Close() override { CloseCache(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override
    {
        CheckRead(count, out, 1);
        return Serve(count, out, 1,
                     [this](uint64_t)
                     {
                         ++fills;
                         // The buffer is sized before the loop writes to it, one value a frame.
                         // Filling at position 4 stores 4, 5 and 6, so a delivered value shows
                         // which frame it came from.
                         CachedValues().resize(3);
                         for (uint64_t i = 0; i < 3; ++i)
                             CachedValues()[i] = static_cast<double>(Position() + i);
                         SetCached(3);
                         return true;
                     });
    }
    void ReleaseCache() override
    {
        ++releases;
        ClearCache();
    }

    int releases = 0;
    int fills = 0;
};

TEST(FrameCachedParameter, SeeksKeepTheCacheFromItsStartToRightAfterItsEnd)
{
    struct Case
    {
        int64_t target;
        bool released;
        // Differs from released for target 7: the seek keeps the cache, but frame 7 lies just past
        // it and needs a new fill.
        bool refilled;
    };
    // Frames 4 .. 6 cached, frame 4 delivered.
    for (const Case& c : {Case{5, false, false}, Case{4, false, false}, Case{6, false, false}, Case{7, false, true},
                          Case{3, true, true}, Case{8, true, true}})
    {
        test::TestLabels labels = test::TestLabels::OfSize(1);
        CountingStage stage;
        ASSERT_TRUE(stage.Open(labels));
        GeneratedParameters<double> out(1, 1);
        ASSERT_EQ(stage.Seek(4, FROM_BEGIN), 4);
        ASSERT_EQ(stage.Read(1, out), 1u);
        // The set-up seek and read have already run a fill, so the counters restart here to cover
        // the tested seek alone.
        stage.releases = 0;
        stage.fills = 0;

        // Reading frame 4 left the position at 5, hence the offset: target 3 seeks by -2, target 8
        // by +3.
        EXPECT_EQ(stage.Seek(static_cast<int32_t>(c.target - 5), FROM_CURRENT), c.target);
        EXPECT_EQ(stage.releases, c.released ? 1 : 0) << c.target;
        ASSERT_EQ(stage.Read(1, out), 1u);
        EXPECT_EQ(out.GetVector(0)[0], static_cast<double>(c.target));
        EXPECT_EQ(stage.fills, c.refilled ? 1 : 0) << c.target;
        EXPECT_EQ(stage.GetPosition(), c.target + 1);
    }
}

} // namespace
} // namespace hvsinger2
