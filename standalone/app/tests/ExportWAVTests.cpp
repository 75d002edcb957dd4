// The WAV export through the main component's commands: the rendered samples against the project's
// parts rendered outside the graph (format, rate, channels, range, one track alone), the block count,
// cancel and writer failure part-way, the label files, the device during a render and the transport
// afterwards.
#include "AppStage.h"

#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"

#include "document/EventTrees.h"
#include "engine/voice/Resampler.h"
#include "standalone/app/AtomicFileWriter.h"
#include "standalone/songtrackview/SingerEditor.h"
#include "standalone/testing/ReferenceSinger.h"
#include "standalone/testing/TestWav.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using editor_testing::pumpUntil;

// Exports a small project of known content through the main component and compares the WAV files
// sample by sample with a reference computed here. A test opens a dialog by its command, sets the
// panel, presses OK and pumps messages until the export process is gone, then reads the file.
// Rendering runs on a thread of its own, and a static hook called with output and block number
// lets a test observe that thread or hold it at a chosen block. The hook and the writer's failure
// limit outlive a test, so TearDown resets both. The last fixture repeats the export with a test
// device running.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kEventOffset = 72000; // 1.5 s
constexpr int kRampFrames = 48000;
constexpr int kConstantFrames = 48000;
constexpr float kConstant = 0.25f;
// As an amplitude this is 10 to the power -4.5, about 0.0000316, close to one step of 16-bit audio
// (1 / 32768, about 0.0000305).
const float kMinus90dB = static_cast<float>(std::pow(10.0, -90.0 / 20.0));

// The project as rendered outside the graph: the ramp event of track 1 at 1.5 s and the constant event
// of track 2 at 0; the song track 0 has no notes and is silent.
float referenceSample(int channel, int frame, int track = -1)
{
    // A negative track means the sum of the tracks. The constant ends at frame 48000 and the ramp
    // starts at 72000, so they never overlap: frame 1000 gives 0.25, frame 60000 gives silence and
    // frame 80000 gives the ramp at 8000.
    float value = 0.0f;
    if ((track < 0 || track == 1) && frame >= kEventOffset && frame < kEventOffset + kRampFrames)
        value += RampSample(channel, frame - kEventOffset);
    if ((track < 0 || track == 2) && frame >= 0 && frame < kConstantFrames)
        value += kConstant;
    return value;
}

juce::AudioBuffer<float> readWav(const juce::File& file, double& rate, int& bits)
{
    auto samples = ReadTestWav(file, rate, bits);
    // An unreadable file is reported here and comes back as an empty buffer, so callers can go on
    // without a check of their own.
    if (samples.getNumChannels() == 0)
        ADD_FAILURE() << "no WAV: " << file.getFullPathName();
    return samples;
}

// For callers that compare only the samples: the rate and bit depth are read and dropped.
juce::AudioBuffer<float> readWav(const juce::File& file)
{
    double rate = 0.0;
    int bits = 0;
    return readWav(file, rate, bits);
}

// A render consists of whole blocks, one more than fit fully into the range. 2.5 s is 120000
// frames or 234.375 blocks, which gives 235 blocks or 120320 frames. A length of exactly n blocks
// gives n + 1, and a length of zero gives one.
int expectedLength(double seconds)
{
    return (static_cast<int>(std::floor(seconds * kRate / kBlock)) + 1) * kBlock;
}

// The column of the play line painted by `line`: the most opaque pixel of its middle row (-1: none).
int paintedPlayLine(PlayPositionPanel& line)
{
    // Painted into an image of its own, so the alpha shows the line alone. Of equally opaque
    // pixels the leftmost wins, and a fully transparent row leaves the column at -1.
    const auto image = line.createComponentSnapshot(line.getLocalBounds(), true, 1.0f);
    int column = -1;
    float mostOpaque = 0.0f;
    for (int x = 0; x < image.getWidth(); ++x)
        if (const float alpha = image.getPixelAt(x, image.getHeight() / 2).getFloatAlpha(); alpha > mostOpaque)
        {
            mostOpaque = alpha;
            column = x;
        }
    return column;
}

// The largest difference between `file` and the reference of `track` from `startFrame` on.
float largestError(const juce::AudioBuffer<float>& got, int startFrame, int track, bool mono = false)
{
    // An empty buffer gives 0 and so looks like a perfect match. Check the length as well where
    // the sample count matters.
    float worst = 0.0f;
    for (int c = 0; c < got.getNumChannels(); ++c)
        for (int i = 0; i < got.getNumSamples(); ++i)
        {
            // A mono file is expected to hold the mean of both channels, so it is compared with
            // half their sum.
            const float expected =
                mono ? 0.5f * (referenceSample(0, startFrame + i, track) + referenceSample(1, startFrame + i, track))
                     : referenceSample(c, startFrame + i, track);
            worst = juce::jmax(worst, std::abs(got.getSample(c, i) - expected));
        }
    return worst;
}

