// Processor commands from the audio thread to the editors: the broadcaster's list changes on the
// message thread while the audio thread broadcasts, without a lock, a race or a call to a removed
// editor; the relay moves the per-block commands to the message thread without allocating or posting
// on the raising thread, and drops what a deleted editor would have received.

#include "songtrack/ProcessorCommandIDBroadcaster.h"
#include "songtrack/ProcessorCommandRelay.h"

#include "Pump.h"
#include "engine/testing/AllocationCounting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{

struct RecordingListener : ProcessorCommandIDListener
{
    void processorCommandIDReceived(int commandId) override
    {
        received.push_back(commandId);
        if (onReceive)
            onReceive(commandId);
    }
    std::vector<int> received;
    std::function<void(int)> onReceive;
};

// Fails the test when called once its removal has returned.
struct GuardedListener : ProcessorCommandIDListener
{
    void processorCommandIDReceived(int) override
    {
        if (removed.load())
            ++callsAfterRemoval;
        ++calls;
    }
    std::atomic<bool> removed{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsAfterRemoval{0};
};

} // namespace

TEST(ProcessorCommandIDBroadcaster, CallsEachListenerOnceInTheOrderAdded)
{
    ProcessorCommandIDBroadcaster broadcaster;
    broadcaster.broadcastProcessorCommandID(1); // nobody listens: nothing happens
    std::vector<int> order;
    RecordingListener a, b;
    a.onReceive = [&](int) { order.push_back(0); };
    b.onReceive = [&](int) { order.push_back(1); };
    broadcaster.addProcessorCommandIDListener(&b);
    broadcaster.addProcessorCommandIDListener(&a);
    broadcaster.addProcessorCommandIDListener(&b);
    EXPECT_EQ(broadcaster.getNumProcessorCommandIDListeners(), 2);
    broadcaster.broadcastProcessorCommandID(5);
    EXPECT_EQ(order, (std::vector<int>{1, 0}));
    EXPECT_EQ(b.received, std::vector<int>{5});

    broadcaster.removeProcessorCommandIDListener(&b);
    broadcaster.removeProcessorCommandIDListener(&b);
    broadcaster.broadcastProcessorCommandID(3);
    EXPECT_EQ(a.received, (std::vector<int>{5, 3}));
    EXPECT_EQ(b.received, std::vector<int>{5});
}

TEST(ProcessorCommandIDBroadcaster, AListenerRemovedDuringABroadcastIsNotCalledAfterwards)
{
    ProcessorCommandIDBroadcaster broadcaster;
    RecordingListener first, second, third;
    broadcaster.addProcessorCommandIDListener(&first);
    broadcaster.addProcessorCommandIDListener(&second);
    broadcaster.addProcessorCommandIDListener(&third);
    // The first closes the second editor and itself on the broadcasting thread; nothing waits for itself.
    first.onReceive = [&](int)
    {
        broadcaster.removeProcessorCommandIDListener(&second);
        broadcaster.removeProcessorCommandIDListener(&first);
    };
    broadcaster.broadcastProcessorCommandID(3);
    EXPECT_EQ(first.received, std::vector<int>{3});
    EXPECT_TRUE(second.received.empty());
    EXPECT_EQ(third.received, std::vector<int>{3});
    EXPECT_EQ(broadcaster.getNumProcessorCommandIDListeners(), 1);
}

TEST(ProcessorCommandIDBroadcaster, EditorsComeAndGoWhileTheAudioThreadBroadcasts)
{
    ProcessorCommandIDBroadcaster broadcaster;
    GuardedListener resident;
    broadcaster.addProcessorCommandIDListener(&resident);
    // Registration happens on this thread from here on; the other one only broadcasts, at least
    // 100,000 times and for as long as editors come and go.
    std::atomic<bool> started{false}, changesDone{false};
    int broadcasts = 0;
    std::thread audio(
        [&]
        {
            started = true;
            for (; broadcasts < 100000 || !changesDone.load(); ++broadcasts)
                broadcaster.broadcastProcessorCommandID(1);
        });
    while (!started.load())
        std::this_thread::yield();
    int afterRemoval = 0;
    int editorCalls = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Deleted as soon as its removal returns: a later call would be a use after free.
        auto editor = std::make_unique<GuardedListener>();
        broadcaster.addProcessorCommandIDListener(editor.get());
        if (i % 3 == 0)
            std::this_thread::yield();
        broadcaster.removeProcessorCommandIDListener(editor.get());
        editor->removed = true;
        afterRemoval += editor->callsAfterRemoval.load();
        editorCalls += editor->calls.load();
    }
    changesDone = true;
    audio.join();
    EXPECT_EQ(afterRemoval, 0);
    EXPECT_GT(editorCalls, 0); // the two threads did overlap
    EXPECT_EQ(resident.calls.load(), broadcasts);
    EXPECT_EQ(broadcaster.getNumProcessorCommandIDListeners(), 1);
}

