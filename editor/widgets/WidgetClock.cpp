/*
 * Implements the program's clock on JUCE's millisecond counter, with alarms whose deadlines are
 * absolute times on that same counter.
 */
#include "editor/widgets/WidgetClock.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{

class SystemAlarm : public WidgetClock::Alarm, private juce::Timer
{
public:
    explicit SystemAlarm(std::function<void()> callback) : due(std::move(callback)) {}
    ~SystemAlarm() override { stopTimer(); }

    void setFor(double atMilliseconds) override
    {
        at = atMilliseconds;
        // Rounded up and at least 1 ms: 10.4 ms left starts an 11 ms timer, and a time already
        // past still goes through the message loop instead of calling due from inside setFor.
        startTimer(juce::jmax(1, static_cast<int>(std::ceil(at - juce::Time::getMillisecondCounterHiRes()))));
    }
    void cancel() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // JUCE's timer thread counts a new timer from its own last wake-up, so it can fire up to a tick early.
        const auto remaining = at - juce::Time::getMillisecondCounterHiRes();
        if (remaining >= 1.0)
        {
            startTimer(juce::jmax(1, static_cast<int>(std::ceil(remaining))));
            return;
        }
        // A JUCE timer repeats until stopped. Stopping comes before due, so that the callback can
        // set the alarm again without losing it.
        stopTimer();
        due();
    }

    std::function<void()> due;
    double at = 0.0;
};

class SystemClock : public WidgetClock
{
public:
    double nowMilliseconds() const override { return juce::Time::getMillisecondCounterHiRes(); }
    std::unique_ptr<Alarm> makeAlarm(std::function<void()> due) override
    {
        return std::make_unique<SystemAlarm>(std::move(due));
    }
};

} // namespace

WidgetClock& WidgetClock::system()
{
    static SystemClock clock;
    return clock;
}
