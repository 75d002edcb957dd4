#include "document/testing/TestMessageThread.h"
#include "standalone/testing/JackServer.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace
{

// Counts the server's callbacks and notes the loudest sample after the first half second.
struct WatchingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext& context) override
    {
        player.audioDeviceIOCallbackWithContext(in, numIn, out, numOut, samples, context);
        if (callbacks++ * samples >= 24000)
            for (int c = 0; c < numOut; ++c)
                for (int i = 0; i < samples; ++i)
                    peak.store(std::max(peak.load(), std::abs(out[c][i])));
    }
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override { player.audioDeviceAboutToStart(device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    juce::AudioSourcePlayer player;
    std::atomic<int> callbacks{0};
    std::atomic<float> peak{0.0f};
};

} // namespace

TEST(JackPlayback, ASineOnAnAudioTrackPlaysThroughTheDummyServer)
{
    JackServer server;
    TestMessageThread messages;
    juce::AudioDeviceManager devices;
    AudioController controller(devices, nullptr, nullptr, nullptr, nullptr, nullptr);

    const auto wav = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-jack-sine.wav");
    ASSERT_TRUE(WriteTestWav(wav, 48000.0, 1, 6 * 48000,
                             [](int, int frame) {
                                 return 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi *
                                                                           440.0 * frame / 48000.0));
                             }));
    TrackRecord record;
    record.type = TrackRecord::AudioTrack;
    ASSERT_TRUE(controller.AddTrackToGraph(0, record));
    ASSERT_TRUE(controller.GetAudioTrackProcessor(0)->AddEvent(wav.getFullPathName(), {}));
    ASSERT_TRUE(controller.ConnectTrack(0, false));

    devices.getAvailableDeviceTypes();
    devices.setCurrentAudioDeviceType("JACK", true);
    auto* jack = devices.getCurrentDeviceTypeObject();
    ASSERT_NE(jack, nullptr);
    ASSERT_EQ(jack->getTypeName(), "JACK");
    jack->scanForDevices();
    const auto outputs = jack->getDeviceNames(false);
    ASSERT_FALSE(outputs.isEmpty()) << "the JACK type sees no server " << server.GetName();

    ControllerAudioSource source(&controller);
    WatchingCallback watching;
    watching.player.setSource(&source);
    devices.addAudioCallback(&watching);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = outputs[0];
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = true;
    setup.sampleRate = 48000.0;
    setup.bufferSize = 512;
    ASSERT_EQ(devices.setAudioDeviceSetup(setup, true), "");
    ASSERT_NE(devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(devices.getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);

    controller.TransportPlay(true, false);
    messages.PumpFor(5000);
    controller.TransportPlay(false, false);
    const int xruns = devices.getXRunCount();
    devices.removeAudioCallback(&watching);
    devices.closeAudioDevice();
    watching.player.setSource(nullptr);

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