// Opens the application stage with a project of three tracks: the silent song track 0, the ramp on
// track 1 and the constant on track 2. Its helpers run a whole export from command to finished
// file. Tests that must act during a render go through the same steps themselves, since the
// helpers return only when it has ended.
struct ExportWAV : ::testing::Test
{
    void SetUp() override
    {
        stage.open();
        out = stage.root.getChildFile("out");
        ASSERT_TRUE(out.createDirectory());
        stage.config->setDefaultChooserDir(out);
        auto& controller = stage.controller();
        const auto ramp = stage.root.getChildFile("ramp.wav");
        const auto constant = stage.root.getChildFile("constant.wav");
        ASSERT_TRUE(WriteTestWav(ramp, kRate, 2, kRampFrames, RampSample));
        ASSERT_TRUE(WriteTestWav(constant, kRate, 2, kConstantFrames, [](int, int) { return kConstant; }));
        // The stage opens with two tracks, so the track added below gets index 2, on which the
        // reference and the file names depend.
        ASSERT_EQ(controller.GetNumTracks(), 2);
        ASSERT_TRUE(controller.AddEvent(1, ramp.getFullPathName(), 1.5));
        ASSERT_TRUE(controller.AddTrack(2, true, -1, constant.getFullPathName()));
        controller.SetTrackName(0, "Lead");
        controller.SetTrackName(1, "Back");
        // The slash is there on purpose: it cannot stand in a file name, and the per-track export
        // is expected to write "2_ab.wav".
        controller.SetTrackName(2, "a/b");
        // The events and the voice are loaded in the background. Waiting for each of them keeps a
        // test from rendering a project that is only partly there.
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                auto* song = controller.GetSingerProcessor(0);
                return controller.IsEventThumbnailReady(1, 0) && controller.IsEventThumbnailReady(2, 0) &&
                       song != nullptr && !song->IsStateDirty() && song->GetSinger()->IsReady() &&
                       !song->GetSinger()->IsVoiceHashCheckRunning();
            },
            "the events and the voice", juce::RelativeTime::seconds(60)));
        for (int i = 0; i < controller.GetNumTracks(); ++i)
            ASSERT_TRUE(controller.ConnectTrack(i, false));
        // The ramp starts at 1.5 s and lasts one second, so it sets the project's end. The
        // expected lengths in the tests build on this 2.5.
        ASSERT_NEAR(stage.main().GetProjectLength(), 2.5, 1e-9);
    }
    void TearDown() override
    {
        // Runs after a failed test as well. A hook left behind would refer to locals of a test
        // that has ended, and a failure limit would break the next export.
        AtomicFileWriter::setFailureAfterBytes(-1);
        ExportWAVProcess::setTestBlockHook({});
    }

    // Presses OK on the dialog the command opened, then waits for the render to end.
    void pressOkAndWait(juce::TextButton& ok)
    {
        ASSERT_EQ(ok.getButtonText(), "OK");
        ok.onClick();
        // The handler has run once the dialog is gone; the process goes soon after its render ended.
        auto* panel = ok.getParentComponent();
        // The raw pointer is used after the dialog has closed, so this relies on the panel
        // outliving its window.
        ASSERT_TRUE(pumpUntil([panel] { return panel->getParentComponent() == nullptr; }, "the dialog to close"));
        // This wait has to come second. Before the OK handler has run there is no process yet, and
        // the condition would be true at once.
        ASSERT_TRUE(pumpUntil([&] { return stage.main().getExportProcess() == nullptr; }, "the render to end",
                              juce::RelativeTime::seconds(120)));
        EXPECT_FALSE(stage.main().isExportRendering());
    }

    // Runs a mixdown to the named file and returns its path. The name is set before "choose" is
    // called, so "choose" can still change the path, but the returned file would remain the one
    // from "name". Without a panel an empty File is returned, which readWav then reports.
    juce::File mixdown(const std::function<void(WavExportSettingComponent&)>& choose = {},
                       const juce::String& name = "mix.wav")
    {
        stage.main().ExportAudioMixdown();
        auto* panel = stage.main().getMixdownExportSetting();
        EXPECT_NE(panel, nullptr);
        if (panel == nullptr)
            return {};
        panel->getLocation().label->setText(out.getChildFile(name).getFullPathName(), juce::sendNotification);
        if (choose)
            choose(*panel);
        pressOkAndWait(panel->getOkButton());
        return out.getChildFile(name);
    }

    // Ticks the three tracks first, as the panel opens with only the first one ticked, then lets
    // "choose" change the ticks and the format.
    void perTrack(const std::function<void(WavPerTrackExportSettingComponent&)>& choose = {})
    {
        stage.main().ExportWAVPerTrack();
        auto* panel = stage.main().getPerTrackExportSetting();
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < 3; ++i)
            panel->getTrackToggle(i).setToggleState(true, juce::dontSendNotification);
        if (choose)
            choose(*panel);
        pressOkAndWait(panel->getOkButton());
    }

    // Every track reaches the output again and none is cut off.
    void expectEveryTrackConnected()
    {
        auto& controller = stage.controller();
        // Two connections per track, one for each channel, make 6 for three tracks. Comparing for
        // equality also catches a connection left over from a render.
        int into = 0;
        for (const auto& connection : controller.GetGraph().getConnections())
            if (connection.destination.nodeID == controller.GetOutputNode()->nodeID)
                ++into;
        EXPECT_EQ(into, 2 * controller.GetNumTracks());
        for (const auto& node : controller.GetTrackNodes())
            EXPECT_FALSE(node->isBypassed());
    }

    app_testing::Stage stage;
    juce::File out;
};

