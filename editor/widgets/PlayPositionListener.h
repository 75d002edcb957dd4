#pragma once
// Told when the user asks for a new play position, such as by a click on the mark strip.
//
// Message thread.

class PlayPositionListener
{
public:
    virtual ~PlayPositionListener() = default;
    virtual void playPositionRequested(double seconds) = 0;
};
