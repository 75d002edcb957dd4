#include "tools/preview/PreviewView.h"

#include "editor/pianoroll/KeyRows.h"

namespace preview
{
void showSongStart(MainPanel& panel, const Score& score)
{
    const auto& notes = score.GetNoteTrack();
    if (notes.GetNumEvents() == 0)
        return;
    const auto first = notes.GetEvent(0);
    const int number = static_cast<int>(first["PitchOctave"]) * 12 + static_cast<int>(first["PitchStep"]);
    // Keys 115 down to 16 span the vertical range -0.5 to 0.5; the middle of the key's row.
    const double middle = (115.0 - displayKeyOf(number) + 0.5) / 100.0 - 0.5;
    const auto& status = panel.getStatus();
    panel.scrollByExact(static_cast<int>(first["Clock"]) - status.viewStart,
                        middle - (status.top + status.bottom) / 2.0);
}
} // namespace preview