TEST_F(ExportWAV, TheMixdownEqualsTheProjectRenderedOutsideTheGraph)
{
    struct Case
    {
        int bitDepth;
        bool mono;
        float tolerance;
    };
    // The integer formats may be off by one step of their resolution, 1 / 32768 or 1 / 8388608,
    // plus a little for float rounding. The 32-bit cases are held to -90 dB.
    for (const auto& c : {Case{32, false, kMinus90dB}, Case{16, false, 1.0f / 32768.0f + 1e-6f},
                          Case{32, true, kMinus90dB}, Case{24, false, 1.0f / 8388608.0f + 1e-6f}})
    {
        // Each case writes a name of its own, such as "mix32m.wav" for 32 bits in mono. No file of
        // an earlier case can be read by mistake, and OK has no existing file to ask about.
        const auto file = mixdown(
            [&c](WavExportSettingComponent& panel)
            {
                panel.getFormat().bitDepth.setSelectedId(c.bitDepth);
                panel.getFormat().channels.setSelectedId(c.mono ? 1 : 2);
            },
            "mix" + juce::String(c.bitDepth) + (c.mono ? "m" : "s") + ".wav");
        double rate = 0.0;
        int bits = 0;
        const auto got = readWav(file, rate, bits);
        EXPECT_EQ(rate, kRate);
        EXPECT_EQ(bits, c.bitDepth);
        EXPECT_EQ(got.getNumChannels(), c.mono ? 1 : 2);
        EXPECT_EQ(got.getNumSamples(), expectedLength(2.5));
        EXPECT_LE(largestError(got, 0, -1, c.mono), c.tolerance) << c.bitDepth << (c.mono ? " mono" : " stereo");
    }
    // The writer works in a temporary file beside the target, so one still in the folder would
    // mean an output that was not finished or not cleaned up.
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(out), 0);
    expectEveryTrackConnected();
}

TEST_F(ExportWAV, AnotherRateIsTheReferenceThroughOneResamplerWithItsTail)
{
    const auto got = readWav(mixdown(
        [](WavExportSettingComponent& panel)
        {
            panel.getFormat().bitDepth.setSelectedId(32);
            panel.getFormat().sampleRate.setSelectedId(44100);
        }));
    const int rendered = expectedLength(2.5);
    for (int c = 0; c < 2; ++c)
    {
        // A resampler carries state from one sample to the next, so each channel is given a fresh
        // one.
        hvsinger2::Resampler resampler;
        ASSERT_TRUE(resampler.Initialize(48000, 44100, 10));
        // The extra samples stay zero. They push the last real samples out of the resampler, which
        // holds them back by its latency, so the expected signal includes the tail.
        std::vector<float> input(static_cast<size_t>(rendered + static_cast<int>(resampler.GetLatency())), 0.0f);
        for (int i = 0; i < rendered; ++i)
            input[static_cast<size_t>(i)] = referenceSample(c, i);
        // As long as the input, which is enough because going from 48000 down to 44100 yields
        // fewer samples than it takes in.
        std::vector<float> expected(input.size());
        uint64_t consumed = 0;
        uint64_t produced = 0;
        ASSERT_TRUE(
            resampler.Process(input.data(), input.size(), expected.data(), expected.size(), consumed, produced));
        // The length has to agree exactly, which a resampler restarted along the way or a missing
        // tail could upset even where the samples sound alike.
        ASSERT_EQ(got.getNumSamples(), static_cast<int>(produced));
        float worst = 0.0f;
        for (int i = 0; i < got.getNumSamples(); ++i)
            worst = juce::jmax(worst, std::abs(got.getSample(c, i) - expected[static_cast<size_t>(i)]));
        EXPECT_LE(worst, kMinus90dB) << "channel " << c;
    }
}

TEST_F(ExportWAV, BetweenLoopRendersTheLoopAsItWasWhenTheDialogOpened)
{
    auto& controller = stage.controller();
    // This loop lies inside the ramp, whose changing values show a render that starts at the wrong
    // frame. The constant would not.
    controller.SetLoopRange({Seconds{2.0}, Seconds{2.4}});
    const auto file = mixdown(
        [&controller](WavExportSettingComponent& panel)
        {
            EXPECT_TRUE(panel.isBetweenLoop());
            panel.getFormat().bitDepth.setSelectedId(32);
            // The loop moves while the dialog is open: the render keeps the first one.
            controller.SetLoopRange({Seconds{0.5}, Seconds{2.0}});
        });
    const auto got = readWav(file);
    // 0.4 s is 37.5 blocks and gives 38, or 19456 frames. The loop set later is 1.5 s long and
    // would give 141 blocks, so the length alone tells the two apart.
    EXPECT_EQ(got.getNumSamples(), expectedLength(0.4));
    // The loop's start at 2.0 s is frame 96000 of the project, so the file's first sample is
    // compared with that frame.
    EXPECT_LE(largestError(got, 96000, -1), kMinus90dB);
}

TEST_F(ExportWAV, EntireProjectRendersTheLengthAtOk)
{
    auto& controller = stage.controller();
    const auto constant = stage.root.getChildFile("constant.wav");
    const auto file = mixdown(
        [&](WavExportSettingComponent& panel)
        {
            EXPECT_FALSE(panel.isBetweenLoop());
            panel.getFormat().bitDepth.setSelectedId(32);
            // The project grows to 3.5 s while the dialog is open.
            ASSERT_TRUE(controller.AddEvent(2, constant.getFullPathName(), 2.5));
            // Waits for the new event as SetUp does for the others, so that it is loaded before OK
            // is pressed.
            ASSERT_TRUE(pumpUntil([&] { return controller.IsEventThumbnailReady(2, 1); }, "the new event"));
        });
    const auto got = readWav(file);
    // 3.5 s is 168000 frames or 328.125 blocks, which gives 329 blocks. The length at opening, 2.5
    // s, would give only 235.
    EXPECT_EQ(got.getNumSamples(), expectedLength(3.5));
    // Frame 144000 is 3.0 s, inside the new event and after the ramp's end at 2.5 s, so the
    // constant sounds there alone.
    EXPECT_NEAR(got.getSample(0, 3 * 48000), kConstant, 1e-6);
}

