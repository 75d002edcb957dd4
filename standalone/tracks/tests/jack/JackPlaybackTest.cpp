#include "standalone/testing/JackPlayback.h"
#include "document/testing/TestMessageThread.h"
#include "standalone/testing/JackServer.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

TEST(JackPlayback, ASineOnAnAudioTrackPlaysThroughTheDummyServer)
{
    JackServer server;
    TestMessageThread messages;
    juce::AudioDeviceManager devices;
    AudioController controller(devices, nullptr, nullptr, nullptr, nullptr, nullptr);

    const auto wav = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-jack-sine.wav");
    ASSERT_TRUE(WriteTestWav(wav, 48000.0, 1, 6 * 48000, SineSample(0.5f, 440.0, 48000.0)));
    TrackRecord record;
    record.type = TrackRecord::AudioTrack;
    ASSERT_TRUE(controller.AddTrackToGraph(0, record));
    ASSERT_TRUE(controller.GetAudioTrackProcessor(0)->AddEvent(wav.getFullPathName(), {}));
    ASSERT_TRUE(controller.ConnectTrack(0, false));

    ControllerAudioSource source(&controller);
    PeakWatchingCallback watching(24000);
    watching.player.setSource(&source);
    ASSERT_EQ(OpenJackOutput(devices, watching, 48000.0, 512), "") << "server " << server.GetName();

    controller.TransportPlay(true, false);
    messages.PumpFor(5000);
    controller.TransportPlay(false, false);
    const int xruns = CloseJackOutput(devices, watching);

    // 5 s at 48000 / 512 is about 469 periods.
    EXPECT_GE(watching.callbacks.load(), 450);
    EXPECT_GT(watching.peak.load(), 0.4f);
    std::printf("JACK dummy server %s: %d callbacks, %d xruns\n", server.GetName().c_str(), watching.callbacks.load(),
                xruns);
}

TEST(JackPlayback, TheServerEndsWhenATestThrowsAfterItStarted)
{
    pid_t pid = -1;
    EXPECT_THROW(
        {
            JackServer server;
            pid = server.GetPid();
            ASSERT_GT(pid, 0);
            throw std::runtime_error("a test that fails after the server started");
        },
        std::runtime_error);
    ASSERT_GT(pid, 0);
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}
