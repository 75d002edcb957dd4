#include "songtrack/ProcessorCommandIDBroadcaster.h"

#include <juce_core/juce_core.h>

#include <algorithm>

static_assert(std::atomic<std::thread::id>::is_always_lock_free);
static_assert(std::atomic<const void*>::is_always_lock_free);

bool ProcessorCommandIDBroadcaster::Snapshot::contains(const ProcessorCommandIDListener* listener) const
{
    return std::find(listeners.begin(), listeners.begin() + size, listener) != listeners.begin() + size;
}

void ProcessorCommandIDBroadcaster::publish(const Snapshot& next)
{
    // The snapshot not in use is free: every change waits until no broadcast can read the old one.
    const Snapshot* old = current.load();
    Snapshot& spare = old == &snapshots[0] ? snapshots[1] : snapshots[0];
    spare = next;
    current.store(&spare);
    // Broadcasts that start from now on count under the new parity and see only the new snapshot;
    // those still counted under the old parity may hold the old one.
    const unsigned oldEpoch = epoch.fetch_add(1);
    while (inProgress[oldEpoch & 1].load() != 0)
        std::this_thread::yield();
}

void ProcessorCommandIDBroadcaster::addProcessorCommandIDListener(ProcessorCommandIDListener* listener)
{
    changingThread.store(std::this_thread::get_id());
    const Snapshot& now = *current.load();
    if (listener == nullptr || now.contains(listener))
        return;
    if (now.size == maxListeners)
    {
        jassertfalse; // more editors than any processor has
        return;
    }
    Snapshot next = now;
    next.listeners[static_cast<size_t>(next.size++)] = listener;
    publish(next);
}

void ProcessorCommandIDBroadcaster::removeProcessorCommandIDListener(ProcessorCommandIDListener* listener)
{
    changingThread.store(std::this_thread::get_id());
    const Snapshot& now = *current.load();
    if (!now.contains(listener))
        return;
    Snapshot next;
    for (int i = 0; i < now.size; ++i)
        if (now.listeners[static_cast<size_t>(i)] != listener)
            next.listeners[static_cast<size_t>(next.size++)] = now.listeners[static_cast<size_t>(i)];
    publish(next);
}

void ProcessorCommandIDBroadcaster::broadcastProcessorCommandID(int commandId)
{
    if (changingThread.load() == std::this_thread::get_id())
    {
        // On the changing thread no change overlaps, but a listener may add or remove listeners while
        // it is called, so the list is copied and each entry checked again before its call.
        const Snapshot copy = *current.load();
        for (int i = 0; i < copy.size; ++i)
        {
            ProcessorCommandIDListener* listener = copy.listeners[static_cast<size_t>(i)];
            if (current.load()->contains(listener))
                listener->processorCommandIDReceived(commandId);
        }
        return;
    }

    // Count this broadcast under the epoch it reads the snapshot in; a change that flipped the epoch
    // in between may already have stopped waiting for that parity, so count again.
    unsigned parity = 0;
    for (;;)
    {
        const unsigned seen = epoch.load();
        parity = seen & 1;
        inProgress[parity].fetch_add(1);
        if (epoch.load() == seen)
            break;
        inProgress[parity].fetch_sub(1);
    }
    const Snapshot& snapshot = *current.load();
    for (int i = 0; i < snapshot.size; ++i)
        snapshot.listeners[static_cast<size_t>(i)]->processorCommandIDReceived(commandId);
    inProgress[parity].fetch_sub(1);
}

int ProcessorCommandIDBroadcaster::getNumProcessorCommandIDListeners() const
{
    return current.load()->size;
}