TEST_F(ExportWAV, PerTrackFilesHoldOneTrackEachWithTheLabelFileWrittenFirst)
{
    // Turned off first, so that the value checked after the export can only have come from the
    // tick in the panel.
    stage.config->setNeedToCreateLabFile(false);
    // Atomic because the hook writes it on the render thread while the test reads it on its own.
    std::atomic<bool> labelBeforeAudio{false};
    const auto label = out.getChildFile("0_Lead.lab");
    ExportWAVProcess::setTestBlockHook(
        [&labelBeforeAudio, label](int output, int block)
        {
            // The first block of the first output is the earliest moment of the render that the
            // hook can see, so a label file found here was written before the audio.
            if (output == 0 && block == 0)
                labelBeforeAudio = label.existsAsFile();
        });
    perTrack(
        [](WavPerTrackExportSettingComponent& panel)
        {
            panel.getTimingDataToggle().setToggleState(true, juce::dontSendNotification);
            panel.getFormat().bitDepth.setSelectedId(32);
        });
    EXPECT_TRUE(labelBeforeAudio);
    EXPECT_TRUE(stage.config->getNeedToCreateLabFile());
    // Track 1 holds audio and not a song, so it gets no label file even with timing data ticked.
    EXPECT_FALSE(out.getChildFile("1_Back.lab").exists());
    // A file name is the track's index, an underscore and its name. In the third one the slash of
    // "a/b" has been dropped.
    const char* names[]{"0_Lead.wav", "1_Back.wav", "2_ab.wav"};
    for (int track = 0; track < 3; ++track)
    {
        const auto got = readWav(out.getChildFile(names[track]));
        EXPECT_EQ(got.getNumSamples(), expectedLength(2.5)) << names[track];
        // Compared with this track alone: sound from either of the others would show as an error,
        // and the file of track 0 has to be silent.
        EXPECT_LE(largestError(got, 0, track), kMinus90dB) << names[track];
    }
    expectEveryTrackConnected();

    // Device blocks carry every track again (the first ones may come before the event's read-ahead).
    auto& controller = stage.controller();
    controller.SetPlayPosition(Seconds{0.0});
    controller.TransportPlay(true, false);
    juce::AudioBuffer<float> block(2, kBlock);
    float loudest = 0.0f;
    // At most 60 blocks are played, 30720 frames or 0.64 s, which stays inside the constant event
    // of one second. The loop stops early once 99 percent of the constant is reached, and the
    // pauses give the read-ahead time to fill.
    for (int b = 0; b < 60 && loudest < kConstant * 0.99f; ++b)
    {
        juce::AudioSourceChannelInfo info(&block, 0, kBlock);
        // No device is open in this fixture, so the test asks for the blocks itself, as a device
        // callback would.
        stage.main().getNextAudioBlock(info);
        loudest = juce::jmax(loudest, block.getMagnitude(0, 0, kBlock));
        editor_testing::pumpFor(juce::RelativeTime::milliseconds(10));
    }
    controller.TransportPlay(false, false);
    EXPECT_NEAR(loudest, kConstant, 1e-4);
}

TEST_F(ExportWAV, CancelInTheSecondOutputKeepsItsTargetAndStartsNoThird)
{
    const auto second = out.getChildFile("1_Back.wav");
    ASSERT_TRUE(second.replaceWithText("the earlier export"));
    // A pair of signals holds the render at a known block: "reached" tells the test that the
    // thread has arrived and "go" lets it continue. The hook's wait ends after 20 s in any case,
    // so a failed test does not leave the thread stuck.
    juce::WaitableEvent reached, go;
    ExportWAVProcess::setTestBlockHook(
        [&reached, &go](int output, int block)
        {
            // Block 3 of the second output: the first file is complete by now and the second has
            // been started but is far from its end.
            if (output == 1 && block == 3)
            {
                reached.signal();
                go.wait(20000);
            }
        });
    stage.main().ExportWAVPerTrack();
    auto* panel = stage.main().getPerTrackExportSetting();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 3; ++i)
        panel->getTrackToggle(i).setToggleState(true, juce::dontSendNotification);
    // The helper perTrack cannot be used here, as it waits for the end of a render that the hook
    // is about to hold.
    panel->getOkButton().onClick();
    // Polls with a timeout of zero, so that the message loop keeps running. Blocking here would
    // keep the OK handler from running and the render from starting.
    ASSERT_TRUE(pumpUntil([&] { return reached.wait(0); }, "the second output", juce::RelativeTime::seconds(120)));
    // What the window's Cancel button leads to: the window leaves its modal state and the thread is asked
    // to exit (here before it renders on, so that it cannot finish the output first).
    auto* process = stage.main().getExportProcess();
    process->getAlertWindow()->exitModalState(0);
    process->signalThreadShouldExit();
    go.signal();
    ASSERT_TRUE(pumpUntil([&] { return stage.main().getExportProcess() == nullptr; }, "the render to end"));

    // An output finished before the cancel stays on disk in full.
    EXPECT_EQ(readWav(out.getChildFile("0_Lead.wav")).getNumSamples(), expectedLength(2.5));
    EXPECT_EQ(second.loadFileAsString(), "the earlier export");
    EXPECT_FALSE(out.getChildFile("2_ab.wav").exists());
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(out), 0);
    expectEveryTrackConnected();
}

