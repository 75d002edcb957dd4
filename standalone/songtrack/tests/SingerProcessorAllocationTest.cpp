// What a song track's audio-thread work costs in every state it meets: no allocation, and after the
// first second no wait for a lock another thread holds, no wake-up of another thread and no message
// posted. This file alone counts allocations in this executable.
#include "engine/testing/AllocationCounting.h"

#include "FakeSongTrack.h"

#include "document/LyricRules.h"
#include "document/RealtimeProbe.h"
#include "songtrack/PianoKeysAudioSource.h"
#include "songtrack/ProcessorCommandRelay.h"

#include <chrono>
#include <functional>
#include <thread>

namespace
{

// The probe's counts for the threads that switch probing on (the test's audio thread).
thread_local bool probing = false;
std::atomic<int> lockWaits{0};
std::atomic<int> notifies{0};
std::atomic<int> posts{0};

void CountProbe(realtime_probe::Event event)
{
    if (!probing)
        return;
    switch (event)
    {
    case realtime_probe::Event::LockWait:
        ++lockWaits;
        break;
    case realtime_probe::Event::Notify:
        ++notifies;
        break;
    case realtime_probe::Event::MessagePost:
        ++posts;
        break;
    }
}

struct ScopedProbe
{
    ScopedProbe()
    {
        lockWaits = notifies = posts = 0;
        realtime_probe::InstalledHook().store(&CountProbe);
    }
    ~ScopedProbe() { realtime_probe::InstalledHook().store(nullptr); }
};

// Plays stopped blocks, pumping the message loop between them, until one sounds.
bool AuditionUntilSounding(FakeSongTrack& track, juce::AudioBuffer<float>& buffer, std::int64_t at)
{
    for (int block = 0; block < 20000; ++block)
    {
        track.head.Set(false, at);
        track.Process(buffer);
        if (buffer.getMagnitude(0, buffer.getNumSamples()) > 0.0f)
            return true;
        track.messages.PumpFor(1);
    }
    return false;
}

bool Frozen(FakeSongTrack& track)
{
    Singer& singer = *track.processor->GetSinger();
    return track.messages.PumpUntil([&singer] { return singer.GetRenderState() != 1; }, 20000) &&
           singer.GetRenderState() == 2;
}

struct RealtimeState
{
    const char* name;
    // Message thread: brings the track into the state; false when it does not get there.
    std::function<bool(FakeSongTrack&, juce::AudioBuffer<float>&, std::int64_t& at)> setUp;
    bool playing;
    // Playing: the position goes back every this many blocks (0: straight on).
    int loopBlocks = 0;
    // The counted blocks sound.
    bool sounds = true;
    // Message thread, before block `block` (the piano keys played again, say); may be empty.
    std::function<void(FakeSongTrack&, int block)> between = {};
};

// Plays `key` again every 20 blocks, so that the audition keeps starting excerpts.
std::function<void(FakeSongTrack&, int)> PressAgain(int channel, int key, float velocity)
{
    return [=](FakeSongTrack& t, int block)
    {
        if (block % 20 != 0)
            return;
        t.processor->GetKeyboardState().noteOff(channel, key, 0.0f);
        t.processor->GetKeyboardState().noteOn(channel, key, velocity);
    };
}

const RealtimeState kStates[] = {
    {"playing",
     [](FakeSongTrack& t, juce::AudioBuffer<float>& b, std::int64_t& at) { return t.PlayUntilSounding(b, at); }, true},
    {"looping",
     [](FakeSongTrack& t, juce::AudioBuffer<float>& b, std::int64_t& at) { return t.PlayUntilSounding(b, at); }, true,
     40},
    {"bypassed",
     [](FakeSongTrack& t, juce::AudioBuffer<float>& b, std::int64_t& at)
     {
         const bool sounding = t.PlayUntilSounding(b, at);
         t.processor->getBypassParameter()->setValueNotifyingHost(1.0f);
         return sounding;
     },
     true, 0, false},
    {"stopped with a sung key held",
     [](FakeSongTrack& t, juce::AudioBuffer<float>& b, std::int64_t& at)
     {
         t.processor->GetKeyboardState().noteOn(2, 67, EncodeKeyParameter(false, 0));
         return AuditionUntilSounding(t, b, at);
     },
     false, 0, true, PressAgain(2, 67, EncodeKeyParameter(false, 0))},
    {"stopped with an edited note auditioned",
     [](FakeSongTrack& t, juce::AudioBuffer<float>& b, std::int64_t& at)
     {
         sendAuditionNoteOn(t.processor->GetKeyboardState(), 1, 64, 0.1f, false, 0);
         return AuditionUntilSounding(t, b, at);
     },
     false, 0, true, PressAgain(1, 64, 0.1f)},
    {"frozen",
     [](FakeSongTrack& t, juce::AudioBuffer<float>& b, std::int64_t& at)
     {
         t.record->writeWav = true;
         return t.processor->GetSinger()->StartFreeze() && Frozen(t) && t.PlayUntilSounding(b, at);
     },
     true},
    {"a voice switch under way",
     [](FakeSongTrack& t, juce::AudioBuffer<float>& b, std::int64_t& at)
     {
         const bool sounding = t.PlayUntilSounding(b, at);
         Singer& singer = *t.processor->GetSinger();
         t.processor->GetKeyboardState().noteOn(2, 60, EncodeKeyParameter(false, 0));
         return sounding && singer.SetVoice(singer.GetVoiceInformation().createCopy());
     },
     true, 0, false},
};

// The blocks of the first second (48 kHz, 512 a block), which may still meet threads starting up.
constexpr int kSettlingBlocks = 94;
constexpr int kCountedBlocks = 300;

// Brings a fresh track into each state, plays its first second, then counts the next blocks: their
// allocations (`allocations`) or what the probe saw.
void PlayEachState(bool allocations)
{
    for (const RealtimeState& state : kStates)
    {
        SCOPED_TRACE(state.name);
        FakeSongTrack track(40, 0.5, true);
        juce::AudioBuffer<float> buffer(2, FakeSongTrack::kBlock);
        std::int64_t at = 0;
        ASSERT_TRUE(state.setUp(track, buffer, at));
        const std::int64_t from = at;
        const auto play = [&](int block)
        {
            const int step = state.loopBlocks > 0 ? block % state.loopBlocks : block;
            track.head.Set(state.playing, state.playing ? from + std::int64_t{step} * FakeSongTrack::kBlock : from);
            track.Process(buffer);
        };
        for (int block = 0; block < kSettlingBlocks; ++block)
        {
            if (state.between)
                state.between(track, block);
            play(block);
            // Roughly a device's pace, so that the other threads keep up as they would.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const ScopedProbe probe;
        float peak = 0.0f;
        hvsinger2::test::TakeAllocationCount();
        for (int block = kSettlingBlocks; block < kSettlingBlocks + kCountedBlocks; ++block)
        {
            if (state.between)
                state.between(track, block);
            probing = !allocations;
            hvsinger2::test::SetAllocationCounting(allocations);
            play(block);
            hvsinger2::test::SetAllocationCounting(false);
            probing = false;
            peak = std::max(peak, buffer.getMagnitude(0, FakeSongTrack::kBlock));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (allocations)
        {
            EXPECT_EQ(hvsinger2::test::TakeAllocationCount(), 0u);
        }
        else
        {
            EXPECT_EQ(lockWaits.load(), 0);
            EXPECT_EQ(notifies.load(), 0);
            EXPECT_EQ(posts.load(), 0);
        }
        if (state.sounds)
        {
            EXPECT_GT(peak, 0.0f);
        }
    }
}

} // namespace

TEST(SingerProcessorAllocation, NoStateAllocates)
{
    PlayEachState(true);
}

TEST(SingerProcessorRealtime, AfterTheFirstSecondNoStateWaitsForALockOrWakesAThread)
{
    PlayEachState(false);
}

TEST(SingerProcessorAllocation, AThousandPlayingBlocksAllocateNothing)
{
    FakeSongTrack track(40, 0.5);
    // An editor's relay hears them too, on the message thread.
    std::vector<int> delivered;
    ProcessorCommandRelay relay([&delivered](int id) { delivered.push_back(id); });
    track.processor->addProcessorCommandIDListener(&relay);
    juce::AudioBuffer<float> buffer(2, FakeSongTrack::kBlock);
    // Warm-up: the first start and the first block.
    track.head.Set(true, 0);
    track.Process(buffer);
    track.commands.Take();
    track.messages.PumpUntil([&delivered] { return delivered.size() >= 2; }, 5000);
    EXPECT_EQ(delivered, (std::vector<int>{5, 1}));
    delivered.clear();
    hvsinger2::test::TakeAllocationCount();
    hvsinger2::test::SetAllocationCounting(true);
    for (int block = 1; block <= 1000; ++block)
    {
        track.head.Set(true, static_cast<std::int64_t>(block) * FakeSongTrack::kBlock);
        track.Process(buffer);
    }
    hvsinger2::test::SetAllocationCounting(false);
    EXPECT_EQ(hvsinger2::test::TakeAllocationCount(), 0u);
    EXPECT_EQ(track.commands.count.load(), 1000);
    EXPECT_GT(buffer.getMagnitude(0, FakeSongTrack::kBlock), 0.0f);
    // A thousand positions raised between two ticks of the relay reach the editor once.
    track.messages.PumpUntil([&delivered] { return !delivered.empty(); }, 5000);
    track.messages.PumpFor(100);
    EXPECT_EQ(delivered, std::vector<int>{1});
    track.processor->removeProcessorCommandIDListener(&relay);
}
