#pragma once
// What the preview tool shows of a song: the main panel's size and the view it starts at, shared with
// the tool's tests so that they find the notes where the tool drew them. Message thread.

#include "editor/shell/MainPanel.h"

namespace preview
{
inline constexpr int width = 1600, height = 900;

// Scrolls the panel so that the view starts at the song's first note, the note's key row in the
// middle; nothing for a song without notes.
void showSongStart(MainPanel& panel, const Score& score);
} // namespace preview
