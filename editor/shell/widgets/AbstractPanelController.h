#pragma once
// What the panels of a song track's editor see of the panel controller that owns them: play-position
// requests, and viewChanged after they changed the view or which panels are shown. The panels find it
// as their nearest ancestor of this class (the controller is a component).
//
// Message thread.

#include "editor/shell/widgets/PlayPositionListener.h"

class AbstractPanelController : public PlayPositionListener
{
public:
    ~AbstractPanelController() override = default;
    void playPositionRequested(double seconds) override = 0;
    virtual void viewChanged() = 0;
};
