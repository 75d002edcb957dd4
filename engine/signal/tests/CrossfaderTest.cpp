#include "engine/signal/Crossfader.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::ReadFirstColumn;
using test::ReadRecord;

const test::TestLabels kLabels = test::TestLabels::OfSize(1);

// Like a model run over a window: a frame's value depends on where the read that produced it began,
// f + 100000 x (first frame of the read).
class WindowedSource : public IRandomAccessParameter<double>
{
public:
    explicit WindowedSource(uint64_t length) : length_(length) {}

    static double ValueAt(uint64_t frame, uint64_t readStart)
    {
        return static_cast<double>(frame + 100000 * readStart);
    }

    bool Open(const ILabel&) override
    {
        position_ = 0;
        return true;
    }
    void Close() override { position_ = 0; }
    int64_t Seek(int32_t offset, int32_t origin) override
    {
        position_ = ComputeSeekPosition(position_, offset, origin);
        return static_cast<int64_t>(position_);
    }
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override
    {
        if (count > 0)
            reads.push_back({position_, count});
        const uint64_t n = position_ < length_ ? std::min(count, length_ - position_) : 0;
        for (uint64_t i = 0; i < n; ++i)
            out.GetVector(i)[0] = ValueAt(position_ + i, position_);
        position_ += n;
        return n;
    }

    std::vector<ReadRecord> reads;

private:
    uint64_t length_;
    uint64_t position_ = 0;
};

TEST(Crossfader, WithoutOverlapBlocksComeBackUnblended)
{
    EXPECT_THROW(Crossfader(nullptr, nullptr, 1, 4, 0), std::invalid_argument);
    FrameSource source(10, 1);
    EXPECT_THROW(Crossfader(&source, nullptr, 1, 0, 0), std::invalid_argument);
    EXPECT_THROW(Crossfader(&source, nullptr, 1, UINT64_MAX - 100, 200), std::invalid_argument);

    Crossfader fader(&source, nullptr, 1, 4, 0);
    ASSERT_TRUE(fader.Open(kLabels));
    std::vector<double> expected;
    for (int f = 0; f < 10; ++f)
        expected.push_back(f * 100.0);
    EXPECT_EQ(ReadFirstColumn(fader, 12), expected);
    EXPECT_EQ(source.TakeNonEmptyReads(), (std::vector<ReadRecord>{{0, 4}, {4, 4}, {8, 4}}));
    // The source ended inside block 2 where no timing exists: that is the end of the data.
    EXPECT_EQ(fader.GetEnd(), 10u);
    EXPECT_TRUE(ReadFirstColumn(fader, 1).empty());
    EXPECT_EQ(fader.Seek(5, FROM_BEGIN), 5);
    EXPECT_EQ(ReadFirstColumn(fader, 2), (std::vector<double>{500, 600}));
}

TEST(Crossfader, BlendsNeighbouringBlocksLinearlyNearEachBoundary)
{
    // Blocks of 300 frames with 100 frames of overlap on each side: block k is read as one window
    // [300k - 100, 300k + 400).
    WindowedSource source(1000);
    Crossfader fader(&source, nullptr, 1, 300, 200);
    ASSERT_TRUE(fader.Open(kLabels));
    const std::vector<double> all = ReadFirstColumn(fader, 1200);
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_EQ(source.reads, (std::vector<ReadRecord>{{0, 400}, {200, 500}, {500, 500}, {800, 500}}));
    EXPECT_EQ(fader.GetEnd(), 1000u);

    const auto block = [](uint64_t frame, uint64_t k)
    { return WindowedSource::ValueAt(frame, k == 0 ? 0 : 300 * k - 100); };
    EXPECT_EQ(all[50], block(50, 0));
    EXPECT_EQ(all[450], block(450, 1));
    // A boundary frame is the mean of what both blocks give for it; the owner's weight reaches 1
    // at 100 frames from the boundary.
    EXPECT_DOUBLE_EQ(all[300], 0.5 * block(300, 0) + 0.5 * block(300, 1));
    EXPECT_DOUBLE_EQ(all[250], 0.25 * block(250, 1) + 0.75 * block(250, 0));
    EXPECT_DOUBLE_EQ(all[350], 0.25 * block(350, 0) + 0.75 * block(350, 1));
    EXPECT_DOUBLE_EQ(all[900], 0.5 * block(900, 2) + 0.5 * block(900, 3));
    // The last block, cut short by the end, is only blended with the one before.
    EXPECT_DOUBLE_EQ(all[950], 0.25 * block(950, 2) + 0.75 * block(950, 3));

    // Whatever the order of reading, every frame is what a straight read gives.
    uint64_t state = 12345;
    for (int round = 0; round < 300; ++round)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint64_t start = (state >> 33) % 1000;
        ASSERT_EQ(fader.Seek(static_cast<int32_t>(start), FROM_BEGIN), static_cast<int64_t>(start));
        const std::vector<double> part = ReadFirstColumn(fader, 40);
        ASSERT_EQ(part.size(), std::min<uint64_t>(40, 1000 - start)) << start;
        for (uint64_t i = 0; i < part.size(); ++i)
            ASSERT_EQ(part[i], all[start + i]) << "round " << round << " frame " << start + i;
    }
}

TEST(Crossfader, ASourceThatStopsWhereTimingExistsHasFailed)
{
    FrameSource source(6, 1);
    FixedTiming timing(std::vector<std::vector<uint32_t>>{{8}});
    Crossfader fader(&source, &timing, 1, 4, 0);
    ASSERT_TRUE(fader.Open(kLabels));
    EXPECT_EQ(ReadFirstColumn(fader, 8).size(), 4u);
    EXPECT_EQ(fader.GetEnd(), UINT64_MAX);
    EXPECT_EQ(fader.GetPosition(), 4);
    EXPECT_TRUE(ReadFirstColumn(fader, 4).empty());

    // Once the timing ends where the source ends, the short block marks the end instead.
    timing.SetUndecidedFrom(6);
    EXPECT_EQ(ReadFirstColumn(fader, 4), (std::vector<double>{400, 500}));
    EXPECT_EQ(fader.GetEnd(), 6u);
    fader.ReleaseCache();
    EXPECT_EQ(fader.GetEnd(), UINT64_MAX);
}

} // namespace
} // namespace hvsinger2
