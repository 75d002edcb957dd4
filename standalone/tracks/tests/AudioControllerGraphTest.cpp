/*
 * Builds audio graphs through an AudioController and checks them by listening as well as by
 * counting nodes and connections. Tracks that play constant levels of 0.125, 0.25 and 0.5 make the
 * sum at the output show which of them are heard: 0.75 can only be the last two. The fixture's
 * helpers add tracks, pull blocks straight from the controller and read back the wiring and bypass
 * flags. One test runs a test audio device instead, and another drives the graph with a separate
 * play head as an export does.
 */
#include "standalone/tracks/AudioController.h"

#include "document/testing/TestMessageThread.h"
#include "standalone/testing/RecordingSentry.h"
#include "standalone/testing/TestAudioDevice.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{

using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

juce::File ConstantWav(float level)
{
    // The level is part of the file name, so tracks with different levels don't share a file. The
    // 4 * 48000 frames give four seconds of constant signal, longer than the stretches rendered
    // directly in these tests.
    return SharedTestWav("voxtrel-controller-graph", "level-" + juce::String(level) + ".wav", 48000.0, 2, 4 * 48000,
                         [level](int, int) { return level; });
}

// Forwards to a player and keeps the loudest output sample seen.
struct MeteringCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext& context) override
    {
        // The player has to fill the output first, because the loop below measures what it wrote.
        player.audioDeviceIOCallbackWithContext(in, numIn, out, numOut, samples, context);
        // The peak is raised by a separate load and store, which holds only while a single thread
        // writes it. It is atomic because the test polls it while the device runs.
        for (int c = 0; c < numOut; ++c)
            for (int i = 0; i < samples; ++i)
                peak.store(std::max(peak.load(), std::abs(out[c][i])));
    }
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override { player.audioDeviceAboutToStart(device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    juce::AudioSourcePlayer player;
    std::atomic<float> peak{0.0f};
};

struct ControllerGraph : ::testing::Test
{
    void AddConstantTrack(float level)
    {
        TrackRecord record;
        record.name = controller.MakeDefaultTrackName(TrackRecord::AudioTrack);
        record.type = TrackRecord::AudioTrack;
        // The current track count is the append position: with two tracks present, the new one
        // gets index 2.
        const int index = static_cast<int>(controller.GetTrackRecords().size());
        ASSERT_TRUE(controller.AddTrackToGraph(index, record));
        ASSERT_TRUE(controller.GetAudioTrackProcessor(index)->AddEvent(ConstantWav(level).getFullPathName(), {}));
    }

    // Renders blocks the way an export does (non-real-time, events wait for their data); gives the
    // last sample of channel 0 and checks that both channels agree.
    float RenderLastSample(int blocks, int blockSize)
    {
        auto& graph = controller.GetGraph();
        graph.setNonRealtime(true);
        juce::AudioBuffer<float> block(2, blockSize);
        // The same buffer is reused, so only the last block survives for the checks. Both
        // arguments must be at least 1, since a new AudioBuffer isn't cleared.
        for (int b = 0; b < blocks; ++b)
            controller.GetNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, blockSize));
        graph.setNonRealtime(false);
        EXPECT_EQ(block.getSample(0, blockSize - 1), block.getSample(1, blockSize - 1));
        return block.getSample(0, blockSize - 1);
    }

    // Searches the whole graph by processor type rather than asking the controller for its node,
    // so a leftover second output node would be counted too.
    int CountOutputNodes()
    {
        int count = 0;
        for (auto* node : controller.GetGraph().getNodes())
            if (auto* io = dynamic_cast<IO*>(node->getProcessor());
                io != nullptr && io->getType() == IO::audioOutputNode)
                ++count;
        return count;
    }

    // Counts one per channel, so a wired stereo track adds two. Connections to an output node
    // other than the controller's current one don't count.
    int ConnectionsIntoOutput()
    {
        int count = 0;
        for (const auto& connection : controller.GetGraph().getConnections())
            if (connection.destination.nodeID == controller.GetOutputNode()->nodeID)
                ++count;
        return count;
    }

    std::vector<bool> Bypassed()
    {
        std::vector<bool> flags;
        for (const auto& node : controller.GetTrackNodes())
            flags.push_back(node->isBypassed());
        return flags;
    }

    // Members are destroyed in reverse order, so the controller goes first, while the devices, the
    // sentry and the pointer whose address it was given still exist. Keep it last.
    TestMessageThread messages;
    juce::AudioDeviceManager devices;
    RecordingSentry sentry;
    SentryWrapper* sentryPointer = &sentry;
    AudioController controller{devices, nullptr, &sentryPointer, nullptr, nullptr, nullptr};
};

} // namespace

