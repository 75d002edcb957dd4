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

// Asks the display for a round trip, hands JUCE every event the display sent before answering (a new
// window's mapping and exposure, a focus change, the pointer's crossing), then waits for the messages
// posted as pumpPosted does: what the display had to say about the requests made so far has been handled.
bool pumpDisplayEvents(int generations = 3);

// Dispatches messages until a timer started now with `periodMilliseconds` has fired twice, and what it
// posted has arrived: JUCE fires timers in the order they fall due, so every timer of that period or a
// shorter one that was running (a menu's pointer poll, a repaint) has fired since. For asserting that
// something a timed check could still do has not happened.
bool pumpTimerRound(int periodMilliseconds);

// Dispatches until what was asked to repaint before the call would have been painted: JUCE paints a
// window on its display-rate timer, once the display has finished the paint before. Twice, each a
// display round trip and a round of that timer. For asserting that a change repaints nothing.
bool pumpRepaintRound();

// For views that start loading what they show from paint() and stop once it has come: dispatches
// messages until no showing component under `root` is `loading` and a paint of `root` (as a
// screenshot makes) starts nothing again. The timeout fails the running test, naming `what`.
bool pumpUntilPaintLoadsNothing(juce::Component& root, const std::function<bool(juce::Component&)>& loading,
                                const char* what, juce::RelativeTime timeout = juce::RelativeTime::seconds(60));

} // namespace editor_testing
