#pragma once
// What the audio controller asks of the component that owns it: to take a command (9: a song track's
// freeze was released, so the track plays live again), to show a notice of an import or a loaded
// solution, and whether stopping returns to where playback started. The controller opens no window
// and reads no settings of its own: the owner decides how a notice is shown and where the setting lives.

#include <juce_core/juce_core.h>

class ControllerOwner
{
public:
    static constexpr int kTrackUnfrozen = 9;

    // A notice that asks nothing: one button, its texts as they are shown.
    struct Notice
    {
        enum class Icon
        {
            Info,
            Warning
        };
        Icon icon = Icon::Info;
        juce::String title;
        juce::String message;
        juce::String button;
    };

    virtual ~ControllerOwner() = default;
    // Message thread. The owner posts it on to its own command handling.
    virtual void ControllerCommand(int commandId) = 0;
    // Message thread. Shows the notice and returns at once.
    virtual void ShowNotice(const Notice& notice) = 0;
    // Message thread (the stop of the transport). Whether stopping moves the play position back to
    // where playback started.
    virtual bool ReturnsToStartOnStop() const = 0;
};