TEST_F(ControllerGraph, OneOutputNodeKeepsEveryTrackWiredAcrossRateChanges)
{
    AddConstantTrack(0.125f);
    AddConstantTrack(0.25f);
    AddConstantTrack(0.5f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(controller.ConnectTrack(i, false));
    controller.SetPlayPosition(Seconds{1.5});
    controller.TransportPlay(true, false);

    Seconds expected{1.5};
    for (const double rate : {48000.0, 44100.0, 96000.0})
    {
        controller.PrepareToPlay(512, rate);
        EXPECT_EQ(CountOutputNodes(), 1) << rate;
        // The position must survive in seconds, not samples: 1.5 s is 72000 samples at 48000 Hz
        // but 66150 at 44100 Hz. The tolerance is one sample at the new rate.
        EXPECT_NEAR(controller.GetPlayHead().GetPositionSeconds().value, expected.value, 1.0 / rate) << rate;
        // All three tracks reach the output: 0.125 + 0.25 + 0.5.
        EXPECT_NEAR(RenderLastSample(8, 512), 0.875f, 1e-3) << rate;
        // Read back because rendering may move the play head; 8 blocks of 512 last about 0.085 s
        // at 48000 Hz.
        expected = controller.GetPlayHead().GetPositionSeconds();
    }
    EXPECT_TRUE(sentry.GetTexts().indexOf("[WARN] audio : I/O node is invalid.") < 0);
}

TEST_F(ControllerGraph, ATrackWiredBeforeAnyDeviceIsHeardOnceOneStarts)
{
    AddConstantTrack(0.5f);
    ASSERT_TRUE(controller.ConnectTrack(0, false));
    controller.TransportPlay(true, false);

    AddTestDeviceType(devices, TestAudioDevice::Pacing::Paced);
    ControllerAudioSource source(&controller);
    MeteringCallback meter;
    meter.player.setSource(&source);
    devices.addAudioCallback(&meter);
    ASSERT_EQ(OpenTestDevice(devices, 48000.0, 512), "");
    // Waits for slightly less than the full level, so the exact check can follow once the device
    // is closed.
    EXPECT_TRUE(messages.PumpUntil([&] { return meter.peak.load() >= 0.49f; }, 10000));
    // The callback and its source are locals while the device manager belongs to the fixture, so
    // they must be detached before the test returns.
    devices.removeAudioCallback(&meter);
    devices.closeAudioDevice();
    meter.player.setSource(nullptr);
    // A track wired twice would sum to 1.0, so the peak also shows that it was connected once.
    EXPECT_NEAR(meter.peak.load(), 0.5f, 1e-6);
}

TEST_F(ControllerGraph, ConnectTrackWiresOnceAndExclusiveCutsTheOthersOff)
{
    AddConstantTrack(0.125f);
    AddConstantTrack(0.25f);
    AddConstantTrack(0.5f);
    controller.PrepareToPlay(512, 48000.0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(controller.ConnectTrack(i, false));
    const auto wired = controller.GetGraph().getConnections();
    EXPECT_EQ(wired.size(), 12u); // per track and channel: track -> post -> output
    const std::vector<bool> noneBypassed{false, false, false};

    // A negative index returns before the exclusive step.
    EXPECT_TRUE(controller.ConnectTrack(-1, false));
    EXPECT_TRUE(controller.ConnectTrack(-1, true));
    EXPECT_TRUE(controller.ConnectTrack(1, false));
    // Comparing the whole connection list shows that reconnecting track 1 added no duplicate.
    EXPECT_EQ(controller.GetGraph().getConnections(), wired);
    EXPECT_EQ(Bypassed(), noneBypassed);

    // The track count: nothing wired, everything cut off.
    EXPECT_TRUE(controller.ConnectTrack(3, true));
    EXPECT_EQ(ConnectionsIntoOutput(), 0);
    EXPECT_EQ(Bypassed(), (std::vector<bool>{true, true, true}));

    // Track 0 silenced by track 1's solo: after an exclusive render of track 2 and the restoring
    // calls, every track is heard again except track 0.
    controller.SetTrackPlayState(0, TrackRecord::SilencedBySolo);
    controller.SetTrackPlayState(1, TrackRecord::Solo);
    controller.SetTrackPlayState(2, TrackRecord::Normal);
    EXPECT_EQ(controller.GetSoloTracks(), juce::Array<int>{1});
    controller.TransportPlay(true, false);
    ASSERT_TRUE(controller.ConnectTrack(2, true));
    // Two connections are the two channels of track 2 alone.
    EXPECT_EQ(ConnectionsIntoOutput(), 2);
    EXPECT_NEAR(RenderLastSample(2, 512), 0.5f, 1e-6);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(controller.ConnectTrack(i, false));
    EXPECT_EQ(controller.GetGraph().getConnections().size(), 12u);
    // Reconnecting lifts the bypass that the exclusive call set, except on track 0, whose stored
    // state still silences it. The mix is then 0.25 + 0.5.
    EXPECT_EQ(Bypassed(), (std::vector<bool>{true, false, false}));
    EXPECT_NEAR(RenderLastSample(2, 512), 0.75f, 1e-6);

    // An unknown state is only stored.
    controller.SetTrackPlayState(0, 5);
    controller.SetTrackPlayState(1, 5);
    EXPECT_EQ(controller.GetTrackRecords()[0].state, 5);
    EXPECT_EQ(Bypassed(), (std::vector<bool>{true, false, false}));
    controller.SetTrackPlayState(7, TrackRecord::Muted);
    // Track 1 is no longer listed because 5 replaced its solo state; index 7, beyond the three
    // tracks, adds nothing.
    EXPECT_TRUE(controller.GetSoloTracks().isEmpty());
}

TEST_F(ControllerGraph, AnExportRendersTheGraphWithItsOwnPlayHeadAndHandsItBack)
{
    AddConstantTrack(0.25f);
    AddConstantTrack(0.5f);
    controller.PrepareToPlay(512, 48000.0);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(controller.ConnectTrack(i, false));

    auto& graph = controller.GetGraph();
    HostAudioPlayHead exportHead;
    exportHead.setSampleRate(44100.0);
    exportHead.transportPlay(true);
    graph.setNonRealtime(true);
    // The graph takes its rate from the head passed in, here 44100 Hz, although the controller was
    // prepared at 48000 Hz.
    controller.PrepareGraph(exportHead);
    EXPECT_EQ(graph.getSampleRate(), 44100.0);
    EXPECT_EQ(graph.getPlayHead(), &exportHead);
    // Track 1 alone, then the mix.
    for (const auto& [exclusive, expected] : {std::pair{true, 0.5f}, std::pair{false, 0.75f}})
    {
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(controller.ConnectTrack(exclusive ? 1 : i, exclusive));
        juce::AudioBuffer<float> block(2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 8; ++b)
        {
            graph.processBlock(block, midi);
            // The graph is called directly, so the test moves the export head itself. The second
            // pass continues at sample 4096, and the controller's own head stays at 0.
            exportHead.Advance(Samples{512});
        }
        EXPECT_NEAR(block.getSample(1, 511), expected, 1e-3) << exclusive;
    }
    EXPECT_EQ(controller.GetPlayHead().GetPosition(), Samples{0});
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(controller.ConnectTrack(i, false));
    graph.setNonRealtime(false);
    // The graph holds a plain pointer to its play head and exportHead is a local, so the
    // controller's head must be back in place before the test ends.
    controller.PrepareGraph(controller.GetPlayHead());
    EXPECT_EQ(graph.getSampleRate(), 48000.0);
    EXPECT_EQ(graph.getPlayHead(), &controller.GetPlayHead());
    EXPECT_EQ(Bypassed(), (std::vector<bool>{false, false}));
}

TEST_F(ControllerGraph, TracksGoInOnlyAsSongOrAudioTracksAtAValidIndexWithTheirPostStageSet)
{
    TrackRecord record;
    record.type = TrackRecord::AudioTrack;
    record.volume = -6.0;
    record.pan = 0.5;
    EXPECT_FALSE(controller.AddTrackToGraph(-1, record));
    EXPECT_FALSE(controller.AddTrackToGraph(1, record));
    ASSERT_TRUE(controller.AddTrackToGraph(0, record));
    record.type = 1;
    // Index 1 is now the valid append position, so the refusal here comes from the type.
    EXPECT_FALSE(controller.AddTrackToGraph(1, record));
    record.type = 7;
    EXPECT_FALSE(controller.AddTrackToGraph(1, record));
    ASSERT_EQ(controller.GetTrackRecords().size(), 1u);
    EXPECT_EQ(controller.GetTrackNodes().size(), 1u);
    EXPECT_EQ(controller.GetPostNodes().size(), 1u);
    auto* post = controller.GetPostNodes()[0]->getProcessor();
    // Parameters read back normalised to 0..1: a volume of -6 gives 94 / 110, about 0.8545, and a
    // pan of 0.5 gives (0.5 + 1) / 2 = 0.75.
    EXPECT_NEAR(post->getParameters()[0]->getValue(), (-6.0 + 100.0) / 110.0, 1e-6);
    EXPECT_NEAR(post->getParameters()[1]->getValue(), 0.75, 1e-6);
    EXPECT_EQ(controller.GetAudioTrackProcessor(1), nullptr);
}

TEST_F(ControllerGraph, DefaultNamesCountPerType)
{
    // No track is added here, so the numbers advance with the calls themselves. Types 0 and 2
    // count separately, and a type that yields an empty name doesn't disturb them: Singer3 still
    // follows Singer2.
    const std::pair<int, const char*> calls[] = {{0, "Singer1"}, {0, "Singer2"}, {2, "Audio1"},
                                                 {1, ""},        {0, "Singer3"}, {7, ""}};
    for (const auto& [type, name] : calls)
        EXPECT_EQ(controller.MakeDefaultTrackName(type), juce::String(name)) << type;
}
