/*
 * Stacks four rows of marks (tempo, beat, key, dynamics) under a top band and draws the time grid
 * behind them. The visible range in `mainPanelStatus` and the width right of the headers fix the
 * scale that the grid, the hover line and clicks share. A change message from a row makes that row
 * the only one with a selection and passes the selection to the listeners; a message from another
 * source rebuilds all the rows. Marks of hidden rows still show up in the band as letters or a
 * dot. Tempo editing also depends on whether the tempo is synchronised.
 */
#include "editor/properties/MusicalSymbolPanel.h"

#include "editor/settings/Translations.h"
#include "editor/widgets/StatusBarContainer.h"

#include <algorithm>
#include <cmath>

namespace
{

// The rows are given the addresses of the four type identifiers, so these live at file scope, not
// in a function.
const juce::Identifier soundType("Sound"), timeType("Time"), keyType("Key"), dynamicsType("Dynamics");
const juce::Identifier clockId("Clock"), beatsId("Beats"), beatTypeId("BeatType");

juce::Font bandLetterFont()
{
    return juce::Font("Arial", 13.0f, juce::Font::bold);
}

juce::Font plainFont()
{
    return juce::Font("Arial", 15.0f, juce::Font::plain);
}

// Walks one track's marks forward through ascending beats.
struct MarkCursor
{
    // A ValueTree refers to shared data, so this costs no copy of the track.
    juce::ValueTree tree;
    int position = 0;

    // Whether a mark with an integer clock lies in [from, to).
    bool holdsMarkIn(int64_t from, int64_t to)
    {
        // `position` never moves back, so calls must come with ascending `from`. With marks at 0,
        // 960 and 2000, the range [960, 1920) drops the mark at 0 and finds 960; [1920, 2880) then
        // drops 960 and finds 2000.
        while (position < tree.getNumChildren())
        {
            const auto mark = tree.getChild(position);
            if (!HasIntProperty(mark, clockId) || static_cast<int>(mark[clockId]) < from)
            {
                ++position;
                continue;
            }
            // The mark is not consumed: one at or after `to` stays current for the next range.
            return static_cast<int>(mark[clockId]) < to;
        }
        return false;
    }
};

} // namespace

// `score_` is dereferenced while the rows are built, so it must not be null. The order of the rows
// is the index order used throughout, and `letterOf` in `layoutBand` has to match it.
MusicalSymbolPanel::MusicalSymbolPanel(IMusicalMark* musicalMark_, bool editable_, Score* score_,
                                       MainPanelStatus* mainPanelStatus_, ControlPanelStatus* controlPanelStatus_,
                                       juce::ApplicationCommandManager* commandManager_, bool tempoSyncAvailable_,
                                       bool tempoSync_)
    : musicalMark(musicalMark_), score(score_), mainPanelStatus(mainPanelStatus_),
      controlPanelStatus(controlPanelStatus_), commandManager(commandManager_),
      rows{SubMusicalSymbolPanel("Tempo", musicalMark_, editable_ && !tempoSync_, score_, &score_->GetTempoTrack(),
                                 &soundType, mainPanelStatus_, controlPanelStatus_, commandManager_,
                                 MusicalSymbolRowInfo::tempo()),
           SubMusicalSymbolPanel("Beat", musicalMark_, editable_, score_, &score_->GetTimeSignatureTrack(), &timeType,
                                 mainPanelStatus_, controlPanelStatus_, commandManager_, MusicalSymbolRowInfo::beat()),
           SubMusicalSymbolPanel("Key", musicalMark_, editable_, score_, &score_->GetKeyTrack(), &keyType,
                                 mainPanelStatus_, controlPanelStatus_, commandManager_, MusicalSymbolRowInfo::key()),
           SubMusicalSymbolPanel("Dynamics", musicalMark_, editable_, score_, &score_->GetDynamicsTrack(),
                                 &dynamicsType, mainPanelStatus_, controlPanelStatus_, commandManager_,
                                 MusicalSymbolRowInfo::dynamics())},
      tempoSyncAvailable(tempoSyncAvailable_), tempoSync(tempoSync_), editable(editable_)
{
    for (auto& row : rows)
    {
        addChildComponent(row);
        // Listening to nested children too brings the events of the labels inside a row here, with
        // positions relative to those labels; hence the conversions with
        // `getEventRelativeTo(this)` in the mouse handlers.
        row.addMouseListener(this, true);
        row.addChangeListener(this);
        row.setMouseCursor(juce::MouseCursor::ParentCursor);
    }
    // The beat row starts hidden, so time signatures first appear as letters in the band.
    for (const int i : {tempoRow, keyRow, dynamicsRow})
        rows[static_cast<size_t>(i)].setVisible(true);
    rows[tempoRow].onMarksChanged = [this](std::vector<juce::ValueTree> marks) { checkRecommendedTempo(marks); };

    addChildComponent(tempoSyncButton);
    // The toggle is the inverse of the sync: on means the tempo is edited here.
    tempoSyncButton.setToggleState(!tempoSync, juce::dontSendNotification);
    tempoSyncButton.onClick = [this]
    {
        // The click only asks for the command; the panel's own `tempoSync` changes when
        // `setTempoSync` is called.
        if (commandManager != nullptr)
            commandManager->invoke(juce::ApplicationCommandTarget::InvocationInfo(switchTempoSyncCommand), true);
    };
    updateTempoSyncTooltip();
}

