/*
 * Plays a file drag through the window's peer, turns a score's marks into comparable text and
 * closes modal dialogs, pumping messages where JUCE finishes the work later.
 */
#include "standalone/testing/gui/SongDrops.h"

#include "editor/testing/Pump.h"

#include <gtest/gtest.h>

namespace song_drops
{

bool drop(editor_testing::WindowDriver& driver, const juce::Component& target, const juce::StringArray& paths)
{
    juce::ComponentPeer::DragInfo info;
    info.files = paths;
    info.position = driver.centreOf(target).roundToInt();
    const bool taken = driver.peer().handleDragMove(info);
    driver.peer().handleDragDrop(info);
    // A refused drag is ended explicitly, so that the peer starts the next one afresh.
    if (!taken)
        driver.peer().handleDragExit(info);
    // The peer delivers a drop asynchronously.
    editor_testing::pumpPosted();
    return taken;
}

juce::String marks(const Score& score)
{
    return score.GetTempoTrack().GetTree().toXmlString() + score.GetTimeSignatureTrack().GetTree().toXmlString() +
           score.GetKeyTrack().GetTree().toXmlString();
}

void closeDialogWith(const std::function<juce::DialogWindow*()>& openDialog, int result)
{
    // `openDialog` is asked again while waiting, so it must look the dialog up each time and not
    // return a stored pointer.
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->exitModalState(result);
    editor_testing::pumpUntil([&] { return openDialog() == nullptr; }, "the dialog to close");
}

} // namespace song_drops
