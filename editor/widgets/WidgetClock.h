#pragma once
// The time a timed widget counts in (the status bar's four seconds) and its wake-ups. The program's
// clock is the system's, woken by a JUCE timer; a test's clock moves only when it is advanced and then
// wakes what fell due, so a test passes four seconds without waiting them. Message thread, every method.

#include <functional>
#include <memory>

class WidgetClock
{
public:
    // One pending wake-up of one widget: setting it again replaces the pending one.
    class Alarm
    {
    public:
        virtual ~Alarm() = default;
        // Calls the alarm's callback once, at `atMilliseconds` on its clock or after.
        virtual void setFor(double atMilliseconds) = 0;
        virtual void cancel() = 0;
    };

    virtual ~WidgetClock() = default;
    virtual double nowMilliseconds() const = 0;
    // An alarm calling `due`; it never calls after it is gone.
    virtual std::unique_ptr<Alarm> makeAlarm(std::function<void()> due) = 0;

    // The system's clock (JUCE's high-resolution millisecond counter and timers).
    static WidgetClock& system();
};
