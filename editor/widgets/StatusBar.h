#pragma once
// The one-line strip along the bottom of the editor window: a failure (dark red), a notice (dark orange)
// or a plain message for four seconds, a new message replacing the old and restarting the full time.
// With no message it shows the panel background (program colour 15). It counts the four seconds on a
// WidgetClock, the system's unless a test gives its own.

#include "editor/widgets/WidgetClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

class StatusBar : public juce::Component
{
public:
    static constexpr int showMilliseconds = 4000;
    static constexpr juce::uint32 failureColour = 0xffb60000; // red darkened by 0.4
    static constexpr juce::uint32 noticeColour = 0xffb63100;  // orangered darkened by 0.4

    // Message thread; `clock` outlives the bar.
    explicit StatusBar(WidgetClock& clock = WidgetClock::system());
    ~StatusBar() override;

    // Any thread: the level and text are stored under the lock at once; the repaint and the timer's
    // start happen on the message thread (posted there from other threads).
    void showMessage(int level, const juce::String& text);
    // The level and text being shown, read together. Any thread.
    std::pair<int, juce::String> getMessage() const;

    // Message thread.
    void paint(juce::Graphics&) override;

protected:
    // Draws one level and text (taken together under the lock). Message thread.
    virtual void paintMessage(juce::Graphics&, int level, const juce::String& text);

private:
    void expire();
    void restart();

    int level = 0;
    juce::String text;
    juce::CriticalSection lock;
    WidgetClock& clock;
    std::unique_ptr<WidgetClock::Alarm> expiry;
};