MusicalSymbolPanel::~MusicalSymbolPanel()
{
    for (auto& row : rows)
    {
        row.removeChangeListener(this);
        row.removeMouseListener(this);
    }
}

// Hidden rows take no height, so the visible ones close up: with the beat row hidden, the key row
// sits directly below the tempo row. `paintRowHeaders` and the beat ticks in `layoutBand` repeat
// this stacking and must change together with it.
void MusicalSymbolPanel::updateLayout()
{
    tempoSyncButton.setVisible(rows[tempoRow].isVisible() && tempoSyncAvailable);
    int y = topBandHeight;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (!rows[i].isVisible())
            continue;
        rows[i].setBounds(headerWidth, y, getWidth() - headerWidth, rowHeight);
        if (i == tempoRow && tempoSyncAvailable)
            tempoSyncButton.setBounds(2, y + 2, rowHeight - 4, rowHeight - 4);
        y += rowHeight;
    }
}

void MusicalSymbolPanel::setRowVisible(int index, bool visible)
{
    // Other indices are ignored, since they would reach past the four rows.
    if (index < 0 || index > 3)
        return;
    rows[static_cast<size_t>(index)].setVisible(visible);
    updateLayout();
}

int MusicalSymbolPanel::countVisibleRows() const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.isVisible(); }));
}

void MusicalSymbolPanel::setEditable(bool shouldBeEditable)
{
    editable = shouldBeEditable;
    // The tempo row is locked while the sync is both available and on; the other rows follow
    // `editable` alone.
    rows[tempoRow].setEditable(editable && !(tempoSyncAvailable && tempoSync));
    for (const int i : {beatRow, keyRow, dynamicsRow})
        rows[static_cast<size_t>(i)].setEditable(editable);
    updateTempoSyncTooltip();
    // Listeners get an empty selection, so that they stop showing marks that can no longer be
    // edited.
    if (!editable)
        tellListeners({});
}

void MusicalSymbolPanel::setTempoSyncAvailable(bool available)
{
    if (available == tempoSyncAvailable)
        return;
    tempoSyncAvailable = available;
    // Applies the unchanged flag again, because the tempo row's state depends on the sync as well.
    setEditable(editable);
    updateLayout();
}

void MusicalSymbolPanel::setTempoSync(bool sync)
{
    if (sync == tempoSync)
        return;
    tempoSync = sync;
    // Must precede `setEditable`, which rebuilds the tooltip from the toggle state.
    tempoSyncButton.setToggleState(!tempoSync, juce::dontSendNotification);
    setEditable(editable);
}

void MusicalSymbolPanel::setRecommendedTempoRange(int min, int max)
{
    recommendedMin = min;
    recommendedMax = max;
}

