/*
 * Checks how an AudioController moves, loops, plays and reports, by driving it without a real
 * audio device. Each test works on a rig that joins the controller to recording doubles for its
 * listener, its crash-report wrapper and its owner. Operations are called directly, playback is
 * advanced by rendering blocks by hand, and the results are read back from the play head and the
 * recordings. Positions are compared in samples, at 48000 per second unless a test prepares
 * another rate. Calls made directly reach the listener at once, while positions reached by
 * rendering arrive only after the message thread has been pumped.
 */
#include "standalone/tracks/AudioController.h"

#include "document/testing/TestMessageThread.h"
#include "standalone/testing/RecordingControllerOwner.h"
#include "standalone/testing/RecordingSentry.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

namespace
{

// Turns each callback into a short text, so a test can compare content, order and number of calls
// in one array comparison. Note() adds to both containers together, so threads[i] is the thread
// that delivered calls[i].
struct RecordingListener : PlayControlListener
{
    void PlayPositionChanged(Seconds position) override { Note("Position " + juce::String(position.value)); }
    void LoopStateChanged(bool looping) override { Note(juce::String("Loop ") + (looping ? "True" : "False")); }
    void PlayStateChanged(bool playing) override { Note(juce::String("Play ") + (playing ? "True" : "False")); }
    void Note(const juce::String& call)
    {
        calls.add(call);
        threads.push_back(std::this_thread::get_id());
    }
    juce::StringArray calls;
    std::vector<std::thread::id> threads;
};

struct Rig
{
    // Registration waits for the constructor body, when all members exist. The destructor body
    // runs before any member is destroyed, so the listener is removed while it and the controller
    // are both still alive.
    Rig() { controller.addPlayControlListener(&listener); }
    ~Rig() { controller.removePlayControlListener(&listener); }

    // Drops what was recorded during preparation, so later expectations cover just the calls that
    // follow. The controller's position, loop and play state stay as they are.
    void Forget()
    {
        sentry.Clear();
        listener.calls.clear();
        listener.threads.clear();
    }

    // One rendered block of `samples` at the audio callback's place.
    void Block(int samples = 512)
    {
        // The content of the buffer is never looked at; the tests care about how far the block
        // moves the play head. The block is rendered on whichever thread calls this.
        juce::AudioBuffer<float> buffer(2, samples);
        controller.GetNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, samples));
    }

    juce::int64 Position() { return controller.GetPlayHead().GetPosition().value; }

    // Declaration order matters here: the controller is built from devices, sentryPointer and
    // owner, so they must come before it. Members are destroyed in reverse, so these also outlive
    // the controller. The controller takes the address of sentryPointer, which is why the pointer
    // is a member and not a temporary.
    TestMessageThread messages;
    juce::AudioDeviceManager devices;
    RecordingSentry sentry;
    SentryWrapper* sentryPointer = &sentry;
    RecordingControllerOwner owner;
    AudioController controller{devices, nullptr, &sentryPointer, nullptr, nullptr, &owner};
    RecordingListener listener;
};

struct Transport : ::testing::Test, Rig
{
};

} // namespace

