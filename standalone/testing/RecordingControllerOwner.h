#pragma once
// An owner of an audio controller for tests: keeps the commands the controller posts and the notices
// it shows, and answers whether a stop returns to the start from `returnToStart`. Message thread.

#include "standalone/tracks/ControllerOwner.h"

#include <vector>

struct RecordingControllerOwner : ControllerOwner
{
    void ControllerCommand(int commandId) override { commands.push_back(commandId); }
    void ShowNotice(const Notice& notice) override { notices.push_back(notice); }
    bool ReturnsToStartOnStop() const override { return returnToStart; }

    std::vector<int> commands;
    std::vector<Notice> notices;
    bool returnToStart = false;
};
