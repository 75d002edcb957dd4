/*
 * Tests an audio track from the outside: events are added, moved and removed through the track,
 * and the sound is checked by rendering blocks against a play head that the test moves itself. The
 * test files hold a ramp whose value at each channel and frame can be recomputed with RampSample,
 * so a shift of a single sample shows up. The cases cover timing and seeking, offset rounding and
 * notification, the end time, and paths that cannot be played.
 */
#include "standalone/audio/AudioTrackProcessor.h"

#include "document/testing/TestMessageThread.h"
#include "standalone/audio/HostAudioPlayHead.h"
#include "standalone/testing/TestWav.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

juce::File Folder()
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-audio-events");
    folder.createDirectory();
    return folder;
}

// Renders a track the way an export does: non-real-time, with a play head of its own.
struct Render
{
    explicit Render(AudioTrackProcessor& t) : track(t)
    {
        // The head is given its rate and set playing before the track sees it, and the track is
        // prepared last, once its play head, non-real-time mode and channel layout are in place.
        head.setSampleRate(kRate);
        head.transportPlay(true);
        track.setPlayHead(&head);
        track.setNonRealtime(true);
        track.setPlayConfigDetails(2, 2, kRate, kBlock);
        track.prepareToPlay(kRate, kBlock);
    }
    // The track outlives this object but the head is a member of it, so the track must let go of
    // the head here.
    ~Render() { track.setPlayHead(nullptr); }
    // The next `blocks` blocks, the play head advancing after each.
    juce::AudioBuffer<float> Blocks(int blocks)
    {
        juce::AudioBuffer<float> all(2, blocks * kBlock);
        juce::AudioBuffer<float> block(2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // Silence in, as in the controller's graph, where nothing feeds a track.
            block.clear();
            track.processBlock(block, midi);
            for (int c = 0; c < 2; ++c)
                all.copyFrom(c, b * kBlock, block, c, 0, kBlock);
            // The track does not move the head itself. The position also carries over between
            // calls, so a second call goes on where the first ended unless the test seeks in
            // between.
            head.Advance(Samples{kBlock});
        }
        return all;
    }
    AudioTrackProcessor& track;
    HostAudioPlayHead head;
};

struct AudioTrackTest : ::testing::Test
{
    // Declared before the services, so it is set up first and torn down last; the tracks are
    // locals of the tests and are gone before either.
    TestMessageThread messages;
    AudioEventServices services;
};

// Counts every change of an event's "Position" parameter.
struct ParameterChanges : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++count; }
    void parameterGestureChanged(int, bool) override {}
    int count = 0;
};

} // namespace

