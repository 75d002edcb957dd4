/*
 * Keeps time as a plain number and wakes alarms from inside advance. Each alarm enters itself in
 * the clock's list and leaves it when destroyed. Clock and alarms may be destroyed in either
 * order.
 */
#include "editor/testing/ManualWidgetClock.h"

#include <algorithm>
#include <optional>

namespace editor_testing
{

class ManualWidgetClock::ManualAlarm : public WidgetClock::Alarm
{
public:
    ManualAlarm(ManualWidgetClock& owner, std::function<void()> callback) : clock(&owner), due(std::move(callback))
    {
        clock->alarms.push_back(this);
    }
    ~ManualAlarm() override
    {
        if (clock != nullptr)
            std::erase(clock->alarms, this);
    }
    void setFor(double atMilliseconds) override { at = atMilliseconds; }
    void cancel() override { at.reset(); }

    ManualWidgetClock* clock;
    std::function<void()> due;
    std::optional<double> at;
};

ManualWidgetClock::~ManualWidgetClock()
{
    // Alarms that outlive the clock must not reach for its list in their destructors.
    for (auto* alarm : alarms)
        alarm->clock = nullptr;
}

std::unique_ptr<WidgetClock::Alarm> ManualWidgetClock::makeAlarm(std::function<void()> due)
{
    return std::make_unique<ManualAlarm>(*this, std::move(due));
}

void ManualWidgetClock::advance(double milliseconds)
{
    const double end = now + milliseconds;
    for (;;)
    {
        // The earliest alarm due by the end; a callback may set, cancel or delete alarms.
        ManualAlarm* next = nullptr;
        // Searched afresh after each wake-up. Of alarms due at the same time, the one created
        // first wins.
        for (auto* alarm : alarms)
            if (alarm->at && *alarm->at <= end && (next == nullptr || *alarm->at < *next->at))
                next = alarm;
        if (next == nullptr)
            break;
        // An alarm set for a time already past wakes now; time does not run backwards.
        now = std::max(now, *next->at);
        // Cleared before the callback, which may set it again: an alarm renewed every 100 ms wakes
        // twice in advance(250).
        next->at.reset();
        ++woken;
        next->due();
    }
    now = end;
}

int ManualWidgetClock::pendingAlarms() const
{
    return static_cast<int>(
        std::count_if(alarms.begin(), alarms.end(), [](auto* alarm) { return alarm->at.has_value(); }));
}

} // namespace editor_testing
