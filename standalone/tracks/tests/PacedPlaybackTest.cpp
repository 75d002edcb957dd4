// Twenty seconds of paced playback through the test device while the message thread drives the
// transport: what the audio thread does must allocate nothing, write no breadcrumb and call no
// listener. This file alone counts allocations in this executable.
#include "engine/testing/AllocationCounting.h"

#include "document/testing/TestMessageThread.h"
#include "standalone/testing/RecordingSentry.h"
#include "standalone/testing/TestAudioDevice.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

// Counts the device thread's allocations from its second block until told to stop. The manager may
// open the device more than once, each time on a new thread: counting starts again with each start.
struct CountingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext& context) override
    {
        const int block = blocks++;
        if (block == 1)
        {
            deviceThread = std::this_thread::get_id();
            hvsinger2::test::TakeAllocationCount();
            hvsinger2::test::SetAllocationCounting(true);
        }
        player.audioDeviceIOCallbackWithContext(in, numIn, out, numOut, samples, context);
        if (block >= 1 && finish.load() && !finished.load())
        {
            hvsinger2::test::SetAllocationCounting(false);
            finished = true;
        }
    }
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override
    {
        blocks = 0;
        player.audioDeviceAboutToStart(device);
    }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    juce::AudioSourcePlayer player;
    std::atomic<int> blocks{0};
    std::thread::id deviceThread;
    std::atomic<bool> finish{false};
    std::atomic<bool> finished{false};
};

struct PositionListener : PlayControlListener
{
    void PlayPositionChanged(Seconds position) override
    {
        ++positions;
        last = position;
        if (std::this_thread::get_id() != messageThread)
            offMessageThread = true;
    }
    void LoopStateChanged(bool) override {}
    void PlayStateChanged(bool) override {}

    std::thread::id messageThread = std::this_thread::get_id();
    int positions = 0;
    Seconds last{-1.0};
    bool offMessageThread = false;
};

} // namespace

TEST(PacedPlayback, TheAudioThreadAllocatesNothingWritesNothingAndCallsNoListener)
{
    TestMessageThread messages;
    juce::AudioDeviceManager devices;
    RecordingSentry sentry;
    SentryWrapper* sentryPointer = &sentry;
    AudioController controller(devices, nullptr, &sentryPointer, nullptr, nullptr, nullptr);
    PositionListener listener;
    controller.addPlayControlListener(&listener);

    // Four audio tracks of eight events each, spread over 20 s.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-paced");
    folder.createDirectory();
    for (int t = 0; t < 4; ++t)
    {
        const auto wav = folder.getChildFile("track" + juce::String(t) + ".wav");
        ASSERT_TRUE(WriteTestWav(wav, 48000.0, 2, 3 * 48000,
                                 [t](int c, int f)
                                 { return 0.1f * std::sin(0.01f * static_cast<float>((t + 1) * f + c)); }));
        TrackRecord record;
        record.name = controller.MakeDefaultTrackName(TrackRecord::AudioTrack);
        record.type = TrackRecord::AudioTrack;
        record.pan = -0.5 + t / 3.0;
        ASSERT_TRUE(controller.AddTrackToGraph(t, record));
        for (int e = 0; e < 8; ++e)
            ASSERT_TRUE(controller.GetAudioTrackProcessor(t)->AddEvent(wav.getFullPathName(), Seconds{2.5 * e}));
        ASSERT_TRUE(controller.ConnectTrack(t, false));
    }

    AddTestDeviceType(devices, TestAudioDevice::Pacing::Paced);
    ControllerAudioSource source(&controller);
    CountingCallback counting;
    counting.player.setSource(&source);
    devices.addAudioCallback(&counting);
    ASSERT_EQ(OpenTestDevice(devices, 48000.0, 512), "");
    controller.TransportPlay(true, true);

    // The eight operations, a thousand calls, one every 20 ms.
    juce::Random random(66);
    int timerNotifications = 0;
    const double start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 1000; ++i)
    {
        switch (i % 8)
        {
        case 0:
            controller.TransportPlay(true, true);
            break;
        case 1:
            controller.TransportLoop((i / 8) % 2 == 0, true);
            break;
        case 2:
        {
            const double from = random.nextDouble() * 15.0;
            controller.SetLoopRange({Seconds{from}, Seconds{from + 0.5 + random.nextDouble() * 3.0}});
            break;
        }
        case 3:
            EXPECT_LE(controller.GetLoopRange().start, controller.GetLoopRange().end);
            break;
        case 4:
            controller.MovePosition(Seconds{0.1});
            break;
        case 5:
            controller.MoveToStartPosition();
            break;
        case 6:
            controller.SetPlayPosition(Seconds{random.nextDouble() * 20.0});
            break;
        default:
            EXPECT_TRUE(controller.IsPlaying());
            break;
        }
        const int before = listener.positions;
        messages.PumpFor(20);
        timerNotifications += listener.positions - before;
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    controller.TransportPlay(false, true);
    messages.PumpFor(100);

    counting.finish = true;
    ASSERT_TRUE(messages.PumpUntil([&] { return counting.finished.load(); }, 10000));
    const auto allocations = hvsinger2::test::GetAllocationCount();
    auto* device = dynamic_cast<TestAudioDevice*>(devices.getCurrentAudioDevice());
    ASSERT_NE(device, nullptr);
    const int xruns = device->getXRunCount();
    devices.removeAudioCallback(&counting);
    devices.closeAudioDevice();
    counting.player.setSource(nullptr);
    messages.PumpFor(100);

    EXPECT_EQ(allocations, 0u);
    // Counted over the whole run, not a restart near its end.
    EXPECT_GT(counting.blocks.load(), 1000);
    for (const auto& line : sentry.GetLines())
        EXPECT_NE(line.thread, counting.deviceThread) << line.text;
    EXPECT_FALSE(listener.offMessageThread);
    EXPECT_LE(timerNotifications, 50.0 * seconds + 1.0);
    EXPECT_GT(timerNotifications, 0);
    EXPECT_EQ(listener.last, controller.GetPlayHead().GetPositionSeconds());
    std::printf("paced playback: %d blocks in %.1f s, %d timer notifications, %d xruns\n", counting.blocks.load(),
                seconds, timerNotifications, xruns);
    controller.removePlayControlListener(&listener);
}
