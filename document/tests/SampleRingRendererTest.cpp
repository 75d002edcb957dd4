// The ring that a thread fills ahead of an audio reader, over a source whose samples are a function of
// position and version: misses until rendered, then the source's samples on the reader's block grid,
// never samples of a version that changed, and nothing past the source's end.

#include "document/SampleRingRenderer.h"
#include "document/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

// Even while no change runs; a change adds one before and one after, as the wrapper's engine does.
struct Source
{
    std::atomic<std::uint64_t> changes{0};
    std::atomic<int> version{0};
    std::atomic<std::int64_t> length{100000};
    std::atomic<int> renders{0};
    // The starts of the blocks rendered, to check the grid (renderer thread only until it stops).
    std::vector<std::int64_t> starts;

    static double Value(std::int64_t position, int version) { return static_cast<double>(position) + 1e6 * version; }

    void Change()
    {
        ++changes;
        ++version;
        ++changes;
    }

    SampleRingRenderer Ring(std::size_t capacity)
    {
        return SampleRingRenderer(
            capacity,
            [this](std::int64_t start, int count, double, std::vector<double>& out)
            {
                ++renders;
                starts.push_back(start);
                const int v = version.load();
                for (int i = 0; i < count; ++i)
                    out.push_back(Value(start + i, v));
                return true;
            },
            [this] { return changes.load(); }, [this] { return length.load(); });
    }
};

// Reads the block once the ring holds it (after a bounded number of tries); false when it never does.
bool ReadWhenHeld(SampleRingRenderer& ring, std::int64_t start, int count, std::vector<double>& out)
{
    out.assign(static_cast<size_t>(count), -1.0);
    for (int tries = 0; tries < 20000; ++tries)
    {
        if (ring.Read(start, count, 48000.0, out.data()))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

std::vector<double> Expected(std::int64_t start, int count, int version)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Source::Value(start + i, version));
    return values;
}

