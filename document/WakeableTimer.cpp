#include "document/WakeableTimer.h"
#include "document/RealtimeProbe.h"

WakeableTimer::WakeableTimer(int intervalMs, std::function<bool()> tickFunction)
    : interval(intervalMs), tick(std::move(tickFunction)), self(std::make_shared<WakeableTimer*>(this))
{
    helper = std::thread([this] { Run(); });
    startTimer(interval);
}

WakeableTimer::~WakeableTimer()
{
    stopTimer();
    *self = nullptr;
    quit.store(true);
    wakeWord.fetch_add(1);
    wakeWord.notify_all();
    helper.join();
}

void WakeableTimer::Poke()
{
    // Stored before the sleep is looked at, which the message thread sets before it looks at this.
    pending.store(true);
    if (!asleep.load() || !asleep.exchange(false))
        return;
    realtime_probe::Note(realtime_probe::Event::Notify);
    wakeWord.fetch_add(1);
    wakeWord.notify_one();
}

void WakeableTimer::Start()
{
    asleep.store(false);
    idleTicks = 0;
    if (!isTimerRunning())
        startTimer(interval);
}

void WakeableTimer::timerCallback()
{
    ++ticks;
    const bool poked = pending.exchange(false);
    // The tick may delete this timer's owner (a handler closing an editor): nothing is touched then.
    const auto alive = self;
    const bool found = tick();
    if (*alive == nullptr)
        return;
    const bool work = found || poked;
    if (work || ++idleTicks < kIdleTicks)
    {
        if (work)
            idleTicks = 0;
        return;
    }
    stopTimer();
    asleep.store(true);
    // A Poke between the tick and here found the timer still running: it goes on.
    if (pending.load() && asleep.exchange(false))
    {
        idleTicks = 0;
        startTimer(interval);
    }
}

void WakeableTimer::Run()
{
    // The word's first value, not a load: a Poke or the end may come before this thread runs.
    std::uint32_t seen = 0;
    for (;;)
    {
        wakeWord.wait(seen);
        seen = wakeWord.load();
        if (quit.load())
            return;
        juce::MessageManager::callAsync(
            [weak = std::weak_ptr<WakeableTimer*>(self)]
            {
                if (const auto owner = weak.lock(); owner && *owner != nullptr)
                    (*owner)->Start();
            });
    }
}
