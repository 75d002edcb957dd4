// The device thread through the main component: over 1000 played blocks it allocates nothing. This
// file alone counts allocations in this executable.
#include "engine/testing/AllocationCounting.h"

#include "AppStage.h"

#include <atomic>

namespace
{

// Beside the main component's own player on the same device thread: counts from its second block
// until told to stop.
struct CountingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const*, int, int,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        const int block = blocks++;
        if (block == 1)
        {
            hvsinger2::test::TakeAllocationCount();
            hvsinger2::test::SetAllocationCounting(true);
        }
        if (block > 1 && finish.load() && !finished.load())
        {
            hvsinger2::test::SetAllocationCounting(false);
            allocations = hvsinger2::test::TakeAllocationCount();
            finished = true;
        }
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override { blocks = 0; }
    void audioDeviceStopped() override {}

    std::atomic<int> blocks{0};
    std::atomic<bool> finish{false};
    std::atomic<bool> finished{false};
    std::atomic<std::uint64_t> allocations{0};
};

} // namespace

TEST(AudioCallback, ThousandPlayedBlocksAllocateNothingOnTheDeviceThread)
{
    app_testing::Stage stage;
    stage.withTestDevice = true;
    stage.open();
    auto& devices = stage.main().deviceManager;
    ASSERT_EQ(OpenTestDevice(devices, 48000.0, 512), "");
    auto& controller = stage.controller();
    controller.SetLoopRange({Seconds{0.0}, Seconds{4.0}});
    controller.TransportLoop(true, false);
    controller.TransportPlay(true, false);

    CountingCallback counter;
    devices.addAudioCallback(&counter);
    editor_testing::pumpUntil([&] { return counter.blocks.load() > 1001; }, "1000 played blocks",
                              juce::RelativeTime::seconds(120));
    counter.finish = true;
    editor_testing::pumpUntil([&] { return counter.finished.load(); }, "the count");
    devices.removeAudioCallback(&counter);
    controller.TransportPlay(false, false);
    EXPECT_EQ(counter.allocations.load(), 0u);
    EXPECT_GT(controller.GetPlayHead().GetPositionSeconds().value, 0.0);
}
