#pragma once
// A stand-in for a song track's panel controller in tests: it claims every id of the song editor's
// command table, so that the command manager finds a target and tells its listeners (the panels) of
// each command, and no menu item is greyed. Message thread.

#include "editor/widgets/AbstractPanelController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace editor_testing
{

struct ClaimingOwner : AbstractPanelController, juce::ApplicationCommandTarget
{
    void playPositionRequested(double) override {}
    void viewChanged() override {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo&) override { return true; }
};

} // namespace editor_testing