// The render moves the song track's transport record through the song; afterwards, finished or
// cancelled, the record and the editor's play line are back at the program's play head although no
// device block comes to tell them.
TEST_F(ExportWAV, TheSongTrackAndItsPlayLineShowTheProgramsPlayHeadAfterwards)
{
    auto& controller = stage.controller();
    controller.SetPlayPosition(Seconds{0.5});
    controller.SetSelected(0, true);
    auto& editors = *stage.main().getEditorPanel();
    // The editor for the selected track appears only after messages have been handled, so the cast
    // is repeated until it succeeds.
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<SingerEditor*>(editors.getCurrentEditor()) != nullptr; },
                          "the song track's editor"));
    auto& mainPanel = dynamic_cast<SingerEditor&>(*editors.getCurrentEditor()).getPanelController().getMainPanel();
    auto& line = mainPanel.getPlayPositionPanel();
    auto& song = *controller.GetSingerProcessor(0);
    // The play line works in clocks and the play head in seconds, so 0.5 s is converted with the
    // tempo track of the song itself.
    const int clock = song.GetSinger()->GetScore().GetTempoTrack().SecondsToClock(Seconds{0.5}).value;

    for (const bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        juce::WaitableEvent reached, go;
        std::atomic<double> renderTime{0.0};
        ExportWAVProcess::setTestBlockHook(
            [&, cancel](int, int block)
            {
                // The hook runs before its block is processed, so at block 20 the record still
                // shows the start of block 19: 9728 frames or about 0.203 s. That differs clearly
                // from the play head's 0.5 s.
                if (block == 20)
                    renderTime = getPlayHeadSeconds(song.GetPlayStatus().GetSnapshot().position);
                // Block 30 comes after the reading at block 20, so the render time is taken in the
                // cancelled pass as well.
                if (cancel && block == 30)
                {
                    reached.signal();
                    go.wait(20000);
                }
            });
        if (!cancel)
            mixdown([](WavExportSettingComponent&) {});
        else
        {
            stage.main().ExportAudioMixdown();
            auto* panel = stage.main().getMixdownExportSetting();
            ASSERT_NE(panel, nullptr);
            panel->getLocation().label->setText(out.getChildFile("cut.wav").getFullPathName(), juce::sendNotification);
            panel->getOkButton().onClick();
            ASSERT_TRUE(pumpUntil([&] { return reached.wait(0); }, "the render", juce::RelativeTime::seconds(120)));
            auto* process = stage.main().getExportProcess();
            process->getAlertWindow()->exitModalState(0);
            process->signalThreadShouldExit();
            go.signal();
            ASSERT_TRUE(pumpUntil([&] { return stage.main().getExportProcess() == nullptr; }, "the render to end"));
            // The target did not exist before, so a cancelled render must not leave even a partial
            // file under its name.
            EXPECT_FALSE(out.getChildFile("cut.wav").exists());
        }
        // The render drove the record (20 blocks past 0.5 s: from 0 on, 19 blocks of 512 were seen).
        EXPECT_NEAR(renderTime.load(), 19.0 * kBlock / kRate, 1e-9);

        const auto status = song.GetPlayStatus().GetSnapshot();
        const auto head = controller.GetPlayHead().getPosition();
        // Guards the dereference of the optional position a few lines below.
        ASSERT_TRUE(head.hasValue());
        EXPECT_EQ(status.playingState, TransportPositionStatus::kStopped);
        EXPECT_FALSE(status.position.getIsPlaying());
        // The fallback of -1 makes a missing value fail the comparison instead of passing
        // unnoticed.
        EXPECT_EQ(status.position.getTimeInSeconds().orFallback(-1.0), 0.5);
        EXPECT_EQ(status.position.getTimeInSamples().orFallback(-1), 24000);
        EXPECT_TRUE(status.position == *head);

        // The line follows the record through the message loop, not at once, so the test pumps
        // until it has arrived.
        ASSERT_TRUE(pumpUntil([&] { return line.getPosition() == clock; }, "the play line at the play head"));
        const auto& view = mainPanel.getStatus();
        // Guards the mapping below, which divides by the length of the view.
        ASSERT_GT(line.getWidth(), 0);
        ASSERT_LT(view.viewStart, view.viewEnd);
        // Maps the clock linearly to a pixel: in a view from 0 to 1920 that is 960 pixels wide,
        // clock 480 would fall on column 240. The painted column may be one pixel off, which
        // allows for rounding.
        const double x =
            (clock - view.viewStart) * line.getWidth() / static_cast<double>(view.viewEnd - view.viewStart);
        EXPECT_NEAR(paintedPlayLine(line), x, 1.0) << "view " << view.viewStart << " to " << view.viewEnd;
    }
}