void MusicalSymbolPanel::deselectAll()
{
    for (auto& row : rows)
        row.deselectAllMarks();
    tellListeners({});
}

bool MusicalSymbolPanel::hasSelection() const
{
    return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.hasSelection(); });
}

// Cut, copy, delete and select-all act on the first row, in array order, that holds a selection.
SubMusicalSymbolPanel* MusicalSymbolPanel::findRowWithSelection()
{
    for (auto& row : rows)
        if (row.hasSelection())
            return &row;
    return nullptr;
}

void MusicalSymbolPanel::rememberSelectedClocks()
{
    for (auto& row : rows)
        row.rememberSelectedClocks();
}

void MusicalSymbolPanel::rebuildRows()
{
    for (auto& row : rows)
        row.rebuildMarks();
}

void MusicalSymbolPanel::layoutRows()
{
    for (auto& row : rows)
        row.layoutMarks();
}

// Gives the grid clock nearest to x, or nothing when there is no width or no visible range. For
// 800 pixels showing clocks 0 to 7680 and a grid of 480, a point 103 pixels right of the headers
// is clock 988.8, which snaps to 960. A point over the headers or past the right edge counts as
// the nearer end.
std::optional<int> MusicalSymbolPanel::positionToClock(float x) const
{
    const int w = getWidth() - headerWidth;
    const double viewLength = static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart;
    if (w <= 0 || viewLength <= 0.0)
        return std::nullopt;
    const double c = std::max(0.0, std::min(static_cast<double>(x) - headerWidth, static_cast<double>(w)));
    const double clock = c / (w / viewLength) + mainPanelStatus->viewStart;
    const int grid = controlPanelStatus->GetQuantization().clocks;
    // Without quantization the clock still snaps, to whole clocks; this also avoids a division by
    // zero.
    const double g = grid == 0 ? 1.0 : static_cast<double>(grid);
    return ClampToClockRange(std::round(clock / g) * g);
}

// Undoes the scaling of `positionToClock`, but neither snaps nor limits: a clock outside the view
// gives a position outside the grid, and callers have to check for that. In the same 800-pixel
// view clock 960 lies 100 pixels right of the headers.
std::optional<float> MusicalSymbolPanel::clockToPosition(int clock) const
{
    const int w = getWidth() - headerWidth;
    const double viewLength = static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart;
    if (w <= 0 || viewLength <= 0.0)
        return std::nullopt;
    return static_cast<float>(w / viewLength * (static_cast<double>(clock) - mainPanelStatus->viewStart) + headerWidth);
}

void MusicalSymbolPanel::tellListeners(const MusicalSymbolSelection& selection)
{
    listeners.call([&](Listener& l) { l.musicalSymbolSelectionChanged(selection.marks, selection.indexes); });
}

void MusicalSymbolPanel::checkRecommendedTempo(const std::vector<juce::ValueTree>& marks)
{
    // Equal limits stand for "no recommendation".
    if (recommendedMin == recommendedMax)
        return;
    for (const auto& mark : marks)
    {
        // Halves go to the even neighbour.
        const double t = std::nearbyint(static_cast<double>(mark["Tempo"]));
        if (t < recommendedMin || t > recommendedMax)
        {
            StatusBarContainer::report(
                *this, 2,
                translateReplacing("The tempo changed is outside the recommended tempo range "
                                   "for the currently selected voice library. (XXX - YYY BPM)",
                                   {{"XXX", juce::String(recommendedMin)}, {"YYY", juce::String(recommendedMax)}}));
            // One message is enough, however many of the marks are out of range.
            return;
        }
    }
}

