#pragma once
// The transport interface through which the views and the shell drive the controller, and the
// listener that hears about transport changes. Every operation and every listener call runs on the
// message thread.

#include "document/MusicalTime.h"

struct LoopRange
{
    Seconds start;
    Seconds end;
};

class PlayControlListener
{
public:
    virtual ~PlayControlListener() = default;
    // Message thread.
    virtual void PlayPositionChanged(Seconds position) = 0;
    virtual void LoopStateChanged(bool looping) = 0;
    virtual void PlayStateChanged(bool playing) = 0;
};

class IPlayControl
{
public:
    virtual ~IPlayControl() = default;
    // Message thread, all of them.
    virtual void TransportPlay(bool play, bool notify) = 0;
    virtual void TransportLoop(bool loop, bool notify) = 0;
    virtual void SetLoopRange(LoopRange range) = 0;
    virtual LoopRange GetLoopRange() const = 0;
    virtual void MovePosition(Seconds delta) = 0;
    virtual void MoveToStartPosition() = 0;
    virtual void SetPlayPosition(Seconds time) = 0;
    virtual bool IsPlaying() const = 0;
};
