#pragma once
// Numbered commands from a processor to its open editors (1 play position changed, 3 state applied,
// 5 transport changed, 12 synthesis failed, 13 the applied state's voice could not be loaded). The
// broadcaster calls its listeners synchronously on the raising thread, the audio thread included, so
// it never locks, allocates or waits there: the listeners (at most 8) sit in a fixed snapshot that
// the raising thread reads through one atomic pointer, and a change builds the other snapshot and
// waits for the broadcasts that may still read the old one. Listeners are added and removed on one
// thread (the message thread).

#include <array>
#include <atomic>
#include <thread>

class ProcessorCommandIDListener
{
public:
    virtual ~ProcessorCommandIDListener() = default;
    // Called on the raising thread: must not block and must not touch components.
    virtual void processorCommandIDReceived(int commandId) = 0;
};

class ProcessorCommandIDBroadcaster
{
public:
    static constexpr int maxListeners = 8;

    ProcessorCommandIDBroadcaster() = default;
    virtual ~ProcessorCommandIDBroadcaster() = default;
    ProcessorCommandIDBroadcaster(const ProcessorCommandIDBroadcaster&) = delete;
    ProcessorCommandIDBroadcaster& operator=(const ProcessorCommandIDBroadcaster&) = delete;

    // Message thread. Nothing when the listener is already there or the list is full (asserted).
    void addProcessorCommandIDListener(ProcessorCommandIDListener* listener);
    // Message thread. Returns once no broadcast can call the listener any more; a broadcast running
    // on this thread (the listener removes itself or another one) does not call it afterwards.
    void removeProcessorCommandIDListener(ProcessorCommandIDListener* listener);
    // Any thread (audio for 1, 5 and 12; message for 3 and 13): calls every listener in the order added.
    // Lock-free and allocation-free.
    void broadcastProcessorCommandID(int commandId);

    // Message thread.
    int getNumProcessorCommandIDListeners() const;

private:
    struct Snapshot
    {
        std::array<ProcessorCommandIDListener*, maxListeners> listeners{};
        int size = 0;
        bool contains(const ProcessorCommandIDListener* listener) const;
    };

    void publish(const Snapshot& next);

    std::array<Snapshot, 2> snapshots;
    std::atomic<const Snapshot*> current{&snapshots[0]};
    // Broadcasts in progress, counted per parity of `epoch`; a change flips the epoch and waits for the
    // old parity's count to reach zero before it reuses the old snapshot.
    std::atomic<unsigned> epoch{0};
    std::array<std::atomic<int>, 2> inProgress{};
    // The thread that adds and removes: its own broadcasts cannot overlap a change.
    std::atomic<std::thread::id> changingThread{};
};