TEST_F(ExportWAV, AWriterFailingPartWayLeavesThatTargetAndWritesTheOthers)
{
    const auto second = out.getChildFile("1_Back.wav");
    ASSERT_TRUE(second.replaceWithText("the earlier export"));
    // 16-bit stereo: 2048 bytes a block, so the tenth block's write fails.
    ExportWAVProcess::setTestBlockHook(
        [](int output, int block)
        {
            // Set anew at the first block of each output. For the second one 18532 bytes are
            // allowed, enough for nine blocks (18432) but not ten (20480). The start of the third
            // sets -1 and so lifts the limit again.
            if (block == 0)
                AtomicFileWriter::setFailureAfterBytes(output == 1 ? 9 * 2048 + 100 : -1);
        });
    // Queued before the export, because the box opens while perTrack is still pumping messages.
    stage.dialogs.replyToNextMessageBox(1);
    const auto boxes = stage.dialogs.messageBoxes.size();
    perTrack();
    // Told in a box and on the status bar, naming the file that was kept.
    ASSERT_EQ(stage.dialogs.messageBoxes.size(), boxes + 1);
    EXPECT_EQ(stage.dialogs.messageBoxes.back().getMessage(), "The file could not be saved. 1_Back.wav");
    EXPECT_EQ(stage.main().getStatusBar()->getMessage().second, "The file could not be saved. 1_Back.wav");
    EXPECT_EQ(second.loadFileAsString(), "the earlier export");
    EXPECT_EQ(readWav(out.getChildFile("0_Lead.wav")).getNumSamples(), expectedLength(2.5));
    // The panel was left at its first bit depth of 16, so one 16-bit step is the tolerance.
    EXPECT_LE(largestError(readWav(out.getChildFile("2_ab.wav")), 0, 2), 1.0f / 32768.0f + 1e-6f);
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(out), 0);
    expectEveryTrackConnected();
}

TEST_F(ExportWAV, TheSongTrackEqualsItsStateSungOutsideTheGraph)
{
    auto& controller = stage.controller();
    auto* song = controller.GetSingerProcessor(0);
    auto& singer = *song->GetSinger();
    // Three lyrics serve four notes, so the last note takes the first lyric again (3 % 3 is 0).
    const char* lyrics[]{"\xe3\x81\x95", "\xe3\x81\x8f", "\xe3\x82\x89"};
    // Bars 2 and 3 (the first bar is the song's lead-in).
    for (int k = 0; k < 4; ++k)
        singer.GetScore().GetNoteTrack().AddEvent(
            CreateNoteTree(3840 + 1920 * k, 1920, lyrics[k % 3], 62 + k, 0, 0, false, false, false, false), nullptr);
    ASSERT_TRUE(singer.SetScoreToHVSinger());
    // The new length is worked out in the background. The project length read next, and the
    // expected sample count with it, would be too short without this wait.
    ASSERT_TRUE(pumpUntil([&] { return controller.GetTrackEndTime(0) > 4.0; }, "the song's length"));
    const double length = stage.main().GetProjectLength();

    stage.main().ExportWAVPerTrack();
    auto* panel = stage.main().getPerTrackExportSetting();
    ASSERT_NE(panel, nullptr);
    // The ticks are left alone, since the panel opens with only track 0 selected. For the same
    // reason the helper that ticks three tracks is not used.
    panel->getFormat().bitDepth.setSelectedId(32);
    pressOkAndWait(panel->getOkButton());
    const auto got = readWav(out.getChildFile("0_Lead.wav"));
    ASSERT_EQ(got.getNumSamples(), expectedLength(length));

    // The track's stored state, sung by a Singer of its own that waits for every sample.
    juce::MemoryBlock state;
    // The reference is built from the saved state rather than from the live singer, so the
    // comparison also covers what a stored project would sound like.
    song->getStateInformation(state);
    auto tree = AudioController::DecodeTrackState(state);
    ASSERT_TRUE(tree.isValid());
    ReferenceSinger reference(tree, DefaultVoiceRecord());
    ASSERT_TRUE(reference.waitUntilReady(juce::RelativeTime::seconds(60))) << "the reference voice";
    juce::AudioBuffer<float> expected;
    // Uses the file's own sample count with the same rate and block size, so that both can be
    // compared sample by sample.
    ASSERT_TRUE(reference.render(expected, got.getNumSamples(), kRate, kBlock));
    float worst = 0.0f;
    float loudest = 0.0f;
    for (int i = 0; i < got.getNumSamples(); ++i)
    {
        loudest = juce::jmax(loudest, std::abs(expected.getSample(0, i)));
        // The reference is read from its first channel only, and both channels of the file have to
        // match it.
        for (int c = 0; c < 2; ++c)
            worst = juce::jmax(worst, std::abs(got.getSample(c, i) - expected.getSample(0, i)));
    }
    // Two silent signals would agree perfectly, so the reference has to contain audible sound for
    // the next check to mean anything.
    EXPECT_GT(loudest, 0.01f);
    EXPECT_LE(worst, kMinus90dB);
}

