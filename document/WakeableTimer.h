#pragma once
// A message-thread timer that other threads, the audio thread included, hand work to, and that stops
// ticking while there is none. While it runs, Poke is an atomic store and load; once `tick` has found
// no work for kIdleTicks ticks in a row it stops, and the next Poke wakes a helper thread of its own
// through an atomic (one system call, only then), which starts the timer again on the message thread.
// An idle owner (a stopped track) so costs no wake-up at all.
//
// Threads: construction, destruction, Start and the ticks on the message thread; Poke from any thread.

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class WakeableTimer : private juce::Timer
{
public:
    // Ticks without work before the timer stops.
    static constexpr int kIdleTicks = 25;

    // Message thread. `tick` runs on the message thread every `intervalMs` while the timer runs and
    // says whether it found work (or still expects some); the timer starts at once. A tick may delete
    // the timer.
    WakeableTimer(int intervalMs, std::function<bool()> tick);
    // Message thread.
    ~WakeableTimer() override;
    WakeableTimer(const WakeableTimer&) = delete;
    WakeableTimer& operator=(const WakeableTimer&) = delete;

    // Any thread: there is work for the next tick. Atomics only unless the timer has stopped.
    void Poke();
    // Message thread: ticks from now on, as after a Poke (for work the message thread itself brings).
    void Start();
    // Any thread: the timer has stopped until a Poke or a Start; how many ticks it has run.
    bool IsAsleep() const { return asleep.load(); }
    std::uint64_t GetTickCount() const { return ticks.load(); }

private:
    void timerCallback() override;
    // Helper thread: asks the message thread to start the timer each time a Poke finds it asleep.
    void Run();

    const int interval;
    std::function<bool()> tick;
    int idleTicks = 0; // message thread
    std::atomic<bool> pending{false};
    std::atomic<bool> asleep{false};
    std::atomic<std::uint64_t> ticks{0};
    // The helper's sleep: a Poke that finds the timer asleep moves the word on.
    std::atomic<std::uint32_t> wakeWord{0};
    std::atomic<bool> quit{false};
    // Read by the messages the helper posts; cleared by the destructor (both on the message thread).
    std::shared_ptr<WakeableTimer*> self;
    std::thread helper;
};
