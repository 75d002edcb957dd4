// Saving while eight song tracks of the default voice play through the paced test device: while a
// song track's state is being written, the audio callback goes on rendering blocks.

#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/ControllerTracks.h"
#include "standalone/testing/RecordingSentry.h"
#include "standalone/testing/TestAudioDevice.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// Saves a solution again and again while a paced device plays it, and measures from inside each
// state write whether the audio callback still makes progress. The player wrapper counts finished
// blocks on the audio side; the sentry reads that atomic count on the message thread when a track
// logs the start of its state. The test first fills the tracks, then starts the device, and only
// then hands the player to the sentry, so that earlier log lines are not measured.
struct CountingPlayer : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext& context) override
    {
        player.audioDeviceIOCallbackWithContext(in, numIn, out, numOut, samples, context);
        // Counted after the player returns, so the number stands for completed blocks.
        blocks.fetch_add(1);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override { player.audioDeviceAboutToStart(device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    juce::AudioSourcePlayer player;
    std::atomic<int> blocks{0};
};

// A song track logs "getStateInformation" as it starts writing its state: from there, on the message
// thread, this waits for two more device blocks. A controller lock held meanwhile would stop them.
struct ProbingSentry : RecordingSentry
{
    void writeLine(const juce::String& line) override
    {
        RecordingSentry::writeLine(line);
        if (players == nullptr || !line.contains("getStateInformation"))
            return;
        // Two blocks are needed because one may already be under way when the count is read. From
        // 100 the wait is for 102: block 101 may have begun before the state write, block 102
        // begins after 101 has ended.
        const int from = players->blocks.load();
        const double start = juce::Time::getMillisecondCounterHiRes();
        // At 48000 Hz a block of 512 frames lasts about 10.7 ms, so two take a little over 21 ms.
        // The limit of five seconds turns a blocked callback into a failed count instead of a
        // hang.
        while (players->blocks.load() < from + 2 && juce::Time::getMillisecondCounterHiRes() - start < 5000.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (players->blocks.load() >= from + 2)
            ++rendered;
        else if (++stalled == 1)
            players = nullptr; // one stall tells it all
    }

    // Null switches the probe off. After a stall it is cleared too, so the remaining writes do not
    // each wait five seconds.
    CountingPlayer* players = nullptr;
    int rendered = 0;
    int stalled = 0;
};

} // namespace

TEST(SolutionWhilePlaying, WritingTheTracksNeverHoldsTheAudioCallback)
{
    constexpr int kSongTracks = 8;
    TestMessageThread messages;
    DefaultVoiceFolders folders;
    VoiceCatalog catalog(InstalledVoicesFolder());
    ProbingSentry sentry;
    // The controller is given the address of this pointer, so the pointer and the sentry are
    // declared before it and outlive it.
    SentryWrapper* sentryPointer = &sentry;
    juce::AudioDeviceManager devices;
    AudioController controller(devices, nullptr, &sentryPointer, &catalog, nullptr, nullptr);
    ASSERT_TRUE(AddSongTracks(controller, kSongTracks));
    ASSERT_TRUE(messages.PumpUntil([&] { return SongTracksSettled(controller); }, 60000));
    // Songs long enough that writing their states takes several device blocks.
    for (int t = 0; t < kSongTracks; ++t)
    {
        Singer& singer = *controller.GetSingerProcessor(t)->GetSinger();
        // 100 quarter notes without gaps, from clock 0 to 96000. The pitch depends on track and
        // beat: track 7 runs from 62 to 68.
        for (int beat = 0; beat < 100; ++beat)
            singer.GetScore().GetNoteTrack().AddEvent(CreateNoteTree(960 * beat, 960, beat % 2 == 0 ? "さ" : "ら",
                                                                     55 + t + beat % 7, 0, 0, false, false, false,
                                                                     false),
                                                      nullptr);
        // The notes went straight into the score's track, so the score is handed over explicitly
        // before the track is connected.
        ASSERT_TRUE(singer.SetScoreToHVSinger());
        ASSERT_TRUE(controller.ConnectTrack(t, false));
    }

    // The first call makes the manager build its own list of device types; the test type is then
    // added to a list that exists.
    devices.getAvailableDeviceTypes();
    AddTestDeviceType(devices, TestAudioDevice::Pacing::Paced);
    ControllerAudioSource source(&controller);
    CountingPlayer player;
    player.player.setSource(&source);
    devices.addAudioCallback(&player);
    ASSERT_EQ(OpenTestDevice(devices, 48000.0, 512), "");
    controller.TransportPlay(true, false);
    messages.PumpFor(300);

    sentry.players = &player;
    const double start = juce::Time::getMillisecondCounterHiRes();
    constexpr int kSaves = 5;
    juce::MemoryBlock first;
    for (int i = 0; i < kSaves; ++i)
    {
        juce::ValueTree root("HVSolution");
        controller.WriteSolutionTree(root, {});
        ASSERT_EQ(root.getChildWithName("Tracks").getNumChildren(), kSongTracks);
        if (i == 0)
            first = *root.getChildWithName("Tracks").getChild(0)["PluginData"].getBinaryData();
        // Lets messages posted during the save run before the next one.
        messages.PumpFor(10);
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    // Cleared before the player goes out of scope: the player is destroyed before the controller
    // and the sentry, and a late log line must not reach it.
    sentry.players = nullptr;
    controller.TransportPlay(false, false);
    // The callback is taken off first, so no block is being pulled when the source is detached.
    devices.removeAudioCallback(&player);
    devices.closeAudioDevice();
    player.player.setSource(nullptr);

    // Five saves of eight tracks make 40 state writes, and each must have seen its two blocks.
    EXPECT_EQ(sentry.rendered, kSaves * kSongTracks);
    EXPECT_EQ(sentry.stalled, 0);
    // Guards the measurement itself: a tiny state would be written too fast to show a held lock.
    EXPECT_GT(first.getSize(), 10000u);
    std::printf("%d saves of %d song tracks in %.2f s while playing\n", kSaves, kSongTracks, seconds);
}