TEST_F(ExportWAV, AZeroLengthRangeRendersOneBlockWithAFiniteProgress)
{
    auto& controller = stage.controller();
    auto& graph = controller.GetGraph();
    for (const bool dark : {true, false})
    {
        editor_testing::ScopedTheme theme(dark);
        // The process is launched directly here and not through a command, so the test itself
        // switches the graph to offline rendering and gives it a play head, and undoes both
        // afterwards.
        graph.setNonRealtime(true);
        // Declared before the process, so it outlives the process that renders with it.
        HostAudioPlayHead head;
        head.transportPlay(true);
        controller.PrepareGraph(head);
        ExportWAVSettings settings;
        settings.bitDepth = 32;
        // Start and end are the same, and 0.5 s lies inside the constant event, so the single
        // block has a known value.
        settings.startTime = settings.endTime = 0.5;
        settings.outputs = {{out.getChildFile("zero.wav"), -1}, {out.getChildFile("zero2.wav"), 2}};
        std::atomic<bool> started{false};
        juce::WaitableEvent go;
        ExportWAVProcess::setTestBlockHook(
            [&](int, int)
            {
                // The exchange returns false only for the first caller, so just the first block
                // waits and the second output runs straight through.
                if (!started.exchange(true))
                    go.wait(20000);
            });
        bool done = false;
        ExportWAVProcess process(&controller, head, settings, &stage.main());
        process.onComplete = [&done](bool) { done = true; };
        process.launchThread();
        // The window as it shows while the first block renders.
        ASSERT_TRUE(pumpUntil([&] { return started.load(); }, "the first block"));
        auto* window = process.getAlertWindow();
        EXPECT_EQ(window->getName(), "Exporting...");
        editor_testing::saveScreenshot(window->createComponentSnapshot(window->getLocalBounds()),
                                       dark ? "dark" : "light");
        go.signal();
        ASSERT_TRUE(pumpUntil([&done] { return done; }, "the render to end"));
        // The graph gets the controller's own play head back before the local one goes out of
        // scope.
        controller.PrepareGraph(controller.GetPlayHead());
        graph.setNonRealtime(false);
        // The hook captures locals of this pass by reference and must not survive it.
        ExportWAVProcess::setTestBlockHook({});

        // Zero length still makes one block per output, so two outputs make 2. The total is
        // therefore not zero and the progress can end at exactly 1.
        EXPECT_EQ(process.getRenderedBlocks(), 2);
        EXPECT_EQ(process.getRenderedProgress(), 1.0);
        for (const char* name : {"zero.wav", "zero2.wav"})
        {
            const auto got = readWav(out.getChildFile(name));
            ASSERT_EQ(got.getNumSamples(), kBlock) << name;
            EXPECT_NEAR(got.getSample(0, 0), kConstant, 1e-6) << name;
        }
    }
}

TEST_F(ExportWAV, APathThatNamesNoPlaceRendersNothing)
{
    auto& main = stage.main();
    // An absolute path to a folder that does not exist. It must be refused and not created, as
    // checked at the end.
    const auto missing = out.getChildFile("missing");
    main.ExportWAVPerTrack();
    auto* perTrack = main.getPerTrackExportSetting();
    ASSERT_NE(perTrack, nullptr);
    perTrack->getLocation().label->setText("relative-folder", juce::sendNotification);
    perTrack->getOkButton().onClick();
    ASSERT_TRUE(pumpUntil([perTrack] { return perTrack->getParentComponent() == nullptr; }, "the dialog to close"));
    main.ExportWAVPerTrack();
    // Asked for again, because the second command opens a dialog with a panel of its own.
    perTrack = main.getPerTrackExportSetting();
    perTrack->getLocation().label->setText(missing.getFullPathName(), juce::sendNotification);
    perTrack->getOkButton().onClick();
    ASSERT_TRUE(pumpUntil([perTrack] { return perTrack->getParentComponent() == nullptr; }, "the dialog to close"));

    main.ExportAudioMixdown();
    auto* mixdown = main.getMixdownExportSetting();
    ASSERT_NE(mixdown, nullptr);
    mixdown->getLocation().label->setText("relative.wav", juce::sendNotification);
    mixdown->getOkButton().onClick();
    ASSERT_TRUE(pumpUntil([mixdown] { return mixdown->getParentComponent() == nullptr; }, "the dialog to close"));

    // The refusal comes before anything is prepared: no process was made and the graph was not
    // switched to offline rendering.
    EXPECT_EQ(main.getExportProcess(), nullptr);
    EXPECT_FALSE(stage.controller().GetGraph().isNonRealtime());
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("relative.wav").exists());
    // This is where the first track's file would land if a refused path were treated as the root
    // folder.
    EXPECT_FALSE(juce::File("/0_Lead.wav").exists());
}

TEST_F(ExportWAV, AnEmptyProjectOffersNoDialog)
{
    auto& controller = stage.controller();
    // Deletes from the last track to the first, so that the remaining indices stay valid.
    for (int i = controller.GetNumTracks() - 1; i >= 0; --i)
        ASSERT_TRUE(controller.DeleteTrack(i));
    ASSERT_EQ(stage.main().GetProjectLength(), 0.0);
    stage.main().ExportAudioMixdown();
    stage.main().ExportWAVPerTrack();
    // No panel means that no dialog was opened, which is how the commands show that there was
    // nothing to export.
    EXPECT_EQ(stage.main().getMixdownExportSetting(), nullptr);
    EXPECT_EQ(stage.main().getPerTrackExportSetting(), nullptr);
}

// A node at the output that counts the threads inside the graph and is slower than real time.
class Probe : public juce::AudioProcessor
{
public:
    // Has an output bus only: it takes no input and adds its silence next to the tracks.
    Probe() : juce::AudioProcessor(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo())) {}
    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // The count includes the calling thread, so it is 1 when that thread is alone in here. Any
        // larger value is kept in mostInside.
        const int inside = ++threadsInside;
        mostInside.store(juce::jmax(mostInside.load(), inside));
        // True only while an export renders, so blocks that the device plays before or after it
        // are neither counted nor slowed down.
        if (isNonRealtime())
        {
            // The device callbacks that ran between the first and the last rendered block.
            if (device != nullptr)
            {
                const int count = device->GetCallbackCount();
                if (exportBlocks == 0)
                    firstDeviceCallback = count;
                lastDeviceCallback = count;
            }
            ++exportBlocks;
            // A block of 512 frames lasts about 10.7 ms, so 20 ms makes the render slower than
            // real time. A device waiting for it would miss its deadlines.
            juce::Thread::sleep(20);
        }
        // The buffer may arrive with old contents. Cleared, it adds nothing to the mix, which can
        // then still be compared with the reference.
        buffer.clear();
        --threadsInside;
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    std::atomic<int> threadsInside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> exportBlocks{0};
    // Set by the test before the export starts and not changed afterwards, so the render thread
    // can read it without a lock. Null skips the callback count.
    TestAudioDevice* device = nullptr;
    // The device's callback counts at the first and the latest rendered block. They later serve as
    // indices into its list of durations.
    std::atomic<int> firstDeviceCallback{0};
    std::atomic<int> lastDeviceCallback{0};
};

