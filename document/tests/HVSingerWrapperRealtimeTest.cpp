// Real-time reads of a song track with the default voice: with the wrapper's ring of samples rendered
// ahead, a 512-sample block is only a copy, allocates nothing after the first second, and gives the
// samples a waiting read gives, also across an edit while it plays.

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"

// The reader's tests in this executable replace the allocation functions.
#define VOXTREL_ALLOCATION_COUNTING_SHARED
#include "engine/testing/AllocationCounting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct RingTrack
{
    RingTrack()
    {
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), nullptr, nullptr,
                                                    nullptr, nullptr);
        wrapper->AddVoiceListener(&events);
        ok = wrapper->SetVoice(DefaultVoiceRecord()) && thread.PumpUntil([this] { return events.finished; }, 120000) &&
             wrapper->IsReady();
        // Four notes from the second measure on at 120 a minute: 2 s to 4 s.
        int clock = 3840;
        for (int number : {60, 64, 62, 67})
        {
            ok = ok && wrapper->GetScore().GetNoteTrack().AddEvent(
                           CreateNoteTree(clock, 960, "ら", number, 0, 0, false, false, false, false), nullptr);
            clock += 960;
        }
        ok = ok && wrapper->SetScoreToHVSinger();
        length = static_cast<std::int64_t>(wrapper->GetLengthInSamples());
    }
    ~RingTrack()
    {
        wrapper->SetRenderAhead(0);
        wrapper->RemoveVoiceListener(&events);
    }

    // Waiting reads of [from, to) in blocks, as an offline render pulls them.
    std::vector<double> PullWaiting(std::int64_t from, std::int64_t to)
    {
        wrapper->SetRealtime(false);
        std::vector<double> all, block;
        for (std::int64_t at = from; at < to; at += kBlock)
        {
            EXPECT_TRUE(wrapper->GetSamples(at, kBlock, kRate, false, block));
            all.insert(all.end(), block.begin(), block.end());
        }
        wrapper->SetRealtime(true);
        return all;
    }

    // Real-time reads of [from, to): each block is read once the ring holds it (the first block after a
    // jump is asked for once beforehand, to tell the ring where to start).
    std::vector<double> PullFromTheRing(std::int64_t from, std::int64_t to)
    {
        std::vector<double> all, block;
        block.reserve(kBlock);
        wrapper->SetPlayCursor(from);
        for (std::int64_t at = from; at < to; at += kBlock)
        {
            for (int tries = 0; tries < 60000 && wrapper->GetSamplesAhead() < std::min<std::int64_t>(kBlock, to - at);
                 ++tries)
            {
                if (tries == 0 && at == from)
                {
                    EXPECT_TRUE(wrapper->GetSamples(at, kBlock, kRate, false, block));
                    wrapper->SetPlayCursor(from);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // A read that met the renderer inside its copy long enough gives up its block (counted);
            // the test reads that block again, since it checks which samples come, not when.
            for (int again = 0; again < 100; ++again)
            {
                const std::uint64_t unready = wrapper->GetUnreadyBlockCount();
                EXPECT_TRUE(wrapper->GetSamples(at, kBlock, kRate, false, block));
                if (wrapper->GetUnreadyBlockCount() == unready)
                    break;
            }
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }

    TestMessageThread thread;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    std::unique_ptr<HVSingerWrapper> wrapper;
    std::int64_t length = 0;
    bool ok = false;
};

TEST(HVSingerWrapperRealtime, TheRingGivesTheSamplesOfWaitingReadsAcrossAnEdit)
{
    RingTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    ASSERT_GT(track.length, 4 * 48000);
    const std::vector<double> before = track.PullWaiting(0, track.length);

    track.wrapper->SetRenderAhead(24000);
    const std::int64_t half = 3 * 48000 / kBlock * kBlock;
    EXPECT_EQ(track.PullFromTheRing(0, half), std::vector<double>(before.begin(), before.begin() + half));

    // The tuning changes while the ring holds the next quarter second: none of that is played.
    for (int tries = 0; tries < 60000 && track.wrapper->GetSamplesAhead() < 12000; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(track.wrapper->GetSamplesAhead(), 12000);
    ASSERT_EQ(track.wrapper->SetVocoderLogF0Shift(0.05), 0);
    EXPECT_LT(track.wrapper->GetSamplesAhead(), 12000);
    // Samples depend on every engine call before them (a jump starts the vocoder afresh, and the
    // edit's own read-backs may land between two of the ring's blocks), so the ring starts again after
    // the edit, and the waiting reads to compare with come from a second track with the same edit,
    // jumping to `half` as the ring does.
    track.wrapper->SetRenderAhead(0);
    track.wrapper->SetRenderAhead(24000);
    RingTrack edited;
    ASSERT_TRUE(edited.ok) << edited.wrapper->GetLastError();
    ASSERT_EQ(edited.wrapper->SetVocoderLogF0Shift(0.05), 0);
    const std::vector<double> after = edited.PullWaiting(half, track.length);
    ASSERT_NE(after, std::vector<double>(before.begin() + half, before.end()));
    EXPECT_EQ(track.PullFromTheRing(half, track.length), after);
}

TEST(HVSingerWrapperRealtime, BlocksInRealTimeAllocateNothingAfterTheFirstSecond)
{
    RingTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    track.wrapper->SetRenderAhead(24000);
    std::uint64_t allocations = 0;
    int blocks = 0;
    hvsinger2::test::TakeAllocationCount();
    std::thread audio(
        [&]
        {
            std::vector<double> out;
            out.reserve(kBlock);
            auto due = std::chrono::steady_clock::now();
            for (std::int64_t at = 0; at < track.length; at += kBlock)
            {
                std::this_thread::sleep_until(due);
                due += std::chrono::microseconds(1000000 * kBlock / 48000);
                // A loaded machine may render slower than real time: the block then waits here, outside
                // the read, so that every read below is one the ring holds.
                for (int tries = 0; tries < 20000 && at > 0 && track.wrapper->GetSamplesAhead() < kBlock; ++tries)
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                hvsinger2::test::SetAllocationCounting(at >= 48000);
                const bool read = track.wrapper->GetSamples(at, kBlock, kRate, false, out);
                hvsinger2::test::SetAllocationCounting(false);
                EXPECT_TRUE(read);
                ++blocks;
            }
        });
    audio.join();
    allocations = hvsinger2::test::TakeAllocationCount();
    EXPECT_GT(blocks, 300);
    EXPECT_EQ(allocations, 0u);
}

// Under ThreadSanitizer: an audio thread reads from the ring while the message thread pushes, changes
// the rate twice and the voice once; afterwards the ring plays again.
TEST(HVSingerWrapperRealtime, TheRingFollowsPushesARateAndAVoiceChange)
{
    RingTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    track.wrapper->SetRenderAhead(24000);
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<double> out;
            out.reserve(kBlock);
            std::int64_t at = 0;
            while (running)
            {
                EXPECT_TRUE(track.wrapper->GetSamples(at, kBlock, kRate, false, out));
                at = (at + kBlock) % track.length;
                ++blocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    for (int i = 0; i < 30; ++i)
    {
        if (i == 10 || i == 20)
        {
            EXPECT_TRUE(track.wrapper->SetSampleRate(i == 10 ? 44100 : 48000));
        }
        if (i == 15)
        {
            track.events.finished = false;
            ASSERT_TRUE(track.wrapper->SetVoice(DefaultVoiceRecord()));
            ASSERT_TRUE(track.thread.PumpUntil([&] { return track.events.finished; }, 120000));
        }
        EXPECT_TRUE(i % 2 == 0 ? track.wrapper->SetScoreToHVSinger()
                               : track.wrapper->SetGlobalParameter(1, 0.01 * i) == 0);
        track.thread.PumpFor(5);
    }
    for (int tries = 0; tries < 60000 && track.wrapper->GetSamplesAhead() == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running = false;
    audio.join();
    EXPECT_GT(blocks.load(), 20);
    EXPECT_GT(track.wrapper->GetSamplesAhead(), 0);
    EXPECT_TRUE(track.wrapper->IsReady());
}

} // namespace