// The source decides the path: a row reports a new selection, anything else counts as a change of
// the marks themselves.
void MusicalSymbolPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Compared by address, as the rows are elements of this panel's own array.
    auto found = std::find_if(rows.begin(), rows.end(), [source](auto& r) { return &r == source; });
    if (found != rows.end())
    {
        // Clears the other rows before the listeners hear of the selection, so it belongs to one
        // track at a time.
        for (auto& row : rows)
            if (&row != &*found)
                row.deselectAllMarks();
        sendChangeMessage();
        tellListeners(found->getSelection());
    }
    else
    {
        for (auto& row : rows)
            row.rebuildMarks();
        for (auto& row : rows)
            row.layoutMarks();
        // Rebuilding ends in an empty selection for the listeners, who must not keep marks from
        // before the change.
        tellListeners({});
    }
    repaint();
}

void MusicalSymbolPanel::deleteSelection()
{
    if (auto* row = findRowWithSelection())
        row->deleteSelection();
}

void MusicalSymbolPanel::cutSelection(Clipboard& clipboard)
{
    if (auto* row = findRowWithSelection(); row != nullptr && row->isEditable())
    {
        // Copying has to come first, since the deletion takes the marks away. A locked row is
        // skipped entirely here, while `copySelection` still works on it.
        row->copySelection(clipboard);
        row->deleteSelection();
    }
}

void MusicalSymbolPanel::copySelection(Clipboard& clipboard)
{
    if (auto* row = findRowWithSelection())
        row->copySelection(clipboard);
}

void MusicalSymbolPanel::pasteAt(Clipboard& clipboard, double seconds)
{
    // The target is the row whose kind matches the clipboard content, whatever row is selected;
    // without a match nothing happens.
    for (auto& row : rows)
        if (clipboard.IsSource(row.getInfo().clipboardKind))
        {
            row.pasteAt(clipboard, seconds);
            return;
        }
}

void MusicalSymbolPanel::selectAll()
{
    // Without a selection there is no telling which row is meant, so nothing is selected.
    if (auto* row = findRowWithSelection())
        row->selectAllMarks();
}

void MusicalSymbolPanel::collectiveSelectedRangeChanged(MainPanelStatus& status)
{
    for (auto& row : rows)
        row.selectCollectiveRange({status.GetCollectiveSelectedStart(), status.GetCollectiveSelectedEnd()});
    repaint();
}

// A plain click on the panel or on a row's free area moves the play position to the snapped clock,
// converted to seconds through the tempo track. Clicks on a label, drags and the right button are
// left out.
void MusicalSymbolPanel::mouseUp(const juce::MouseEvent& e)
{
    const bool fromRow = std::any_of(rows.begin(), rows.end(), [&](auto& r) { return e.eventComponent == &r; });
    if ((e.eventComponent != this && !fromRow) || e.mouseWasDraggedSinceMouseDown() || e.mods.isRightButtonDown())
        return;
    const auto clock = positionToClock(e.getEventRelativeTo(this).position.x);
    if (!clock)
        return;
    broadcastPlayPosition(score->GetTempoTrack().ClockToSeconds(Clock{*clock}).value);
}

void MusicalSymbolPanel::mouseDown(const juce::MouseEvent& e)
{
    // Kept apart from `ctrlDown` so that pressing or releasing Ctrl during a press does not switch
    // the cursor.
    ctrlAtPress = e.mods.isCtrlDown();
}

void MusicalSymbolPanel::mouseEnter(const juce::MouseEvent& e)
{
    ctrlDown = e.mods.isCtrlDown();
    hoverPosition = e.getEventRelativeTo(this).getPosition();
    repaint();
}

void MusicalSymbolPanel::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    ctrlDown = modifiers.isCtrlDown();
}

void MusicalSymbolPanel::mouseMove(const juce::MouseEvent& e)
{
    hoverPosition = e.getEventRelativeTo(this).getPosition();
    repaint();
}

void MusicalSymbolPanel::mouseExit(const juce::MouseEvent& e)
{
    // Moving from the panel onto a row or label exits one component and enters another, inside the panel.
    if (!getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
        hoverPosition.reset();
    repaint();
}

// Buttons pressed over a row or label count as well, unlike in `getMouseCursor`, which looks at
// the panel alone. Each source is checked, as there can be several pointers.
bool MusicalSymbolPanel::isButtonDownHere() const
{
    for (const juce::MouseInputSource& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under == nullptr || (under != this && !isParentOf(under)))
            continue;
        const auto mods = source.getCurrentModifiers();
        if (mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown())
            return true;
    }
    return false;
}

