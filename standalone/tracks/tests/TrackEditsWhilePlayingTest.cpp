// Track edits from the message thread while the audio thread renders: a removed track's processor
// outlives the rendering that still uses it, and a paced device plays through two hundred random
// edits, undos and redos.

#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "standalone/testing/RecordingSentry.h"
#include "standalone/testing/TestAudioDevice.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace
{

// Changes the track list on one thread while another renders it. The first test renders single
// blocks by hand, so that the reference count of a removed node can be followed step by step; the
// second lets a paced device pull blocks while random edits run, and a checking callback counts
// blocks and samples that are not finite. Audio tracks play a shared quiet sine and song tracks
// get recording engines from the fixture. Edits, undo and the pumping between them stay on the
// message thread.
juce::File SineWav(int seconds)
{
    // The length is part of the file name, so the two-second and three-second files do not replace
    // each other. A period of 100 frames at 48000 Hz gives 480 Hz; three seconds are 144000
    // frames.
    return SharedTestWav(
        "voxtrel-track-edits", "sine-" + juce::String(seconds) + ".wav", 48000.0, 2, seconds * 48000,
        [](int, int frame)
        { return 0.1f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frame / 100.0)); });
}

// Forwards to a player and counts the blocks and the samples that were not finite.
struct CheckingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext& context) override
    {
        // The player must fill the output first, since the loops below check what it wrote.
        player.audioDeviceIOCallbackWithContext(in, numIn, out, numOut, samples, context);
        for (int c = 0; c < numOut; ++c)
            for (int i = 0; i < samples; ++i)
                if (!std::isfinite(out[c][i]))
                    nonFinite.fetch_add(1);
        blocks.fetch_add(1);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override { player.audioDeviceAboutToStart(device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    juce::AudioSourcePlayer player;
    std::atomic<int> blocks{0};
    std::atomic<int> nonFinite{0};
};

struct EditsWhilePlaying : ::testing::Test
{
    EditsWhilePlaying()
    {
        controller.SetSingerEngineFactory([] { return std::make_unique<RecordingSingerEngine>(); });
    }

    // The order matters on the way out: the controller is destroyed before the device manager, the
    // sentry and the message thread.
    TestMessageThread messages;
    RecordingSentry sentry;
    SentryWrapper* sentryPointer = &sentry;
    juce::AudioDeviceManager devices;
    AudioController controller{devices, nullptr, &sentryPointer, nullptr, nullptr, nullptr};
};

} // namespace

TEST_F(EditsWhilePlaying, ARemovedProcessorLivesUntilTheRenderingNoLongerUsesIt)
{
    controller.PrepareToPlay(512, 48000.0);
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, SineWav(2).getFullPathName()));
    juce::AudioProcessorGraph::Node::Ptr removed;
    // The callback keeps a counted reference to the removed node, which accounts for one in the
    // counts checked below.
    controller.SetTrackRemovalCallback([&removed](const auto& node) { removed = node; });
    juce::AudioBuffer<float> block(2, 512);
    auto renderOnAnotherThread = [&]
    {
        // Joined at once, so the block is rendered on a foreign thread but never overlaps the
        // edits. That keeps each step of the test fixed.
        std::thread audio([&] { controller.GetNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, 512)); });
        audio.join();
    };
    // Makes the audio side take up a rendering that contains the track. Without this block the
    // removal would have no user to outlive.
    renderOnAnotherThread();

    ASSERT_TRUE(controller.DeleteTrack(0));
    ASSERT_NE(removed, nullptr);
    // The track is gone from the controller's list at once, although its node lives on.
    EXPECT_EQ(controller.GetNumTracks(), 0);
    // Our handle and the rendering the audio thread last used.
    EXPECT_GT(removed->getReferenceCount(), 1);
    // The next block takes up the new rendering; the old one is released on the message thread.
    renderOnAnotherThread();
    // A count of 1 means that only the test's own reference is left.
    EXPECT_TRUE(messages.PumpUntil([&removed] { return removed->getReferenceCount() == 1; }, 5000));
}

