// What a song track's audio-thread work allocates while it plays: nothing. This file alone counts
// allocations in this executable.
#include "engine/testing/AllocationCounting.h"

#include "FakeSongTrack.h"

#include "songtrack/ProcessorCommandRelay.h"

TEST(SingerProcessorAllocation, AThousandPlayingBlocksAllocateNothing)
{
    FakeSongTrack track(40, 0.5);
    // An editor's relay hears them too, on the message thread.
    std::vector<int> delivered;
    ProcessorCommandRelay relay([&delivered](int id) { delivered.push_back(id); });
    track.processor->addProcessorCommandIDListener(&relay);
    juce::AudioBuffer<float> buffer(2, FakeSongTrack::kBlock);
    // Warm-up: the first start and the first block.
    track.head.Set(true, 0);
    track.Process(buffer);
    track.commands.Take();
    track.messages.PumpUntil([&delivered] { return delivered.size() >= 2; }, 5000);
    EXPECT_EQ(delivered, (std::vector<int>{5, 1}));
    delivered.clear();
    hvsinger2::test::TakeAllocationCount();
    hvsinger2::test::SetAllocationCounting(true);
    for (int block = 1; block <= 1000; ++block)
    {
        track.head.Set(true, static_cast<std::int64_t>(block) * FakeSongTrack::kBlock);
        track.Process(buffer);
    }
    hvsinger2::test::SetAllocationCounting(false);
    EXPECT_EQ(hvsinger2::test::TakeAllocationCount(), 0u);
    EXPECT_EQ(track.commands.count.load(), 1000);
    EXPECT_GT(buffer.getMagnitude(0, FakeSongTrack::kBlock), 0.0f);
    // A thousand positions raised between two ticks of the relay reach the editor once.
    track.messages.PumpUntil([&delivered] { return !delivered.empty(); }, 5000);
    track.messages.PumpFor(100);
    EXPECT_EQ(delivered, std::vector<int>{1});
    track.processor->removeProcessorCommandIDListener(&relay);
}