// Ctrl swaps the tool for the time it is held: 2 and 3 turn from pencil to eraser, 4 from eraser
// to the normal cursor, and 0, 1 and 5 from the normal cursor to the pencil. Any other tool value
// falls through to the default.
juce::MouseCursor MusicalSymbolPanel::getMouseCursor()
{
    bool pressedHere = false;
    for (const juce::MouseInputSource& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == this && source.getCurrentModifiers().isAnyMouseButtonDown())
            pressedHere = true;
    const bool ctrl = pressedHere ? ctrlAtPress : ctrlDown;
    const auto tool = controlPanelStatus->editTool;
    if (ctrl ? (tool == 2 || tool == 3) : tool == 4)
        return eraserCursor;
    if (ctrl ? (tool == 0 || tool == 1 || tool == 5) : (tool == 2 || tool == 3))
        return pencilCursor;
    if (ctrl ? tool == 4 : (tool == 0 || tool == 1 || tool == 5))
        return juce::MouseCursor::NormalCursor;
    return juce::Component::getMouseCursor();
}

void MusicalSymbolPanel::lookAndFeelChanged()
{
    updateTempoSyncTooltip();
}

void MusicalSymbolPanel::resized()
{
    updateLayout();
}

void MusicalSymbolPanel::updateTempoSyncTooltip()
{
    // Names what a click would bring: with the toggle on, following the host; with it off, editing
    // the tempo here.
    tempoSyncButton.setTooltip(tempoSyncButton.getToggleState() ? TRANS("Tracks the tempo set by the host")
                                                                : TRANS("Enable tempo edit in the editor only"));
}

void MusicalSymbolPanel::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15));
    g.setFont(plainFont());
    paintTimeGrid(g);
    paintRowHeaders(g);
}

void MusicalSymbolPanel::paintTimeGrid(juce::Graphics& g)
{
    g.setColour(findColour(16));
    g.fillRect(headerWidth, 0, std::max(0, getWidth() - headerWidth), getHeight());
    const auto letters = bandLetterFont();
    const auto numbers = plainFont();
    for (const auto& item : layoutBand())
        switch (item.kind)
        {
        case BandItem::measureLine:
            g.setColour(findColour(20));
            g.fillRect(item.area);
            break;
        case BandItem::beatLine:
            g.setColour(findColour(21));
            g.fillRect(item.area);
            break;
        case BandItem::number:
            g.setColour(findColour(juce::Label::textColourId));
            g.setFont(numbers);
            g.drawText(item.text, item.area, juce::Justification::bottomLeft, false);
            break;
        case BandItem::letters:
            g.setColour(findColour(0));
            g.setFont(letters);
            g.drawText(item.text, item.area, juce::Justification::centredLeft, false);
            break;
        case BandItem::dot:
            g.setColour(findColour(0));
            g.fillEllipse(item.area);
            break;
        }
}

