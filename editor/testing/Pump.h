#pragma once
// Runs the message loop while a test waits for something the GUI does asynchronously. Message thread.

#include <juce_events/juce_events.h>

#include <functional>

namespace editor_testing
{

// Dispatches messages until `done` holds or `timeout` has passed; the timeout fails the running test,
// naming `what`. Returns whether `done` held.
bool pumpUntil(const std::function<bool()>& done, const char* what,
               juce::RelativeTime timeout = juce::RelativeTime::seconds(10));

// Dispatches whatever messages are waiting, for about `time`.
void pumpFor(juce::RelativeTime time);

} // namespace editor_testing