// A plain TEST rather than the fixture, because every row builds its own Rig and so starts from
// fresh state.
TEST(TransportOperations, EachWritesItsBreadcrumbMovesAndAnnouncesAsTheTableSays)
{
    struct Case
    {
        const char* what;
        // May be left empty, in which case the row starts from a new controller at position 0.
        std::function<void(AudioController&)> setUp;
        std::function<void(AudioController&)> call;
        // Expected play head position in samples after the call, for example 1.5 s * 48000 =
        // 72000.
        juce::int64 position;
        juce::StringArray breadcrumbs;
        juce::StringArray calls;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Starting from 96000 rather than 0 lets the rows for NaN and infinity tell a refused position
    // from one that was reset to 0. The breadcrumb is expected even when the position is refused.
    const auto at2 = [](AudioController& c) { c.SetPlayPosition(Seconds{2.0}); };
    const Case cases[] = {
        {"set",
         {},
         [](AudioController& c) { c.SetPlayPosition(Seconds{1.5}); },
         72000,
         {"Normal : SetPlayPosition time = 1.5"},
         {"Position 1.5"}},
        {"set negative",
         {},
         [](AudioController& c) { c.SetPlayPosition(Seconds{-0.5}); },
         -24000,
         {"Normal : SetPlayPosition time = -0.5"},
         {"Position -0.5"}},
        {"set NaN",
         at2,
         [nan](AudioController& c) { c.SetPlayPosition(Seconds{nan}); },
         96000,
         {"Normal : SetPlayPosition time = nan"},
         {}},
        {"set infinity",
         at2,
         [inf](AudioController& c) { c.SetPlayPosition(Seconds{inf}); },
         96000,
         {"Normal : SetPlayPosition time = inf"},
         {}},
        {"move back past 0",
         at2,
         [](AudioController& c) { c.MovePosition(Seconds{-10.0}); },
         0,
         {"Normal : MovePosition -10"},
         {"Position 0"}},
        {"move on",
         at2,
         [](AudioController& c) { c.MovePosition(Seconds{0.25}); },
         108000,
         {"Normal : MovePosition 0.25"},
         {"Position 2.25"}},
        {"move while playing",
         [](AudioController& c)
         {
             // MovePosition is expected to leave a playing transport where it is: the position
             // remains 96000, with a breadcrumb but no listener call. MoveToStartPosition, in the
             // next row, does take effect during playback.
             c.SetPlayPosition(Seconds{2.0});
             c.TransportPlay(true, false);
         },
         [](AudioController& c) { c.MovePosition(Seconds{1.0}); },
         96000,
         {"Normal : MovePosition 1"},
         {}},
        {"to start while playing",
         [](AudioController& c)
         {
             c.SetPlayPosition(Seconds{2.0});
             c.TransportPlay(true, false);
         },
         [](AudioController& c) { c.MoveToStartPosition(); },
         0,
         {"Normal : MoveToStartPosition"},
         {"Position 0"}},
        {"play",
         {},
         [](AudioController& c) { c.TransportPlay(true, true); },
         0,
         {"Normal : TransportPlay new state = True"},
         {"Play True"}},
        {"stop quietly",
         {},
         [](AudioController& c) { c.TransportPlay(false, false); },
         0,
         {"Normal : TransportPlay new state = False"},
         {}},
        {"loop",
         {},
         [](AudioController& c) { c.TransportLoop(true, true); },
         0,
         {"Normal : TransportLoop new state = True"},
         {"Loop True"}},
        {"loop range reversed",
         {},
         [](AudioController& c) {
             c.SetLoopRange({Seconds{4.0}, Seconds{2.0}});
         },
         0,
         {"Normal : SetLoopRange start = 4, end = 2"},
         {}},
        {"empty loop range while looping",
         [](AudioController& c) { c.TransportLoop(true, false); },
         [](AudioController& c) {
             c.SetLoopRange({Seconds{3.0}, Seconds{3.0}});
         },
         0,
         {"Normal : SetLoopRange start = 3, end = 3"},
         {"Loop False"}},
        {"empty loop range",
         {},
         [](AudioController& c) {
             c.SetLoopRange({Seconds{3.0}, Seconds{3.0}});
         },
         0,
         {"Normal : SetLoopRange start = 3, end = 3"},
         {}},
    };
    for (const auto& c : cases)
    {
        Rig t;
        // Calling an empty std::function throws, so rows without preparation have to be skipped
        // here.
        if (c.setUp)
            c.setUp(t.controller);
        t.Forget();
        c.call(t.controller);
        EXPECT_EQ(t.Position(), c.position) << c.what;
        EXPECT_EQ(t.sentry.GetTexts(), c.breadcrumbs) << c.what;
        EXPECT_EQ(t.listener.calls, c.calls) << c.what;
        // No messages are pumped in this test, so a recorded call must have been made directly, on
        // the thread that called the operation.
        for (const auto& thread : t.listener.threads)
            EXPECT_EQ(thread, std::this_thread::get_id()) << c.what;
    }
}

TEST_F(Transport, LoopRangeIsStoredInSamplesAndAnEmptyOneSwitchesLoopingOff)
{
    // With the start after the end, the end wins: both bounds become 2 s, or 96000 samples, and
    // the 4 s start is dropped.
    controller.SetLoopRange({Seconds{4.0}, Seconds{2.0}});
    EXPECT_EQ(controller.GetPlayHead().GetLoopStart(), Samples{96000});
    EXPECT_EQ(controller.GetPlayHead().GetLoopEnd(), Samples{96000});
    EXPECT_EQ(controller.GetLoopRange().start, Seconds{2.0});
    EXPECT_EQ(controller.GetLoopRange().end, Seconds{2.0});
    // Looping has to be on first, otherwise the check below would pass without the empty range
    // having switched anything off.
    controller.TransportLoop(true, false);
    controller.SetLoopRange({Seconds{3.0}, Seconds{3.0}});
    EXPECT_FALSE(controller.GetPlayHead().isLooping());
}

TEST_F(Transport, TheAdvanceWrapsAtBlockGranularityAndNeverRepeatsAnEmptyLoop)
{
    // The loop runs from sample 48000 to 96000, but playback begins at 0, ahead of the loop start,
    // and runs into it.
    controller.SetLoopRange({Seconds{1.0}, Seconds{2.0}});
    controller.TransportLoop(true, false);
    controller.TransportPlay(true, false);
    std::vector<juce::int64> positions{Position()};
    for (int i = 0; i < 190; ++i)
    {
        Block();
        positions.push_back(Position());
    }
    for (int i = 0; i <= 188; ++i)
        ASSERT_EQ(positions[static_cast<size_t>(i)], 512 * i) << i;
    // Block 188 ends at 188 * 512 = 96256, already past the loop end, and is not cut short. The
    // next block finds the position beyond the end and puts it exactly on the loop start, without
    // adding its own 512 samples; the one after continues to 48512.
    EXPECT_EQ(positions[189], 48000);
    EXPECT_EQ(positions[190], 48512);

    // Looping on with the empty range at 0, as after a reset: the transport still moves.
    controller.SetLoopRange({Seconds{0.0}, Seconds{0.0}});
    // Must come after SetLoopRange, since setting an empty range switches looping off.
    controller.TransportLoop(true, false);
    controller.SetPlayPosition(Seconds{0.0});
    for (int i = 1; i <= 5; ++i)
    {
        Block();
        EXPECT_EQ(Position(), 512 * i);
    }

    // Stopped: no advance.
    controller.TransportPlay(false, false);
    Block();
    EXPECT_EQ(Position(), 512 * 5);
}

TEST_F(Transport, StoppingReturnsToWherePlaybackStartedWhenTheOwnerSaysSo)
{
    owner.returnToStart = true;
    controller.SetPlayPosition(Seconds{1.0});
    controller.TransportPlay(true, true);
    // Ten blocks move the position from 48000 to 53120, so the return to 48000 is a visible jump.
    for (int i = 0; i < 10; ++i)
        Block();
    Forget();
    controller.TransportPlay(false, true);
    EXPECT_EQ(Position(), 48000);
    EXPECT_EQ(sentry.GetTexts(),
              (juce::StringArray{"Normal : TransportPlay new state = False", "Normal : SetPlayPosition time = 1"}));
    // The return is announced before the stop, although the breadcrumb for the stop is written
    // before the one for the return.
    EXPECT_EQ(listener.calls, (juce::StringArray{"Position 1", "Play False"}));

    owner.returnToStart = false;
    // Playback starts again from 48000, and with the owner's flag off the one rendered block is
    // kept: 48000 + 512 = 48512.
    controller.TransportPlay(true, false);
    Block();
    controller.TransportPlay(false, false);
    EXPECT_EQ(Position(), 48512);
}

TEST_F(Transport, ADeviceRateChangeKeepsTheTimesInSeconds)
{
    controller.PrepareToPlay(512, 48000.0);
    controller.SetLoopRange({Seconds{1.0}, Seconds{2.5}});
    controller.SetPlayPosition(Seconds{1.5});
    // Doubling the rate must double the stored sample counts: 1.5 s goes from 72000 to 144000, and
    // the 2.5 s loop end from 120000 to 240000.
    controller.PrepareToPlay(512, 96000.0);
    EXPECT_EQ(Position(), 144000);
    EXPECT_EQ(controller.GetPlayHead().GetLoopStart(), Samples{96000});
    EXPECT_EQ(controller.GetPlayHead().GetLoopEnd(), Samples{240000});
    EXPECT_EQ(controller.GetLoopRange().end, Seconds{2.5});
}

TEST_F(Transport, SecondsToSamplesAndBackIsExactForEveryPosition)
{
    // Without a crash-report wrapper: no breadcrumbs to keep.
    AudioController quiet(devices, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Many values of n / 48000.0 have no exact double, so a conversion that merely cut off the
    // fraction could land on n - 1. Steps of 7 sample the range up to about 20.8 s.
    for (juce::int64 n = 0; n <= 1'000'000; n += 7)
    {
        quiet.SetPlayPosition(Seconds{static_cast<double>(n) / 48000.0});
        ASSERT_EQ(quiet.GetPlayHead().GetPosition().value, n);
    }
}

TEST_F(Transport, WhilePlayingListenersGetTheLatestPositionOnTheMessageThread)
{
    controller.TransportPlay(true, false);
    // Comes after TransportPlay so that its breadcrumb is gone, and the final check can show that
    // rendering writes none.
    Forget();
    std::thread audio(
        [this]
        {
            for (int i = 0; i < 20; ++i)
                Block();
        });
    // Joining first means the recordings are not read while the other thread may still be running.
    audio.join();
    // Nothing yet: the audio thread only stored the position.
    EXPECT_TRUE(listener.calls.isEmpty());
    ASSERT_TRUE(messages.PumpUntil([&] { return !listener.calls.isEmpty(); }, 5000));
    // The extra pumping gives surplus notifications time to show up. Twenty blocks must yield a
    // single call with the last position, 10240 / 48000 s, not one call per block.
    messages.PumpFor(60);
    EXPECT_EQ(listener.calls, juce::StringArray{"Position " + juce::String(20 * 512 / 48000.0)});
    EXPECT_EQ(listener.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(sentry.GetTexts().isEmpty());

    // A position set meanwhile is never overtaken by an older one from the audio thread.
    Block();
    // The block just rendered has left a position that is still unannounced when this call is
    // made. After pumping, the last call must still be the 3 s set here.
    controller.SetPlayPosition(Seconds{3.0});
    messages.PumpFor(60);
    EXPECT_EQ(listener.calls[listener.calls.size() - 1], "Position 3");
}
