/*
 * Holds two separate states, the grid and the displayed panels, each with its own listeners. Grid
 * changes all end in SetCurrent, which stores the entry and then notifies. Panel changes map a
 * type to a slot in a flag array, and a main panel type decides whether those flags count at all.
 * The tool predicates at the end only read the edit tool.
 */
#include "document/ControlPanelStatus.h"

namespace
{
// Ordered from coarse to fine, which the stepping methods rely on, with each id one above its row.
// A triplet row has two thirds of the step of the plain row with its denominator: 1920 * 2 / 3 =
// 1280.
constexpr std::array<ControlPanelStatus::Quantization, 10> kQuantizations{{
    {1, 1, 3840, false},
    {2, 2, 1920, false},
    {3, 2, 1280, true},
    {4, 4, 960, false},
    {5, 4, 640, true},
    {6, 8, 480, false},
    {7, 8, 320, true},
    {8, 16, 240, false},
    {9, 16, 160, true},
    {10, 32, 120, false},
}};
constexpr int kRowCount = static_cast<int>(kQuantizations.size());

int RowOf(const ControlPanelStatus::Quantization& entry)
{
    for (int row = 0; row < kRowCount; ++row)
        if (kQuantizations[static_cast<size_t>(row)] == entry)
            return row;
    return -1;
}
} // namespace

ControlPanelStatus::ControlPanelStatus() : quantization_(kQuantizations[7]) {}

void ControlPanelStatus::SetCurrent(const Quantization& entry)
{
    quantization_ = entry;
    quantizationListeners_.call([this](QuantizationListener& l) { l.quantizationChanged(*this); });
}

void ControlPanelStatus::SetQuantizationByIndex(int row)
{
    // A saved project may hold any number: only real rows count.
    if (row < 0 || row >= kRowCount || kQuantizations[static_cast<size_t>(row)].id == quantization_.id)
        return;
    SetCurrent(kQuantizations[static_cast<size_t>(row)]);
}

void ControlPanelStatus::SelectCoarserQuantization()
{
    const int row = RowOf(quantization_);
    // Adding kRowCount - 1 instead of subtracting 1 keeps the left side of % from going negative:
    // row 0 gives 9 % 10 = 9, the finest, and row 7 gives 16 % 10 = 6.
    if (row >= 0)
        SetCurrent(kQuantizations[static_cast<size_t>((row + kRowCount - 1) % kRowCount)]);
}

void ControlPanelStatus::SelectFinerQuantization()
{
    const int row = RowOf(quantization_);
    if (row >= 0)
        SetCurrent(kQuantizations[static_cast<size_t>((row + 1) % kRowCount)]);
}

// The slots don't follow the numeric order of the types, and the -1 must be checked before the
// result is used as an array index.
int ControlPanelStatus::FlagIndex(int type)
{
    switch (type)
    {
    case 1:
        return 0;
    case 7:
        return 1;
    case 8:
        return 2;
    case 9:
        return 3;
    case 6:
        return 4;
    case 12:
        return 5;
    default:
        return -1;
    }
}

void ControlPanelStatus::NotifyDisplayPanels()
{
    displayPanelListeners_.call([this](DisplayPanelListener& l) { l.displayPanelsChanged(*this); });
}

bool ControlPanelStatus::IsPanelDisplayed(int type) const
{
    // Without a main panel the flags are kept but ignored: after ShowPanel(7, true) this still
    // returns false for 7 until a main panel is set.
    if (mainDisplayPanel_ == -1)
        return type == -1;
    const int flag = FlagIndex(type);
    return flag >= 0 && displayed_[static_cast<size_t>(flag)];
}

void ControlPanelStatus::ShowPanel(int type, bool notify)
{
    if (type == -1)
        return;
    const int flag = FlagIndex(type);
    if (flag >= 0)
    {
        // Showing a displayed panel again notifies nobody, while a type without a flag falls
        // through to the notification.
        if (displayed_[static_cast<size_t>(flag)])
            return;
        displayed_[static_cast<size_t>(flag)] = true;
    }
    if (notify)
        NotifyDisplayPanels();
}

void ControlPanelStatus::HidePanel(int type)
{
    // The main panel can't be hidden; another one has to become the main panel first.
    if (type == -1 || type == mainDisplayPanel_)
        return;
    const int flag = FlagIndex(type);
    if (flag >= 0)
    {
        if (!displayed_[static_cast<size_t>(flag)])
            return;
        displayed_[static_cast<size_t>(flag)] = false;
    }
    NotifyDisplayPanels();
}

void ControlPanelStatus::ShowPanels(const std::vector<int>& types)
{
    for (int type : types)
    {
        const int flag = FlagIndex(type);
        if (flag >= 0)
            displayed_[static_cast<size_t>(flag)] = true;
    }
    NotifyDisplayPanels();
}

void ControlPanelStatus::HideAllPanels()
{
    displayed_.fill(false);
}

// With 7 as main and 7 and 8 displayed, choosing 8 keeps both flags, while choosing 9 clears them
// and then sets 9 and 8. Choosing -1 leaves the flags as they are, so they count again once a
// displayed type becomes main. Types without a flag are refused up front, which keeps the index
// below valid.
void ControlPanelStatus::SetMainDisplayPanel(int type)
{
    if (type == mainDisplayPanel_ || (type != -1 && FlagIndex(type) < 0))
        return;
    if (type != -1)
    {
        const size_t flag = static_cast<size_t>(FlagIndex(type));
        if (!displayed_[flag])
            displayed_.fill(false);
        displayed_[flag] = true;
        if (type == 9)
            displayed_[static_cast<size_t>(FlagIndex(8))] = true; // pitch is shown with its vibrato
    }
    mainDisplayPanel_ = type;
    NotifyDisplayPanels();
}

// For tools 0 to 5 exactly one of the six predicates holds, with or without the modifier, so a new
// tool has to be placed in both halves.
bool ControlPanelStatus::IsSelectionTool(bool alternate) const
{
    return alternate ? editTool == 4 : editTool == 0;
}

bool ControlPanelStatus::IsBulkSelectionTool(bool alternate) const
{
    return !alternate && editTool == 1;
}

bool ControlPanelStatus::IsDrawTool(bool alternate) const
{
    return alternate ? (editTool == 0 || editTool == 1 || editTool == 5) : editTool == 2;
}

bool ControlPanelStatus::IsLineTool(bool alternate) const
{
    return !alternate && editTool == 3;
}

bool ControlPanelStatus::IsEraserTool(bool alternate) const
{
    return alternate ? (editTool == 2 || editTool == 3) : editTool == 4;
}

bool ControlPanelStatus::IsSplitTool(bool alternate) const
{
    return !alternate && editTool == 5;
}
