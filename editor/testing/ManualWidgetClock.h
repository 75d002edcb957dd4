#pragma once
// A WidgetClock that moves only when a test advances it: each advance wakes, in time order, the alarms
// that fell due, so a widget's seconds pass at once. Starts at an arbitrary time. Message thread.

#include "editor/widgets/WidgetClock.h"

#include <functional>
#include <memory>
#include <vector>

namespace editor_testing
{

class ManualWidgetClock : public WidgetClock
{
public:
    ManualWidgetClock() = default;
    ~ManualWidgetClock() override;
    ManualWidgetClock(const ManualWidgetClock&) = delete;
    ManualWidgetClock& operator=(const ManualWidgetClock&) = delete;

    double nowMilliseconds() const override { return now; }
    std::unique_ptr<Alarm> makeAlarm(std::function<void()> due) override;

    // Moves the time on by `milliseconds`, waking each alarm due on the way at its own time.
    void advance(double milliseconds);
    // How many alarms are set and not yet due.
    int pendingAlarms() const;
    // How many times an alarm has woken, in all.
    int wakeUps() const { return woken; }

private:
    class ManualAlarm;
    double now = 1.0e6;
    int woken = 0;
    std::vector<ManualAlarm*> alarms;
};

} // namespace editor_testing
