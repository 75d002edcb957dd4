#pragma once
// Files dropped on a song track's view through its window's peer, and what the tests read afterwards.
// Message thread.

#include "document/Score.h"
#include "editor/testing/WindowDriver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace song_drops
{

// Drags `paths` over the centre of `target` in `driver`'s window and drops them there; whether the
// target took the drag. Returns once the drop the peer posts has been delivered.
bool drop(editor_testing::WindowDriver& driver, const juce::Component& target, const juce::StringArray& paths);

// The score's tempo, time-signature and key marks as one text, to compare before and after a load.
juce::String marks(const Score& score);

// Ends the dialog that `openDialog` names with `result` and waits until `openDialog` names none.
void closeDialogWith(const std::function<juce::DialogWindow*()>& openDialog, int result);

} // namespace song_drops