TEST(ProcessorCommandRelay, PerBlockCommandsAllocateNothingAndArriveAtTimerPace)
{
    std::vector<double> positionTimes;
    const auto start = std::chrono::steady_clock::now();
    const auto now = [&start]
    { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); };
    ProcessorCommandRelay relay(
        [&](int id)
        {
            if (id == 1)
                positionTimes.push_back(now());
        });
    ProcessorCommandIDBroadcaster processor;
    processor.addProcessorCommandIDListener(&relay);

    std::atomic<bool> done{false};
    std::atomic<uint64_t> allocations{~uint64_t{0}};
    std::thread audio(
        [&]
        {
            hvsinger2::test::CountedAllocations counted;
            for (int block = 0; block < 1000; ++block)
            {
                processor.broadcastProcessorCommandID(1);
                // A device's block period, not a wait: the bound below counts deliveries per drain tick.
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            allocations = counted.Count();
            done = true;
        });
    songtrack_testing::pumpUntil([&] { return done.load(); }, "the audio thread's 1,000 blocks",
                                 juce::RelativeTime::seconds(60));
    audio.join();
    const double elapsed = now();
    // The last blocks' position is delivered by a drain to come.
    songtrack_testing::pumpUntil([&] { return !relay.hasPendingCommands(); }, "the last drain");
    processor.removeProcessorCommandIDListener(&relay);

    EXPECT_EQ(allocations.load(), 0u);
    ASSERT_FALSE(positionTimes.empty());
    // At most one delivery per timer tick, however many blocks raised it.
    EXPECT_LE(static_cast<double>(positionTimes.size()), elapsed / ProcessorCommandRelay::drainIntervalMs + 4)
        << positionTimes.size() << " deliveries in " << elapsed << " ms";
    EXPECT_LT(positionTimes.size(), 1000u / 4);
}

TEST(ProcessorCommandRelay, ADrainDeliversTransportThenFailureThenPosition)
{
    std::vector<int> delivered;
    ProcessorCommandRelay relay([&](int id) { delivered.push_back(id); });
    std::thread audio(
        [&]
        {
            for (int id : {1, 12, 1, 5, 1})
                relay.processorCommandIDReceived(id);
        });
    audio.join();
    relay.drainPendingCommands();
    EXPECT_EQ(delivered, (std::vector<int>{5, 12, 1}));
    relay.drainPendingCommands();
    EXPECT_EQ(delivered.size(), 3u);
}

TEST(ProcessorCommandRelay, MessageThreadCommandsArriveInOrderAndNotAfterTheRelayIsGone)
{
    std::vector<int> delivered;
    auto relay = std::make_unique<ProcessorCommandRelay>([&](int id) { delivered.push_back(id); });
    relay->processorCommandIDReceived(3);
    relay->processorCommandIDReceived(13);
    relay->processorCommandIDReceived(7); // unknown to the editor, passed on all the same
    songtrack_testing::pumpUntil([&] { return delivered.size() == 3; }, "commands 3, 13 and 7");
    EXPECT_EQ(delivered, (std::vector<int>{3, 13, 7}));

    // Raised, then the editor closes before the message loop delivers.
    delivered.clear();
    relay->processorCommandIDReceived(3);
    relay->processorCommandIDReceived(1);
    relay->processorCommandIDReceived(5);
    relay.reset();
    // Command 3's posted message runs before this marker; the drains' timer went with the relay.
    EXPECT_TRUE(songtrack_testing::pumpPosted());
    EXPECT_TRUE(delivered.empty());
}

TEST(ProcessorCommandRelay, AHandlerThatClosesTheEditorEndsTheDrain)
{
    std::vector<int> delivered;
    std::unique_ptr<ProcessorCommandRelay> relay;
    relay = std::make_unique<ProcessorCommandRelay>(
        [&](int id)
        {
            delivered.push_back(id);
            relay.reset();
        });
    relay->processorCommandIDReceived(1);
    relay->processorCommandIDReceived(5);
    relay->drainPendingCommands();
    EXPECT_EQ(delivered, std::vector<int>{5});
}

TEST(ProcessorCommandRelay, AnIdleRelaySleepsAndAnAudioThreadCommandWakesIt)
{
    std::vector<int> delivered;
    ProcessorCommandRelay relay([&delivered](int id) { delivered.push_back(id); });
    ProcessorCommandIDBroadcaster processor;
    processor.addProcessorCommandIDListener(&relay);
    songtrack_testing::pumpUntil([&relay] { return relay.isAsleep(); }, "the idle relay's sleep");
    std::thread audio([&processor] { processor.broadcastProcessorCommandID(5); });
    audio.join();
    songtrack_testing::pumpUntil([&delivered] { return !delivered.empty(); }, "the woken relay's delivery");
    EXPECT_EQ(delivered, std::vector<int>{5});
    EXPECT_FALSE(relay.isAsleep());
    processor.removeProcessorCommandIDListener(&relay);
}