TEST_F(AudioTrackTest, AnEventPlaysItsFileFromItsOffsetAndSeeksOnJumps)
{
    const auto wav = Folder().getChildFile("ramp.wav");
    constexpr int kFrames = 3 * 48000;
    ASSERT_TRUE(WriteTestWav(wav, kRate, 2, kFrames, RampSample));

    AudioTrackProcessor track(services);
    ASSERT_TRUE(track.AddEvent(wav.getFullPathName(), Seconds{2.5}));
    Render render(track);

    // Played from 0: 2.5 s of silence, then the file from its first sample.
    const auto out = render.Blocks(240); // 122880 samples
    for (int i = 0; i < 120000; ++i)
        ASSERT_EQ(out.getSample(0, i), 0.0f) << i;
    // Sample 120000 is 234 blocks (119808 samples) plus 192, so the file has to begin in the
    // middle of a block, not at a block edge.
    for (int i = 120000; i < out.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(out.getSample(c, i), RampSample(c, i - 120000)) << "channel " << c << " sample " << i;

    // A jump to 5 s: the next block starts with the file's sample at 2.5 s.
    render.head.SetPosition(Samples{240000});
    const auto jumped = render.Blocks(2);
    for (int i = 0; i < 2 * kBlock; ++i)
        ASSERT_EQ(jumped.getSample(0, i), RampSample(0, 120000 + i)) << i;

    // A moved event plays from its new place at once.
    ASSERT_TRUE(track.SetEventOffset(0, Seconds{4.0}));
    // The two blocks after the jump left the head at 240000 + 1024 = 241024. With the event now at
    // 4 s, sample 192000, the block must open with file frame 49024.
    const auto moved = render.Blocks(1);
    EXPECT_EQ(moved.getSample(0, 0), RampSample(0, 241024 - 192000));

    // Past the file's end: silence.
    render.head.SetPosition(Samples{static_cast<juce::int64>(4.0 * kRate) + kFrames});
    // 192000 + 144000 = 336000 is the first sample after the file's last one, so even the first
    // sample rendered has to be silent.
    const auto after = render.Blocks(2);
    EXPECT_EQ(after.getMagnitude(0, 2 * kBlock), 0.0f);
}

TEST_F(AudioTrackTest, OffsetsAreWholeMillisecondsAndOnlyChangesNotify)
{
    const auto wav = Folder().getChildFile("short.wav");
    ASSERT_TRUE(WriteTestWav(wav, kRate, 1, 4800, RampSample));
    AudioTrackProcessor track(services);
    ASSERT_TRUE(track.AddEvent(wav.getFullPathName(), Seconds{1.0004}));
    // 1.0004 s is 1000.4 ms, which is stored as 1000; the 4800 frames at 48000 give the length of
    // 0.1 s.
    EXPECT_EQ(track.GetEventProcessor(0)->GetPositionParameter().get(), 1000);
    EXPECT_EQ(track.GetEventInfo(0)->offset, Seconds{1.0});
    EXPECT_EQ(track.GetEventInfo(0)->length, Seconds{0.1});

    ParameterChanges changes;
    track.GetEventProcessor(0)->GetPositionParameter().addListener(&changes);
    EXPECT_TRUE(track.SetEventOffset(0, Seconds{-1.0}));
    EXPECT_EQ(track.GetEventInfo(0)->offset, Seconds{0.0});
    EXPECT_TRUE(track.SetEventOffset(0, Seconds{2.0}));
    // 2000.3 ms rounds to the 2000 already stored, so nothing changes and the listener is not
    // called. The count of 2 comes from the moves 1000 to 0 and 0 to 2000.
    EXPECT_FALSE(track.SetEventOffset(0, Seconds{2.0003}));
    EXPECT_EQ(changes.count, 2);
    // The listener is declared after the track and destroyed before it, so it has to be taken off
    // while both still exist.
    track.GetEventProcessor(0)->GetPositionParameter().removeListener(&changes);

    // A bad index does nothing.
    EXPECT_FALSE(track.SetEventOffset(1, Seconds{3.0}));
    EXPECT_FALSE(track.RemoveEvent(-1));
    // With one event, 0 and 1 are valid places to insert, 1 being the end; 2 is the first index
    // refused.
    EXPECT_FALSE(track.InsertEvent(2, wav.getFullPathName(), {}));
    EXPECT_FALSE(track.GetEventInfo(5).has_value());
    EXPECT_TRUE(track.IsEventLoaded(7));
}

TEST_F(AudioTrackTest, EndTimeIsTheLatestEventEndAndOverviewsLoad)
{
    const auto three = Folder().getChildFile("three.wav");
    const auto one = Folder().getChildFile("one.wav");
    ASSERT_TRUE(WriteTestWav(three, kRate, 2, 3 * 48000, RampSample));
    ASSERT_TRUE(WriteTestWav(one, kRate, 2, 48000, RampSample));

    AudioTrackProcessor track(services);
    EXPECT_EQ(track.GetEndTime(), Seconds{0.0});
    ASSERT_TRUE(track.AddEvent(one.getFullPathName(), Seconds{5.0}));
    ASSERT_TRUE(track.InsertEvent(0, three.getFullPathName(), Seconds{0.0}));
    EXPECT_EQ(track.GetEventInfo(0)->path, three.getFullPathName());
    // The inserted file pushes the first one to index 1. The events end at 3 s and 5 + 1 = 6 s,
    // and the later end counts; removing index 1 leaves 3 s.
    EXPECT_EQ(track.GetEndTime(), Seconds{6.0});
    ASSERT_TRUE(track.RemoveEvent(1));
    EXPECT_EQ(track.GetEndTime(), Seconds{3.0});
    EXPECT_EQ(track.GetNumEvents(), 1);
    // The overview fills on the shared cache's thread.
    EXPECT_TRUE(messages.PumpUntil([&] { return track.IsEventLoaded(0); }, 20000));
}

TEST_F(AudioTrackTest, WhatIsNotAReadableRegularFileIsASilentEventOfLengthZero)
{
    const auto folder = Folder().getChildFile("unreadable");
    // A FIFO left over from an earlier run would make mkfifo fail, so the folder is emptied first.
    folder.deleteRecursively();
    folder.createDirectory();
    const auto deleted = folder.getChildFile("deleted.wav");
    ASSERT_TRUE(WriteTestWav(deleted, kRate, 2, 4800, RampSample));
    ASSERT_TRUE(deleted.deleteFile());
    const auto fifo = folder.getChildFile("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto text = folder.getChildFile("text.wav");
    ASSERT_TRUE(text.replaceWithText("not a sound at all\n"));
    // The link itself is no FIFO, only its target is, so this case fails unless the kind of file
    // is judged after following links.
    const auto linkToFifo = folder.getChildFile("link.wav");
    ASSERT_TRUE(fifo.createSymbolicLink(linkToFifo, true));

    AudioTrackProcessor track(services);
    // Six cases: a file that is gone, a folder, a FIFO, a text file named like a sound, a link to
    // the FIFO and an empty path.
    for (const auto& path : {deleted.getFullPathName(), folder.getFullPathName(), fifo.getFullPathName(),
                             text.getFullPathName(), linkToFifo.getFullPathName(), juce::String()})
    {
        // On a worker, so that a FIFO that blocks its opener fails the test instead of hanging it.
        auto construction = std::async(std::launch::async, [&]
                                       { return std::make_unique<AudioFileProcessor>(path, Seconds{0.0}, services); });
        const bool done = construction.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
        // This must come before the ASSERT below: a failed ASSERT leaves the function, and the
        // destructor of a future from std::async waits for its task, so a worker still stuck on
        // the FIFO would hang the test there.
        if (!done)
        {
            // Releases a reader blocked on the FIFO.
            juce::FileOutputStream release(fifo);
        }
        ASSERT_TRUE(done) << path;
        // get() hands over the processor, which is checked and destroyed within this statement, on
        // the test's own thread.
        EXPECT_EQ(construction.get()->GetEventInfo().length, Seconds{0.0}) << path;

        // Adding succeeds even though nothing can be played: the track keeps the event, with
        // length 0. It runs on the test's thread, which is why the worker tried the path first.
        ASSERT_TRUE(track.AddEvent(path, Seconds{0.0}));
    }
    // All six events start at 0 with length 0, so the end time equals that of an empty track.
    EXPECT_EQ(track.GetEndTime(), Seconds{0.0});
    Render render(track);
    EXPECT_EQ(render.Blocks(4).getMagnitude(0, 4 * kBlock), 0.0f);
}
