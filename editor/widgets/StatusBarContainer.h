#pragma once
// What a component reports its failures and notices to without holding a pointer to the status bar:
// the nearest enclosing component that implements this (the standalone main component, a plug-in's
// panel controller). Levels: 1 failure, 2 notice, other non-zero values a plain message, 0 nothing.

#include <juce_gui_basics/juce_gui_basics.h>

class StatusBarContainer
{
public:
    // Any thread: an implementation hands the message to its StatusBar, which takes it from any thread.
    virtual void showStatusMessage(int level, const juce::String& text) = 0;

    // Finds the container among `from`'s parents and shows the message there; without one the message
    // is dropped. Any thread: off the message thread the whole report, lookup included, is posted to it,
    // and dropped if `from` is deleted meanwhile.
    static void report(juce::Component& from, int level, const juce::String& text);

protected:
    ~StatusBarContainer() = default;
};
