#pragma once
// Tells its PlayPositionListeners where the user asked the play position to go (seconds from the song
// start). The owner decides when; the listeners are not owned.
//
// Message thread only.

#include "editor/widgets/PlayPositionListener.h"

#include <juce_core/juce_core.h>

class PlayPositionBroadcaster
{
public:
    virtual ~PlayPositionBroadcaster() = default;

    void addPlayPositionListener(PlayPositionListener* listener) { playPositionListeners.add(listener); }
    void removePlayPositionListener(PlayPositionListener* listener) { playPositionListeners.remove(listener); }

protected:
    void broadcastPlayPosition(double seconds)
    {
        playPositionListeners.call([seconds](PlayPositionListener& l) { l.playPositionRequested(seconds); });
    }

private:
    juce::ListenerList<PlayPositionListener> playPositionListeners;
};
