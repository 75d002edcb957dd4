// Two song tracks of the default voice and one audio track through a JACK dummy server for 5 s.

#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/ControllerTracks.h"
#include "standalone/testing/JackPlayback.h"
#include "standalone/testing/JackServer.h"
#include "standalone/tracks/AudioController.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstdio>

TEST(JackSongTracks, TwoSongTracksAndAnAudioTrackPlayThroughTheDummyServer)
{
    // Kept outside the block, so that the pid can still be checked once the server object is gone.
    pid_t serverPid = -1;
    {
        JackServer server;
        serverPid = server.GetPid();
        TestMessageThread messages;
        DefaultVoiceFolders folders;
        VoiceCatalog catalog(InstalledVoicesFolder());
        juce::AudioDeviceManager devices;
        // The controller gets a pointer to the catalogue. Locals are destroyed in reverse order,
        // so it goes before the catalogue, the devices and the server declared above it.
        AudioController controller(devices, nullptr, nullptr, &catalog, nullptr, nullptr);

        // The first 8 measures of the song: one note per beat at 120 BPM, さ, く, ら in turn.
        const char* const lyrics[] = {"さ", "く", "ら"};
        for (int t = 0; t < 2; ++t)
        {
            TrackRecord record;
            record.type = TrackRecord::SongTrack;
            std::unique_ptr<Singer> none;
            ASSERT_TRUE(controller.AddTrackToGraph(t, record, none, {}));
            SingerProcessor& track = *controller.GetSingerProcessor(t);
            // Loading is waited for with the message loop running, for up to 60 s per track. The
            // score is not touched until the state is clean, the singer is ready and the voice
            // hash check has ended.
            ASSERT_TRUE(messages.PumpUntil(
                [&track]
                {
                    const Singer* s = track.GetSinger();
                    return !track.IsStateDirty() && s->IsReady() && !s->IsVoiceHashCheckRunning();
                },
                60000));
            Singer& singer = *track.GetSinger();
            // The notes lie end to end, 960 ticks per beat, and last 16 s at 120 BPM, well beyond
            // the 5 s played. The pitch runs from 60 to 64 on track 0 and from 64 to 68 on track
            // 1.
            for (int beat = 0; beat < 32; ++beat)
                singer.GetScore().GetNoteTrack().AddEvent(CreateNoteTree(960 * beat, 960, lyrics[beat % 3],
                                                                         60 + 4 * t + (beat % 5), 0, 0, false, false,
                                                                         false, false),
                                                          nullptr);
            // Called after the loop, so that it works on the complete score.
            ASSERT_TRUE(singer.SetScoreToHVSinger());
            ASSERT_TRUE(controller.ConnectTrack(t, false));
        }
        const auto wav =
            juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-jack-song-sine.wav");
        // Index 2 follows the two song tracks added above. The sine's amplitude of 0.1 is twice
        // the peak level checked below.
        ASSERT_TRUE(AddSineAudioTrack(controller, 2, wav, 48000.0, 6 * 48000, 0.1f, 220.0));

        const auto run = PlayThroughJack(controller, devices, 48000.0, 512, 48000, [&] { messages.PumpFor(5000); });
        ASSERT_EQ(run.error, "") << "server " << server.GetName();

        // The server drove the graph; how many periods a debug build keeps up with is the benchmark's.
        EXPECT_GT(run.callbacks, 100);
        EXPECT_GT(run.peak, 0.05f);
        // The unready block counts are read here because the controller and its singers do not
        // outlive this block.
        std::printf(
            "JACK song tracks: %d callbacks, %d xruns, not-ready blocks %llu and %llu\n", run.callbacks, run.xruns,
            static_cast<unsigned long long>(controller.GetSingerProcessor(0)->GetSinger()->GetUnreadyBlockCount()),
            static_cast<unsigned long long>(controller.GetSingerProcessor(1)->GetSinger()->GetUnreadyBlockCount()));
    }
    ASSERT_GT(serverPid, 0);
    errno = 0;
    EXPECT_EQ(::kill(serverPid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}