TEST_F(EditsWhilePlaying, APacedDevicePlaysThroughTwoHundredRandomEditsUndosAndRedos)
{
    CheckingCallback callback;
    ControllerAudioSource source(&controller);
    callback.player.setSource(&source);
    devices.getAvailableDeviceTypes();
    AddTestDeviceType(devices, TestAudioDevice::Pacing::Paced);
    devices.addAudioCallback(&callback);
    ASSERT_EQ(OpenTestDevice(devices, 48000.0, 512), "");

    const juce::String wav = SineWav(3).getFullPathName();
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, wav));
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, wav));
    ASSERT_TRUE(controller.AddEvent(3, wav, 1.5));
    // The loop lasts four seconds, so 20 seconds of playback pass about five times over the region
    // where events are placed.
    controller.SetLoopRange({Seconds{0.0}, Seconds{4.0}});
    controller.TransportLoop(true, false);
    controller.TransportPlay(true, false);

    // The fixed seed gives the generator the same sequence in each run.
    std::mt19937 random(68);
    // Returns 0 to count - 1. The max keeps the range valid for a count of 0, where the result is
    // 0; so with no tracks left, the default branch below passes index 0 to an empty list.
    auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, std::max(0, count - 1))(random); };
    auto& undo = controller.GetUndoManager();
    // The shell's bracket around undo and redo.
    auto undoOrRedo = [&](bool isUndo)
    {
        controller.SuspendProcessing(true);
        if (isUndo)
            undo.undo();
        else
            undo.redo();
        // The song tracks are primed once the undo or redo is complete and before processing
        // resumes.
        controller.PrimeSongTracks();
        controller.SuspendProcessing(false);
    };
    const auto start = std::chrono::steady_clock::now();
    constexpr int kEdits = 200;
    int edits[12] = {};
    for (int k = 0; k < kEdits; ++k)
    {
        const int n = controller.GetNumTracks();
        int op = pick(12);
        // From eight tracks on, an addition becomes a deletion, which keeps the edits from piling
        // up tracks.
        if (n >= 8 && op < 2)
            op = 2;
        // Edits 2 to 7 need a track, so on an empty list they become an addition. Undo, redo and
        // the default branch still run there.
        if (n == 0 && op >= 2 && op < 8)
            op = 1;
        // Counted after the replacements above, so the tally shows what really ran.
        ++edits[op];
        switch (op)
        {
        case 0:
            // The index runs from -1 to n: with four tracks, pick(6) - 1 gives -1 to 4.
            controller.AddTrack(TrackRecord::SongTrack, pick(n + 2) - 1, {});
            break;
        case 1:
            controller.AddTrack(TrackRecord::AudioTrack, pick(n + 2) - 1, wav);
            break;
        case 2:
            controller.DeleteTrack(pick(n));
            break;
        case 3:
            controller.SetSelected(pick(n), true);
            controller.CopySelectedTracks();
            break;
        case 4:
            controller.SetSelected(pick(n), true);
            // The target may equal n, the place behind the last track.
            controller.MoveSelectedTracks(pick(n + 1));
            break;
        case 5:
            controller.AddEvent(pick(n), wav, 0.25 * pick(12));
            break;
        case 6:
            // The two event indices may be the same or lie beyond the track's events, and the
            // track may be a song track; the call has to cope with all of these.
            controller.RemoveEvents(pick(n), {pick(3), pick(3)});
            break;
        case 7:
            // The shift runs from -1.0 to 1.0 in steps of 0.5, and source and target may be the
            // same track.
            controller.MoveEvents(pick(n), {pick(3)}, pick(n), 0.5 * pick(5) - 1.0);
            break;
        // Two cases undo and one redoes, so undo is drawn about twice as often.
        case 8:
        case 9:
            undoOrRedo(true);
            break;
        case 10:
            undoOrRedo(false);
            break;
        default:
        {
            const int t = pick(n);
            switch (pick(4))
            {
            case 0:
                controller.SetSolo(t, pick(2) == 0);
                break;
            case 1:
                controller.SetMute(t, pick(2) == 0);
                break;
            case 2:
                controller.SetVolume(t, -0.5 * pick(40));
                break;
            default:
                controller.SetPanToUndoManager(t, 0.0, 0.1 * pick(21) - 1.0);
                break;
            }
        }
        }
        // Records, track nodes and post nodes are parallel lists, so their lengths must agree
        // after each edit.
        ASSERT_EQ(controller.GetTrackNodes().size(), controller.GetTrackRecords().size());
        ASSERT_EQ(controller.GetPostNodes().size(), controller.GetTrackRecords().size());
        // 200 edits over 20 s of playback.
        const auto due = start + std::chrono::milliseconds(100 * (k + 1));
        while (std::chrono::steady_clock::now() < due)
            messages.PumpFor(5);
    }
    const int blocks = callback.blocks.load();
    // The device is let go before the source is detached, and the counters are read for judgement
    // only after that.
    devices.removeAudioCallback(&callback);
    devices.closeAudioDevice();
    callback.player.setSource(nullptr);

    // Shows that the random draw reached each of the twelve edits; otherwise a pass would say less
    // than it seems to.
    for (int op = 0; op < 12; ++op)
        EXPECT_GT(edits[op], 0) << "edit " << op << " never ran";
    // 20 s at 512 frames a block is 1875 blocks; a loaded machine may fall behind, not stop.
    EXPECT_GT(blocks, 1000);
    EXPECT_EQ(callback.nonFinite.load(), 0);
    // Whatever the edits left behind, each remaining index must still lead to a processor of one
    // of the two kinds.
    for (int i = 0; i < controller.GetNumTracks(); ++i)
        EXPECT_TRUE(controller.GetSingerProcessor(i) != nullptr || controller.GetAudioTrackProcessor(i) != nullptr);
}
