#pragma once
// A progress panel laid over a view: a wash of the panel colour, a message, a progress bar and a
// "Cancel" button that posts the owner's command id to the parent as a command message.
//
// Message thread, except setProgress, which a worker (a rendering, a download) may call: the value is
// kept in an atomic and copied, on the message thread, into the value the progress bar reads.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class ProgressComponent : public juce::Component, public juce::Button::Listener, private juce::Timer
{
public:
    ProgressComponent();
    ~ProgressComponent() override;

    // Any thread. Values outside 0..1 show as 0 or 1.
    void setProgress(double value) { progress.store(value, std::memory_order_relaxed); }
    double getProgress() const { return progress.load(std::memory_order_relaxed); }

    void setMessage(const juce::String& text);
    const juce::String& getMessage() const { return message; }
    void setCommandId(int id) { commandId = id; }
    int getCommandId() const { return commandId; }

    juce::ProgressBar& getProgressBar() { return bar; }
    juce::TextButton& getCancelButton() { return cancel; }
    // The value the bar shows, as last copied on the message thread.
    double getShownProgress() const { return shownProgress; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked(juce::Button*) override;

private:
    void timerCallback() override;

    std::atomic<double> progress{0.0};
    double shownProgress = 0.0;
    juce::String message;
    int commandId = 0;
    juce::ProgressBar bar{shownProgress};
    juce::TextButton cancel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProgressComponent)
};
