/*
 * Plays a generated sine file on an audio track through a JACK server process and checks the
 * callback count and the peak level. A second test throws while the server object is alive and
 * checks that unwinding ends the process.
 */
#include "standalone/testing/JackPlayback.h"
#include "document/testing/TestMessageThread.h"
#include "standalone/testing/ControllerTracks.h"
#include "standalone/testing/JackServer.h"
#include "standalone/tracks/AudioController.h"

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
    // The file holds 6 s of sound for 5 s of playback, so the sine does not run out first.
    ASSERT_TRUE(AddSineAudioTrack(controller, 0, wav, 48000.0, 6 * 48000, 0.5f, 440.0));

    const auto run = PlayThroughJack(controller, devices, 48000.0, 512, 24000, [&] { messages.PumpFor(5000); });
    ASSERT_EQ(run.error, "") << "server " << server.GetName();

    // 5 s at 48000 / 512 is about 469 periods.
    EXPECT_GE(run.callbacks, 450);
    EXPECT_GT(run.peak, 0.4f);
    std::printf("JACK dummy server %s: %d callbacks, %d xruns\n", server.GetName().c_str(), run.callbacks, run.xruns);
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
    // Signal 0 delivers nothing and just looks the pid up. ESRCH also means the child was reaped,
    // since a zombie would still be found.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}