// The same project with a running test device, so that its callbacks and the render compete for
// the graph.
struct ExportWithDevice : ExportWAV
{
    void SetUp() override
    {
        // Has to be set before the base SetUp, which opens the stage.
        stage.withTestDevice = true;
        ExportWAV::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // here before the stage is used.
        if (HasFatalFailure())
            return;
        auto& manager = stage.controller().GetDeviceManager();
        ASSERT_EQ(OpenTestDevice(manager, kRate, kBlock), "");
        // More than ten callbacks show that the device is really running, not merely open.
        ASSERT_TRUE(
            pumpUntil([&] { return device() != nullptr && device()->GetCallbackCount() > 10; }, "the device to run"));
    }
    // Looks the device up on each call and gives null when none is open or when it is of another
    // kind.
    TestAudioDevice* device()
    {
        return dynamic_cast<TestAudioDevice*>(stage.controller().GetDeviceManager().getCurrentAudioDevice());
    }
};

TEST_F(ExportWithDevice, OnlyTheRenderThreadIsInTheGraphAndTheDeviceNeverWaitsForIt)
{
    auto& controller = stage.controller();
    auto& graph = controller.GetGraph();
    auto probeOwner = std::make_unique<Probe>();
    // The graph takes ownership of the probe in addNode, so a plain pointer is kept for reading
    // its counters.
    auto* probe = probeOwner.get();
    // Changed as the track actions change the graph: while no block renders.
    controller.SuspendProcessing(true);
    auto node = graph.addNode(std::move(probeOwner));
    ASSERT_NE(node, nullptr);
    for (int channel = 0; channel < 2; ++channel)
        ASSERT_TRUE(graph.addConnection({{node->nodeID, channel}, {controller.GetOutputNode()->nodeID, channel}}));
    controller.SuspendProcessing(false);
    // Playback is running when the export starts, so the later check that it has stopped shows an
    // effect of the export.
    controller.TransportPlay(true, true);
    auto* testDevice = device();
    probe->device = testDevice;

    const auto got =
        readWav(mixdown([](WavExportSettingComponent& panel) { panel.getFormat().bitDepth.setSelectedId(32); }));
    EXPECT_EQ(probe->mostInside.load(), 1);
    // 2.5 s gives 235 blocks. At 20 ms each the render takes at least 4.7 s, long enough for many
    // device callbacks.
    EXPECT_EQ(probe->exportBlocks.load(), expectedLength(2.5) / kBlock);
    // The slow node changes no sample.
    EXPECT_LE(largestError(got, 0, -1), kMinus90dB);
    EXPECT_FALSE(controller.IsPlaying());
    EXPECT_FALSE(graph.isNonRealtime());
    // With the device running again, the song track shows the stopped play head, not the render's end.
    const auto record = controller.GetSingerProcessor(0)->GetPlayStatus().GetSnapshot();
    EXPECT_EQ(record.playingState, TransportPositionStatus::kStopped);
    EXPECT_TRUE(record.position == *controller.GetPlayHead().getPosition());

    // Stopped but kept: its record of callback durations is read below.
    testDevice->stop();
    controller.SuspendProcessing(true);
    // The node variable still holds a reference after the removal. It keeps the probe alive for
    // the counters read below.
    graph.removeNode(node->nodeID);
    controller.SuspendProcessing(false);
    // While the render ran, each device block came back at once (silent), never after a rendered
    // block of 20 ms.
    const int first = probe->firstDeviceCallback.load();
    const int last = probe->lastDeviceCallback.load();
    // Stops the test unless well over ten callbacks fell into the render, as fewer would say
    // little about the typical duration.
    ASSERT_GT(last, first + 10);
    // About 0.1 ms measured (0.16 ms under ThreadSanitizer): the typical callback stays within 20
    // times that. A device that waited for the render would wait up to a whole block each time, so
    // no callback may reach one; a single slow one below that is the loaded machine's scheduling.
    const auto& durations = testDevice->GetCallbackDurations();
    std::vector<double> during;
    // Takes the callbacks from the first up to, but not including, the last, and never reads past
    // the recorded durations.
    for (int i = first; i < last && i < static_cast<int>(durations.size()); ++i)
        during.push_back(durations[static_cast<size_t>(i)]);
    ASSERT_FALSE(during.empty());
    // Sorted, the middle element is the median and the last one the longest.
    std::sort(during.begin(), during.end());
    const double median = during[during.size() / 2];
    const double longest = during.back();
    // Puts the measured value into the test report, so it can be followed even while the limits
    // below hold.
    RecordProperty("longest_device_callback_ms", juce::String(longest * 1000.0, 3).toStdString());
    EXPECT_LT(median, 0.003);
    EXPECT_LT(longest, 0.020);
}

} // namespace
