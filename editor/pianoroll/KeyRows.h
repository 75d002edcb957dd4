#pragma once
// The piano roll's shared geometry over the visible range of MainPanelStatus: one row per key (MIDI
// key numbers, keys 115 down to 16 across the vertical range -0.5 to 0.5) and the clocks across the
// width. Until the main panel sets a range the spans are 0: then `valid` is false and nothing may be
// placed by these formulas (they would divide by zero). Message thread.

#include "document/MainPanelStatus.h"

#include <cmath>

struct KeyRows
{
    KeyRows(const MainPanelStatus& view, double width, double height)
        : width(width), height(height), start(view.viewStart), end(view.viewEnd), top(view.top), bottom(view.bottom)
    {
    }

    bool verticalValid() const { return bottom - top > 0.0 && height > 0.0; }
    bool horizontalValid() const { return end > start && width > 0.0; }
    bool valid() const { return verticalValid() && horizontalValid(); }

    // Pixels per key.
    double rowHeight() const { return height / ((bottom - top) * 100.0); }
    // The fractional key at the bottom edge, and the highest visible key.
    double bottomKey() const { return (0.5 - bottom) * 100.0 + 16.0; }
    int topKey() const { return static_cast<int>(std::ceil(115.0 - (top + 0.5) * 100.0)); }
    int lowestKey() const { return static_cast<int>(std::trunc(bottomKey())); }
    // Edges of key k's row.
    double rowBottom(int key) const { return height - (key - bottomKey()) * rowHeight(); }
    double rowTop(int key) const { return rowBottom(key) - rowHeight(); }
    // The key at y, or -1 outside the visible keys.
    int keyAt(double y) const
    {
        if (!verticalValid())
            return -1;
        const int key = static_cast<int>(std::trunc((height - y) / rowHeight() + bottomKey()));
        return key >= lowestKey() && key <= topKey() ? key : -1;
    }
    double xOf(double clock) const { return width * (clock - start) / (static_cast<double>(end) - start); }

    double width, height;
    int start, end;
    double top, bottom;
};

// The key a document note number is drawn on.
inline int displayKeyOf(int noteNumber)
{
    return noteNumber > 115 ? 127 : noteNumber + 12;
}