// Computes what the time grid consists of, without drawing it. The time signatures are walked in
// order, each one from its own clock up to the next signature or the end of the view, beat by
// beat. `n` counts the measures begun so far and runs on across signatures, so measure numbers
// stay right when the view starts late in the song.
std::vector<MusicalSymbolPanel::BandItem> MusicalSymbolPanel::layoutBand() const
{
    std::vector<BandItem> items;
    const int width = getWidth(), height = getHeight();
    const int64_t viewStart = mainPanelStatus->viewStart, viewEnd = mainPanelStatus->viewEnd;
    if (width <= headerWidth || viewEnd <= viewStart)
        return items;
    const double ppc = static_cast<double>(width - headerWidth) / static_cast<double>(viewEnd - viewStart);
    const auto x = [&](int64_t c)
    { return static_cast<float>(static_cast<double>(c - viewStart) * ppc + headerWidth); };
    const auto letters = bandLetterFont();
    const auto numbers = plainFont();

    // One cursor per row, in row order. They are made anew for each call because they only move
    // forward.
    std::array<MarkCursor, 4> cursors{
        MarkCursor{score->GetTempoTrack().GetTree()}, MarkCursor{score->GetTimeSignatureTrack().GetTree()},
        MarkCursor{score->GetKeyTrack().GetTree()}, MarkCursor{score->GetDynamicsTrack().GetTree()}};
    static constexpr const char* letterOf[] = {"T", "B", "K", "D"};

    std::vector<juce::ValueTree> marks;
    for (const auto& mark : score->GetTimeSignatureTrack().GetTree())
        if (HasIntProperty(mark, clockId))
            marks.push_back(mark);

    int64_t n = 0;
    for (size_t k = 0; k < marks.size(); ++k)
    {
        const int64_t h0 = static_cast<int>(marks[k][clockId]);
        int64_t beats = static_cast<int>(marks[k][beatsId]);
        const int beatType = marks[k][beatTypeId];
        // 3840 clocks make a whole note: a beat type of 4 gives 960 clocks per beat, 8 gives 480,
        // so a 6/8 measure has 2880. A beat type above 3840 gives 0 and is caught below.
        int64_t o = beatType > 0 ? 3840 / beatType : 0;
        // A signature whose measure is under a clock (a tree changed directly) is drawn as 4/4.
        if (beats <= 0 || beats * o < 1)
        {
            beats = 4;
            o = 960;
        }
        const int64_t measureLength = beats * o;
        const int64_t spanEnd = k + 1 < marks.size() ? static_cast<int>(marks[k + 1][clockId]) : viewEnd;
        // Measures are rounded up, so one cut short by the next signature still gets a number:
        // 10000 clocks of 4/4 give (10000 + 3839) / 3840 = 3.
        const int64_t m = spanEnd > h0 ? (spanEnd - h0 + measureLength - 1) / measureLength : 0;
        if (spanEnd <= viewStart)
        {
            // A span wholly before the view adds only its measures to the count.
            n += m;
            continue;
        }
        if (h0 >= viewEnd)
            break;
        // Beats before the view are counted, not walked, and the walk ends with the view.
        int64_t j = h0 < viewStart ? std::min(m * beats, (viewStart - h0) / o) : 0;
        // Adds the measures that start among the skipped beats. In 4/4 with the view 5000 clocks
        // after the signature, j is 5 and (5 + 3) / 4 = 2, for beats 0 and 4; the measure starting
        // at beat 8 then becomes number 3.
        n += (j + beats - 1) / beats;
        for (; j < m * beats; ++j)
        {
            const int64_t h = h0 + j * o;
            if (h >= viewEnd)
                break;
            // The division above rounds down, so the first beat walked can still start left of the
            // view; it is not drawn, but a measure starting there has to be counted.
            if (h < viewStart)
            {
                if (j % beats == 0)
                    ++n;
                continue;
            }
            // The number of the measure if one starts at this beat; `n` takes it over only after
            // the line is placed.
            const int64_t f = n + 1;
            const float beatWidth = x(h + o) - x(h);
            const bool measureStart = j % beats == 0;
            // When beats are 20 pixels wide or less, only every fifth measure is numbered, counted
            // from the signature: its first, sixth, eleventh and so on.
            const bool numbered = measureStart && (beatWidth > 20.0f || j % (5 * beats) == 0);
            const juce::String number(f);

            juce::String text;
            // A visible row shows its marks itself, so only hidden rows leave a letter, at most
            // one per beat however many marks fall into it.
            for (size_t r = 0; r < rows.size(); ++r)
                if (!rows[r].isVisible() && cursors[r].holdsMarkIn(h, h + o))
                    text << letterOf[r];
            if (text.isNotEmpty())
            {
                float left = x(h) + 5.0f;
                if (numbered)
                    left += numbers.getStringWidthFloat(number) + 5.0f;
                const float textWidth = letters.getStringWidthFloat(text);
                // Letters that would run into the next beat shrink to a dot. On an unnumbered beat
                // 24 pixels wide, text of 20 plus the margin of 5 is already too much.
                if (left + textWidth - x(h) > beatWidth)
                    items.push_back({BandItem::dot, x(h), text, {left - 5.0f, (topBandHeight - 5) / 2.0f, 5.0f, 5.0f}});
                else
                    items.push_back(
                        {BandItem::letters,
                         x(h),
                         text,
                         {left, (topBandHeight - letters.getHeight()) / 2.0f, textWidth, letters.getHeight()}});
            }
            if (!measureStart)
            {
                // A beat is marked by a tick in the lowest 30 percent of the band and of each
                // visible row, while a measure line runs the full height. The half pixel to the
                // left centres the line on its clock.
                items.push_back(
                    {BandItem::beatLine, x(h), {}, {x(h) - 0.5f, 0.7f * topBandHeight, 1.0f, 0.3f * topBandHeight}});
                // Counts visible rows only, so the ticks stay on the rows when one above is
                // hidden.
                int row = 0;
                for (auto& r : rows)
                    if (r.isVisible())
                    {
                        items.push_back({BandItem::beatLine,
                                         x(h),
                                         {},
                                         {x(h) - 0.5f, topBandHeight + row * rowHeight + 0.7f * rowHeight, 1.0f,
                                          0.3f * rowHeight}});
                        ++row;
                    }
            }
            else
            {
                items.push_back(
                    {BandItem::measureLine, x(h), {}, {x(h) - 0.5f, 0.0f, 1.0f, static_cast<float>(height)}});
                if (numbered)
                    items.push_back({BandItem::number,
                                     x(h),
                                     number,
                                     {x(h) + 5.0f, 2.0f, numbers.getStringWidthFloat(number),
                                      static_cast<float>(std::max(0, topBandHeight - 4))}});
                n = f;
            }
        }
    }
    return items;
}

