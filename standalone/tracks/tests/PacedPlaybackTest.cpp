// Twenty seconds of paced playback through the test device while the message thread drives the
// transport: what the audio thread does must allocate nothing, write no breadcrumb and call no
// listener. Eight song tracks of the default voice and an audio track pulled without pacing in
// non-real-time mode: the mix is the sum of the tracks. This file alone counts allocations in this
// executable.
#include "engine/testing/AllocationCounting.h"

#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/ControllerTracks.h"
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

// Pulls the controller directly (the device's own source gives silence in non-real-time mode) for
// one pass of `frames` frames once armed, recording the stereo mix; counts the device thread's
// allocations after the first second of each pass.
struct OfflinePass : juce::AudioIODeviceCallback
{
    OfflinePass(AudioController& controller, int frames) : controller(controller), recorded(2, frames) {}

    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOut; ++c)
            std::fill(out[c], out[c] + samples, 0.0f);
        if (!armed.load() || done.load())
            return;
        deviceThread = std::this_thread::get_id();
        if (written >= 48000 && !counting)
        {
            hvsinger2::test::TakeAllocationCount();
            hvsinger2::test::SetAllocationCounting(true);
            counting = true;
        }
        juce::AudioBuffer<float> block(out, numOut, samples);
        controller.GetNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, samples));
        const int take = std::min(samples, recorded.getNumSamples() - written);
        for (int c = 0; c < 2 && c < numOut; ++c)
            recorded.copyFrom(c, written, out[c], take);
        written += take;
        if (written >= recorded.getNumSamples())
        {
            if (counting)
            {
                hvsinger2::test::SetAllocationCounting(false);
                allocations = hvsinger2::test::TakeAllocationCount();
                counting = false;
            }
            done = true;
        }
    }
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override
    {
        controller.PrepareToPlay(device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
    }
    void audioDeviceStopped() override {}

    // Message thread, between passes.
    void Arm()
    {
        recorded.clear();
        written = 0;
        allocations = 0;
        done = false;
        armed = true;
    }

    AudioController& controller;
    juce::AudioBuffer<float> recorded;
    int written = 0;
    bool counting = false;
    std::uint64_t allocations = 0;
    std::thread::id deviceThread;
    std::atomic<bool> armed{false};
    std::atomic<bool> done{false};
};

constexpr int kSongTracks = 8;
// Measures of 4/4 at 120 BPM: a note at the start and three from 10 s, the rest rests (what a debug
// build sings in a unit test's time); the passes end a quarter second after the song.
constexpr int kOfflineFrames = 11 * 48000 + 36000;

// Eight song tracks of the default voice (さ, く, ら in turn, transposed per track) and an audio track
// of a 220 Hz sine, on a free-running test device, the graph in non-real-time mode.
class OfflineMix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AddSongTracks(controller, kSongTracks));
        ASSERT_TRUE(messages.PumpUntil([this] { return SongTracksSettled(controller); }, 60000));
        const char* const lyrics[] = {"さ", "く", "ら"};
        for (int t = 0; t < kSongTracks; ++t)
        {
            Singer& singer = *controller.GetSingerProcessor(t)->GetSinger();
            for (int beat : {0, 20, 21, 22})
                singer.GetScore().GetNoteTrack().AddEvent(CreateNoteTree(960 * beat, 960, lyrics[beat % 3],
                                                                         55 + 2 * t + (beat % 5), 0, 0, false, false,
                                                                         false, false),
                                                          nullptr);
            ASSERT_TRUE(singer.SetScoreToHVSinger());
            ASSERT_TRUE(controller.ConnectTrack(t, false));
        }
        ASSERT_TRUE(AddSineAudioTrack(controller, kSongTracks, wav, 48000.0, kOfflineFrames + 48000, 0.1f, 220.0));

        devices.getAvailableDeviceTypes();
        AddTestDeviceType(devices, TestAudioDevice::Pacing::FreeRunning);
        devices.addAudioCallback(&pass);
        ASSERT_EQ(OpenTestDevice(devices, 48000.0, 512), "");
        controller.GetGraph().setNonRealtime(true);
    }
    void TearDown() override
    {
        devices.removeAudioCallback(&pass);
        devices.closeAudioDevice();
        wav.deleteFile();
    }

    // One pass from the start into pass.recorded.
    bool Run()
    {
        controller.TransportPlay(false, false);
        controller.SetPlayPosition(Seconds{0.0});
        controller.TransportPlay(true, false);
        pass.Arm();
        const bool finished = messages.PumpUntil([this] { return pass.done.load(); }, 240000);
        pass.armed = false;
        controller.TransportPlay(false, false);
        return finished;
    }

    TestMessageThread messages;
    DefaultVoiceFolders folders;
    VoiceCatalog catalog{InstalledVoicesFolder()};
    RecordingSentry sentry;
    SentryWrapper* sentryPointer = &sentry;
    juce::AudioDeviceManager devices;
    AudioController controller{devices, nullptr, &sentryPointer, &catalog, nullptr, nullptr};
    const juce::File wav = TemporaryFolder().getChildFile("voxtrel-offline-mix-" + juce::Uuid().toString() + ".wav");
    OfflinePass pass{controller, kOfflineFrames};
};

} // namespace

TEST_F(OfflineMix, TheMixIsTheSumOfTheTracksAloneAndEveryTrackIsHeardAfterTenSeconds)
{
    ASSERT_TRUE(Run());
    const juce::AudioBuffer<float> mix = pass.recorded;
    const auto deviceThread = pass.deviceThread;

    juce::AudioBuffer<float> sum(2, kOfflineFrames);
    sum.clear();
    for (int t = 0; t <= kSongTracks; ++t)
    {
        ASSERT_TRUE(controller.ConnectTrack(t, true));
        ASSERT_TRUE(Run()) << "track " << t;
        float heard = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            sum.addFrom(c, 0, pass.recorded, c, 0, kOfflineFrames);
            heard = std::max(heard, pass.recorded.getMagnitude(c, 10 * 48000, kOfflineFrames - 10 * 48000));
        }
        EXPECT_GT(heard, 0.01f) << "track " << t << " is silent after 10 s";
        for (int j = 0; j <= kSongTracks; ++j)
            ASSERT_TRUE(controller.ConnectTrack(j, false));
    }

    for (const auto& line : sentry.GetLines())
        EXPECT_NE(line.thread, deviceThread) << line.text;
    double worst = 0.0;
    int worstFrame = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kOfflineFrames; ++i)
        {
            const double difference = std::abs(static_cast<double>(mix.getSample(c, i)) - sum.getSample(c, i));
            if (difference > worst)
            {
                worst = difference;
                worstFrame = i;
            }
        }
    EXPECT_LE(worst, 1e-5) << "at frame " << worstFrame;
    EXPECT_GT(mix.getMagnitude(0, 10 * 48000, kOfflineFrames - 10 * 48000), 0.05f);
}

// The offline read waits for the tracks' own reader threads; the device thread itself allocates
// nothing once the first second has warmed the blocks' buffers.
TEST_F(OfflineMix, AfterTheFirstSecondTheDeviceThreadAllocatesNothing)
{
    ASSERT_TRUE(Run());
    EXPECT_EQ(pass.allocations, 0u);
}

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