TEST(SampleRingRenderer, DeliversTheSourceOnTheReadersGridAndNothingStale)
{
    Source source;
    source.length = 5000;
    std::vector<double> out(512);
    {
        SampleRingRenderer ring = source.Ring(2048);
        // Nothing is rendered before the first read says where the reader is.
        EXPECT_FALSE(ring.Read(1000, 512, 48000.0, out.data()));
        for (std::int64_t at = 1000; at < 3000; at += 512)
        {
            ASSERT_TRUE(ReadWhenHeld(ring, at, 512, out)) << at;
            EXPECT_EQ(out, Expected(at, 512, 0)) << at;
        }
        // The ring runs at most its capacity ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LE(ring.GetSamplesAhead(3048), 2048);
        EXPECT_GE(ring.GetSamplesAhead(3048), 1536);

        // A change: what was made before it is never delivered, even where the ring held it.
        source.Change();
        EXPECT_FALSE(ring.Read(3048, 512, 48000.0, out.data()));
        EXPECT_EQ(ring.GetSamplesAhead(3048), 0);
        ASSERT_TRUE(ReadWhenHeld(ring, 3048, 512, out));
        EXPECT_EQ(out, Expected(3048, 512, 1));

        // A jump back misses, then the ring starts again where the reader is, with its new block size.
        EXPECT_FALSE(ring.Read(100, 300, 48000.0, out.data()));
        out.resize(300);
        ASSERT_TRUE(ReadWhenHeld(ring, 100, 300, out));
        EXPECT_EQ(out, Expected(100, 300, 1));

        // The last block ends with the source, and nothing is made past it.
        ASSERT_TRUE(ReadWhenHeld(ring, 4900, 100, out));
        EXPECT_EQ(out, Expected(4900, 100, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(ring.GetSamplesAhead(5000), 0);
    }
    for (std::int64_t start : source.starts)
        EXPECT_TRUE((start >= 1000 && (start - 1000) % 512 == 0) || (start >= 3048 && (start - 3048) % 512 == 0) ||
                    (start >= 100 && (start - 100) % 300 == 0))
            << start;
    ASSERT_FALSE(source.starts.empty());
    EXPECT_EQ(source.starts.back() + 100, 5000);
}

// Under ThreadSanitizer as well: a reader pulls while another thread changes the source; every block
// it is given belongs to the version that stood through its read.
TEST(SampleRingRenderer, AReaderNeverGetsSamplesOfAChangedSource)
{
    Source source;
    source.length = 1 << 30;
    SampleRingRenderer ring = source.Ring(4096);
    std::atomic<bool> running{true};
    std::thread changer(
        [&]
        {
            while (running)
            {
                source.Change();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    std::vector<double> out(256);
    int hits = 0;
    int checked = 0;
    std::int64_t at = 0;
    for (int block = 0; block < 4000 && checked < 200; ++block)
    {
        const std::uint64_t before = source.changes.load();
        const int version = source.version.load();
        const bool hit = ring.Read(at, 256, 48000.0, out.data());
        if (hit)
        {
            ++hits;
            at += 256;
        }
        if (hit && before % 2 == 0 && source.changes.load() == before)
        {
            ++checked;
            EXPECT_EQ(out, Expected(at - 256, 256, version)) << "block at " << at - 256;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    running = false;
    changer.join();
    EXPECT_GT(checked, 20) << hits << " hits";
}

// A stopped reader: the thread sleeps with no time-out, through a stretch as long as another ring
// takes to fall asleep (longer than any timed look would leave it), and wakes for what needs it: a
// kick, and a read at a new position, which it then fills the ring for.
TEST(SampleRingRenderer, AStoppedReaderLeavesTheThreadAsleepUntilAKickOrARead)
{
    constexpr int kBlock = 512;
    constexpr std::size_t kCapacity = 4096;
    Source source;
    SampleRingRenderer ring = source.Ring(kCapacity);
    std::vector<double> out;
    ASSERT_TRUE(ReadWhenHeld(ring, 0, kBlock, out));
    ASSERT_TRUE(WaitUntil([&ring] { return ring.IsAsleep(); }));
    const std::uint64_t wakes = ring.GetWakeCount();
    const int renders = source.renders.load();
    const std::uint64_t readerWakes = ring.GetReaderWakeCount();

    Source otherSource;
    SampleRingRenderer other = otherSource.Ring(kCapacity);
    ASSERT_TRUE(ReadWhenHeld(other, 0, kBlock, out));
    ASSERT_TRUE(WaitUntil([&other] { return other.IsAsleep(); }));
    EXPECT_EQ(ring.GetWakeCount(), wakes);
    EXPECT_EQ(source.renders.load(), renders);
    EXPECT_TRUE(ring.IsAsleep());
    EXPECT_EQ(ring.GetReaderWakeCount(), readerWakes);

    ring.Kick();
    EXPECT_TRUE(WaitUntil([&] { return ring.GetWakeCount() > wakes; }));

    // A new position: the first read misses and wakes the thread once, which fills the ring from there.
    constexpr std::int64_t kMoved = 20000;
    ASSERT_TRUE(WaitUntil([&ring] { return ring.IsAsleep(); }));
    EXPECT_FALSE(ring.Read(kMoved, kBlock, 48000.0, out.data()));
    EXPECT_EQ(ring.GetReaderWakeCount(), readerWakes + 1);
    ASSERT_TRUE(ReadWhenHeld(ring, kMoved, kBlock, out));
    EXPECT_EQ(out, Expected(kMoved, kBlock, 0));
    EXPECT_TRUE(
        WaitUntil([&] { return ring.GetSamplesAhead(kMoved + kBlock) == static_cast<std::int64_t>(kCapacity); }));
    EXPECT_EQ(ring.GetReaderWakeCount(), readerWakes + 1);
}

} // namespace
