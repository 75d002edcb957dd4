#pragma once
// Runs the message loop while a test waits for something the GUI does asynchronously. Message thread.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace editor_testing
{

// Dispatches messages until `done` holds or `timeout` has passed; the timeout fails the running test,
// naming `what`. Returns whether `done` held.
// Hands JUCE the window system's events that a round trip (a focus or pointer query, a repaint's sync)
// left in the client library's queue: JUCE reads the display only when its socket turns readable, so
// those would wait for the next event to arrive, and a focus-in that comes late, in the middle of a
// press, takes the focus from the button held and loses the click. Every pump below calls it. True
// when events waited.
bool dispatchQueuedWindowEvents();

bool pumpUntil(const std::function<bool()>& done, const char* what,
               juce::RelativeTime timeout = juce::RelativeTime::seconds(10));

// Dispatches whatever messages are waiting, for about `time`.
void pumpFor(juce::RelativeTime time);

// Dispatches messages until those posted before the call have been delivered, and the ones they
// posted in turn, `generations` deep (timers and display events are not waited for).
bool pumpPosted(int generations = 3);

// For views that start loading what they show from paint() and stop once it has come: dispatches
// messages until no showing component under `root` is `loading` and a paint of `root` (as a
// screenshot makes) starts nothing again. The timeout fails the running test, naming `what`.
bool pumpUntilPaintLoadsNothing(juce::Component& root, const std::function<bool(juce::Component&)>& loading,
                                const char* what, juce::RelativeTime timeout = juce::RelativeTime::seconds(60));

} // namespace editor_testing
