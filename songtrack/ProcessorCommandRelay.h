#pragma once
// An editor's listener for processor commands: moves them to the message thread and hands them to
// the editor's handler there. Commands 1, 5 and 12 come from the audio thread once per block, so they
// only set a bit in an atomic word; a message-thread timer drains the bits every 20 ms, 5 before 12
// before 1, each at most once per tick, and sleeps once none have come for a while (a stopped track):
// the next bit wakes it (see WakeableTimer). Every other command (3 and 13 come from the message thread) is
// posted as its own message; a relay deleted before the message arrives delivers nothing.
//
// Constructed, destroyed and timed on the message thread; processorCommandIDReceived on any thread.
// The editor removes the relay from its broadcaster before deleting it.

#include "document/WakeableTimer.h"
#include "songtrack/ProcessorCommandIDBroadcaster.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

class ProcessorCommandRelay : public ProcessorCommandIDListener
{
public:
    static constexpr int drainIntervalMs = 20;

    // `handler` runs on the message thread.
    explicit ProcessorCommandRelay(std::function<void(int)> handler);
    ~ProcessorCommandRelay() override;

    // Any thread.
    void processorCommandIDReceived(int commandId) override;

    // Message thread: delivers the commands 1, 5 and 12 raised so far (the timer calls it); whether
    // there were any.
    bool drainPendingCommands();
    // Any thread: some of the commands 1, 5 and 12 are raised and not yet delivered.
    bool hasPendingCommands() const { return pending.load() != 0; }
    // Any thread: the drain timer sleeps until the next command, for tests.
    bool isAsleep() const { return timer.IsAsleep(); }

private:
    std::shared_ptr<const std::function<void(int)>> handler;
    std::atomic<unsigned> pending{0};
    // Shared with the posted messages; cleared by the destructor, read on the message thread.
    std::shared_ptr<std::atomic<bool>> alive;
    // Last: it drains into everything above.
    WakeableTimer timer;
};