void MusicalSymbolPanel::paintRowHeaders(juce::Graphics& g)
{
    g.setFont(plainFont());
    int y = topBandHeight;
    for (auto& row : rows)
    {
        if (!row.isVisible())
            continue;
        const juce::Rectangle<int> area(0, y, headerWidth, rowHeight);
        g.setColour(findColour(15));
        g.fillRect(area);
        g.setColour(findColour(21));
        g.drawRect(area, 1);
        g.setColour(findColour(juce::Label::textColourId));
        g.drawText(row.getName(),
                   juce::Rectangle<int>(6, y + 2, std::max(0, headerWidth - 12), std::max(0, rowHeight - 4)),
                   juce::Justification::centredRight, false);
        y += rowHeight;
    }
}

// Draws the hover line on top of the rows, and only while no button is down and both panel and
// parent are enabled. The mouse position goes to a clock and back, so the line jumps from grid
// step to grid step.
void MusicalSymbolPanel::paintOverChildren(juce::Graphics& g)
{
    if (isButtonDownHere() || !hoverPosition || !isEnabled() ||
        (getParentComponent() != nullptr && !getParentComponent()->isEnabled()))
        return;
    const auto clock = positionToClock(static_cast<float>(hoverPosition->x));
    if (!clock)
        return;
    const auto x = clockToPosition(*clock);
    // Snapping can leave the view: if it starts at clock 100 with a grid of 480, a mouse at 150
    // snaps to 0, which would put the line over the headers.
    if (!x || *x < headerWidth || *x >= static_cast<float>(getWidth()))
        return;
    g.setColour(findColour(26));
    g.fillRect(*x - 0.5f, 0.0f, 1.0f, static_cast<float>(getHeight()));
}

void MusicalSymbolPanel::TempoSyncButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(findColour(juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle(bounds, 1.0f, 1.0f);
    auto colour = findColour(getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    // Pressed wins over highlighted, since a pressed button is normally under the mouse too.
    if (down)
        colour = colour.brighter(0.2f);
    else if (highlighted)
        colour = colour.brighter(0.05f);
    g.setColour(colour);
    g.fillRect(2, 2, std::max(0, getWidth() - 4), std::max(0, getHeight() - 4));
}
