/*
 * Passes both command queries on to the song editor's shared command table, so the ids and their
 * details agree.
 */
#include "editor/testing/ClaimingOwner.h"

#include "editor/widgets/CommandTable.h"

namespace editor_testing
{

void ClaimingOwner::getAllCommands(juce::Array<juce::CommandID>& ids)
{
    getAllSongEditorCommands(ids);
}

void ClaimingOwner::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    getSongEditorCommandInfo(id, info);
}

} // namespace editor_testing
