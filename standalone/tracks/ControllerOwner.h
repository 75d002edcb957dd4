#pragma once
// What the audio controller asks of the component that owns it: to take a command (9: a song track's
// freeze was released, so the track plays live again).

class ControllerOwner
{
public:
    static constexpr int kTrackUnfrozen = 9;

    virtual ~ControllerOwner() = default;
    // Message thread. The owner posts it on to its own command handling.
    virtual void ControllerCommand(int commandId) = 0;
};
