// Saving while eight song tracks of the default voice play through the paced test device: writing
// the tracks never makes the audio callback wait for the controller lock.

#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/TestAudioDevice.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <gtest/gtest.h>

TEST(SolutionWhilePlaying, WritingTheTracksNeverHoldsTheAudioCallback)
{
    constexpr int kSongTracks = 8;
    TestMessageThread messages;
    DefaultVoiceFolders folders;
    VoiceCatalog catalog(InstalledVoicesFolder());
    juce::AudioDeviceManager devices;
    AudioController controller(devices, nullptr, nullptr, &catalog, nullptr, nullptr);
    for (int t = 0; t < kSongTracks; ++t)
    {
        TrackRecord record;
        record.type = TrackRecord::SongTrack;
        std::unique_ptr<Singer> none;
        ASSERT_TRUE(controller.AddTrackToGraph(t, record, none, {}));
    }
    ASSERT_TRUE(messages.PumpUntil(
        [&]
        {
            for (int t = 0; t < kSongTracks; ++t)
            {
                const SingerProcessor& track = *controller.GetSingerProcessor(t);
                const Singer* s = track.GetSinger();
                if (track.IsStateDirty() || !s->IsReady() || s->IsVoiceHashCheckRunning())
                    return false;
            }
            return true;
        },
        60000));
    // Songs long enough that writing their states takes several device blocks.
    for (int t = 0; t < kSongTracks; ++t)
    {
        Singer& singer = *controller.GetSingerProcessor(t)->GetSinger();
        for (int beat = 0; beat < 100; ++beat)
            singer.GetScore().GetNoteTrack().AddEvent(CreateNoteTree(960 * beat, 960, beat % 2 == 0 ? "さ" : "ら",
                                                                     55 + t + beat % 7, 0, 0, false, false, false,
                                                                     false),
                                                      nullptr);
        ASSERT_TRUE(singer.SetScoreToHVSinger());
        ASSERT_TRUE(controller.ConnectTrack(t, false));
    }

    devices.getAvailableDeviceTypes();
    AddTestDeviceType(devices, TestAudioDevice::Pacing::Paced);
    ControllerAudioSource source(&controller);
    juce::AudioSourcePlayer player;
    player.setSource(&source);
    devices.addAudioCallback(&player);
    ASSERT_EQ(OpenTestDevice(devices, 48000.0, 512), "");
    controller.TransportPlay(true, false);
    messages.PumpFor(300);

    const auto waitsBefore = controller.GetAudioLockWaits();
    const double start = juce::Time::getMillisecondCounterHiRes();
    constexpr int kSaves = 20;
    juce::MemoryBlock first;
    for (int i = 0; i < kSaves; ++i)
    {
        juce::ValueTree root("HVSolution");
        controller.WriteSolutionTree(root, {});
        ASSERT_EQ(root.getChildWithName("Tracks").getNumChildren(), kSongTracks);
        if (i == 0)
            first = *root.getChildWithName("Tracks").getChild(0)["PluginData"].getBinaryData();
        messages.PumpFor(10);
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto waits = controller.GetAudioLockWaits() - waitsBefore;
    controller.TransportPlay(false, false);
    devices.removeAudioCallback(&player);
    devices.closeAudioDevice();
    player.setSource(nullptr);

    // Holding the lock through the track states made nearly every save hold up a block; the copy of
    // the four transport values alone can meet one block by chance.
    EXPECT_LE(waits, 1u);
    EXPECT_GT(first.getSize(), 10000u);
    std::printf("%d saves of %d song tracks in %.2f s while playing, %llu callbacks waited for the lock\n", kSaves,
                kSongTracks, seconds, static_cast<unsigned long long>(waits));
}
