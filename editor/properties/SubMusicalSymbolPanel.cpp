/*
 * Shows the marks of one type from an event track as a row of labels and turns mouse, text and
 * clipboard input into edits. rebuildMarks() makes the labels and layoutMarks() places them over
 * the visible clocks. Edits go to musicalMark as label indexes and mark trees with the new values.
 * No edit here calls rebuildMarks() itself: requests to select or open a mark wait in
 * pendingSelectClocks and pendingEditClock for the next rebuild and layout. Label 0 is neither
 * deleted nor moved, though it can be edited and copied.
 */
#include "editor/properties/SubMusicalSymbolPanel.h"

#include "editor/settings/Config.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{

const juce::Identifier clockId("Clock");

// Marks that fail this test get no label, so the other methods read Clock from a label's mark
// without asking again.
bool hasIntClock(const juce::ValueTree& mark)
{
    return HasIntProperty(mark, clockId);
}

// Halves away from zero.
int64_t roundAway(double value)
{
    return static_cast<int64_t>(std::round(value));
}

// Targets are worked out in 64 bits and tested here before the cast to int, which would otherwise
// change a larger value.
bool inClockRange(int64_t clock)
{
    return clock >= 0 && clock <= std::numeric_limits<int32_t>::max();
}

juce::AudioProcessorEditor* editorAbove(juce::Component& c)
{
    return c.findParentComponentOfClass<juce::AudioProcessorEditor>();
}

} // namespace

SubMusicalSymbolPanel::SubMusicalSymbolPanel(const juce::String& name, IMusicalMark* musicalMark_, bool editable_,
                                             Score* score_, EventTrack* track_, const juce::Identifier* markType_,
                                             MainPanelStatus* mainPanelStatus_, ControlPanelStatus* controlPanelStatus_,
                                             juce::ApplicationCommandManager* commandManager_,
                                             const MusicalSymbolRowInfo& info_)
    : juce::Component(name), musicalMark(musicalMark_), score(score_), editable(editable_), track(track_),
      markType(markType_), mainPanelStatus(mainPanelStatus_), controlPanelStatus(controlPanelStatus_),
      commandManager(commandManager_), info(info_)
{
    setEnabled(editable);
    rebuildMarks();
}

SubMusicalSymbolPanel::~SubMusicalSymbolPanel()
{
    for (auto& label : labels)
    {
        label->removeMouseListener(this);
        label->removeListener(this);
        removeChildComponent(label.get());
    }
    labels.clear();
}

// Makes new labels in tree order, so a label's index counts only the marks that pass the test
// below: for children A, X, A with X of another type, the second A is label 1. Indexes and label
// references taken earlier are stale afterwards. The new labels are added hidden, so layoutMarks()
// must follow.
void SubMusicalSymbolPanel::rebuildMarks()
{
    for (auto& label : labels)
    {
        label->removeMouseListener(this);
        label->removeListener(this);
        removeChildComponent(label.get());
    }
    labels.clear();

    const auto tree = track->GetTree();
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto mark = tree.getChild(i);
        if (mark.getType() != *markType || !hasIntClock(mark))
            continue;
        auto label = std::make_unique<MarkLabel>(mark, info.getText);
        label->addMouseListener(this, true);
        label->addListener(this);
        if (info.fillPopup)
        {
            label->setEditable(false, false, false);
            label->setWantsKeyboardFocus(false);
        }
        addChildComponent(*label);
        // The labels are new objects, so the selection is carried over by clock. Requests that
        // match no mark are dropped by the clear() below.
        if (!pendingSelectClocks.empty())
        {
            const int clock = mark[clockId];
            if (std::find(pendingSelectClocks.begin(), pendingSelectClocks.end(), clock) != pendingSelectClocks.end())
                label->setSelected(true);
            sendChangeMessage();
        }
        labels.push_back(std::move(label));
    }
    pendingSelectClocks.clear();
}

// Maps clocks to pixels: a width of 960 for 3840 clocks gives 0.25 pixels per clock, so a mark
// 1920 clocks after viewStart sits at x 480. viewStart is inside the view, viewEnd is not. Without
// a width or a view length, all labels are hidden.
void SubMusicalSymbolPanel::layoutMarks()
{
    const double viewLength = static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart;
    const bool mapped = getWidth() > 0 && viewLength > 0.0;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto& label = *labels[i];
        const auto& mark = label.getMark();
        if (!mapped || mark.getType() != *markType || !hasIntClock(mark))
        {
            label.setVisible(false);
            continue;
        }
        const int c = mark[clockId];
        if (c < mainPanelStatus->viewStart || c >= mainPanelStatus->viewEnd)
        {
            label.setVisible(false);
            continue;
        }
        const float ppc = static_cast<float>(getWidth()) / static_cast<float>(viewLength);
        // nearbyint rounds halves to the even neighbour in the default rounding mode.
        const int x = static_cast<int>(std::nearbyint(ppc * static_cast<float>(c - mainPanelStatus->viewStart)));
        label.setBounds(x, 0, labelWidth, getHeight());
        label.setVisible(true);
        // A mark just made by double click gets its editor here, once its label has bounds and is
        // visible. Outside the view, the request waits for a later layout.
        if (c == pendingEditClock)
        {
            label.setSelected(true);
            openEditor(static_cast<int>(i));
            pendingEditClock = -1;
            sendChangeMessage();
        }
    }
}

// Text rows edit in the label and continue in labelTextChanged(). Popup rows show an asynchronous
// menu, so this returns before a choice is made; onDone then asks the next rebuild to select the
// mark again.
void SubMusicalSymbolPanel::openEditor(int index)
{
    auto& label = *labels[static_cast<size_t>(index)];
    if (!info.fillPopup)
    {
        label.showEditor();
        return;
    }
    const int clock = label.getMark()[clockId];
    juce::Component::SafePointer<SubMusicalSymbolPanel> self(this);
    // The menu can outlive the row (the editor may close while it is open).
    auto onDone = [self, clock]
    {
        if (auto* row = self.getComponent())
            row->pendingSelectClocks = {clock};
    };
    juce::PopupMenu menu;
    info.fillPopup(menu, *musicalMark, label.getMark(), index, onDone);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&label).withParentComponent(editorAbove(*this)));
}

void SubMusicalSymbolPanel::setEditable(bool shouldBeEditable)
{
    editable = shouldBeEditable;
    setEnabled(editable);
    if (!editable)
        deselectAllMarks();
    repaint();
}

MusicalSymbolSelection SubMusicalSymbolPanel::getSelection() const
{
    MusicalSymbolSelection selection;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i]->isSelected())
        {
            selection.indexes.push_back(static_cast<int>(i));
            selection.marks.push_back(labels[i]->getMark().createCopy());
        }
    return selection;
}

void SubMusicalSymbolPanel::deselectAllMarks()
{
    for (auto& label : labels)
        label->setSelected(false);
    repaint();
}

void SubMusicalSymbolPanel::selectAllMarks()
{
    for (auto& label : labels)
        label->setSelected(true);
    sendChangeMessage();
}

bool SubMusicalSymbolPanel::hasSelection() const
{
    return std::any_of(labels.begin(), labels.end(), [](const auto& l) { return l->isSelected(); });
}

void SubMusicalSymbolPanel::rememberSelectedClocks()
{
    pendingSelectClocks.clear();
    for (auto& label : labels)
        if (label->isSelected())
            pendingSelectClocks.push_back(label->getMark()[clockId]);
}

// The range is half open: 0 to 1920 selects a mark at 0 but not one at 1920. Marks outside it are
// deselected.
void SubMusicalSymbolPanel::selectCollectiveRange(juce::Range<int> range)
{
    if (!info.followsCollectiveRange)
        return;
    for (auto& label : labels)
    {
        const int clock = label->getMark()[clockId];
        label->setSelected(range.getStart() <= clock && clock < range.getEnd());
    }
}

// By measure, the clock falls back to the start of its own measure. Otherwise it goes to the
// nearest grid line: with a grid of 480, 700 becomes 480 and 720, halfway, becomes 960. A grid of
// 0 counts as 1.
int SubMusicalSymbolPanel::snapClock(int clock, bool byMeasure) const
{
    if (byMeasure)
        return score->GetTimeSignatureTrack().MeasureToClock(MeasureNumber{ClampToClockRange(measureOf(clock))}).value;
    const int grid = controlPanelStatus->GetQuantization().clocks;
    const double g = grid == 0 ? 1.0 : static_cast<double>(grid);
    return ClampToClockRange(static_cast<double>(roundAway(clock / g)) * g);
}

// Inverse of the mapping in layoutMarks(): with 960 pixels for clocks 3840 to 7680, x 240 gives
// 240 / 0.25 + 3840 = 4800. No width or an empty view gives nothing.
std::optional<int> SubMusicalSymbolPanel::xToClock(float x) const
{
    const int viewLength = mainPanelStatus->viewEnd - mainPanelStatus->viewStart;
    if (getWidth() <= 0 || viewLength <= 0)
        return std::nullopt;
    const float ppc = static_cast<float>(getWidth()) / static_cast<float>(viewLength);
    return ClampToClockRange(static_cast<double>(x / ppc) + mainPanelStatus->viewStart);
}

std::optional<float> SubMusicalSymbolPanel::clockToX(int clock) const
{
    const int viewLength = mainPanelStatus->viewEnd - mainPanelStatus->viewStart;
    if (getWidth() <= 0 || viewLength <= 0)
        return std::nullopt;
    const float ppc = static_cast<float>(getWidth()) / static_cast<float>(viewLength);
    return ppc * static_cast<float>(clock - mainPanelStatus->viewStart);
}

// Walks up the parents, so a click in a label's inner text editor counts as one on the label. The
// row itself gives -1.
int SubMusicalSymbolPanel::labelIndexOf(const juce::Component* component) const
{
    for (; component != nullptr && component != this; component = component->getParentComponent())
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i].get() == component)
                return static_cast<int>(i);
    return -1;
}

bool SubMusicalSymbolPanel::keyFlag() const
{
    return *markType == juce::Identifier("Key") && Config::getInstance().getAdjustBackgroundAndLyrics();
}

// Ctrl turns the roles round: tool 4 erases only without it, tools 2 and 3 only with it.
bool SubMusicalSymbolPanel::isEraseRole(bool ctrl) const
{
    const auto tool = controlPanelStatus->editTool;
    return ctrl ? (tool == 2 || tool == 3) : tool == 4;
}

// Gets the presses on the row and, as mouse listener, those on its labels. The erase role is
// tested before the modifiers, so Ctrl with tool 2 or 3 deletes instead of toggling. A right press
// on the bare row keeps the selection.
void SubMusicalSymbolPanel::mouseDown(const juce::MouseEvent& e)
{
    if (!editable)
        return;
    const int i = labelIndexOf(e.eventComponent);
    const bool right = e.mods.isRightButtonDown();
    if (i < 0)
    {
        if (e.eventComponent != this || right)
            return;
        for (auto& label : labels)
            label->setSelected(false);
        sendChangeMessage();
        return;
    }
    auto& label = *labels[static_cast<size_t>(i)];
    if (isEraseRole(e.mods.isCtrlDown()))
    {
        // Label 0 cannot be erased, and the loop below starts at 1 for the same reason. A press on
        // an unselected label deletes that one alone.
        if (right || i == 0)
            return;
        if (label.isSelected())
        {
            std::vector<int> indexes;
            for (size_t j = 1; j < labels.size(); ++j)
                if (labels[j]->isSelected())
                    indexes.push_back(static_cast<int>(j));
            musicalMark->DeleteMarks(indexes, *markType, keyFlag());
        }
        else
            musicalMark->DeleteMark(i, *markType, keyFlag());
        sendChangeMessage();
        return;
    }
    if (e.mods.isShiftDown())
    {
        if (right)
            return;
        // lo becomes the lowest selected index below the click and hi the highest above it; the
        // gaps are then filled. With 2 and 8 selected, a click on 5 selects 2 to 8; with nothing
        // selected, 5 alone.
        int lo = -1, hi = -1;
        for (int j = 0; j < static_cast<int>(labels.size()); ++j)
            if (labels[static_cast<size_t>(j)]->isSelected())
            {
                if (j < i && lo < 0)
                    lo = j;
                if (j > i)
                    hi = j;
            }
        for (int j = (lo < 0 ? i : lo + 1); j < i; ++j)
            labels[static_cast<size_t>(j)]->setSelected(true);
        for (int j = i + 1; hi >= 0 && j < hi; ++j)
            labels[static_cast<size_t>(j)]->setSelected(true);
        label.setSelected(true);
    }
    else if (e.mods.isCtrlDown())
    {
        if (right)
            return;
        label.setSelected(!label.isSelected());
    }
    else if (!label.isSelected())
    {
        // A press on a label that is already selected does not come here, so a group stays
        // together for a drag or the context menu.
        for (auto& other : labels)
            other->setSelected(other.get() == &label);
    }
    sendChangeMessage();
}

// The menu comes on release, and not after a drag. A text editor has a context menu of its own, so
// its events are left alone.
void SubMusicalSymbolPanel::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || e.mouseWasDraggedSinceMouseDown() || !editable ||
        dynamic_cast<juce::TextEditor*>(e.eventComponent) != nullptr)
        return;
    const int i = labelIndexOf(e.eventComponent);
    auto menu = createContextMenu(i >= 0);
    auto options = juce::PopupMenu::Options().withParentComponent(editorAbove(*this));
    if (i >= 0)
        options = options.withTargetComponent(labels[static_cast<size_t>(i)].get());
    else
        options = options.withMousePosition();
    menu.showMenuAsync(options);
}

juce::PopupMenu SubMusicalSymbolPanel::createContextMenu(bool onLabel) const
{
    juce::PopupMenu menu;
    for (const auto id : {juce::StandardApplicationCommandIDs::cut, juce::StandardApplicationCommandIDs::copy,
                          juce::StandardApplicationCommandIDs::paste, juce::StandardApplicationCommandIDs::del,
                          juce::StandardApplicationCommandIDs::selectAll})
        menu.addCommandItem(commandManager, id);
    menu.addSeparator();
    juce::PopupMenu measure;
    measure.addCommandItem(commandManager, 25);
    measure.addCommandItem(commandManager, 26);
    menu.addSubMenu(TRANS("Measure"), measure);
    if (controlPanelStatus->GetMainDisplayPanel() == -1)
    {
        menu.addSeparator();
        menu.addCommandItem(commandManager, 10);
    }
    if (onLabel && getSelection().indexes.size() <= 1)
    {
        menu.addSeparator();
        menu.addCommandItem(commandManager, 12);
    }
    return menu;
}

void SubMusicalSymbolPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    const int i = labelIndexOf(e.eventComponent);
    if (i >= 0)
    {
        if (info.fillPopup && editable)
            openEditor(i);
        return;
    }
    if (e.eventComponent != this || !editable)
        return;
    const auto c0 = xToClock(e.position.x);
    if (!c0)
        return;
    // A click behind a mark in the same measure opens that mark instead of adding a second one.
    // With measures of 3840 clocks and one mark at 0, a click at 1000 opens it, while one at 4000
    // goes on to add a mark at 3840.
    if (info.createAtMeasureStart)
    {
        const auto& timeSignatures = score->GetTimeSignatureTrack();
        for (size_t j = 0; j < labels.size(); ++j)
        {
            const int b = labels[j]->getMark()[clockId];
            const int next = timeSignatures.MeasureToClock(MeasureNumber{ClampToClockRange(measureOf(b) + 1)}).value;
            if (b <= *c0 && *c0 < next)
            {
                labels[j]->setSelected(true);
                openEditor(static_cast<int>(j));
                sendChangeMessage();
                return;
            }
        }
    }
    const int c = snapClock(*c0, info.createAtMeasureStart);
    int index = -1;
    auto copy = track->GetEventAt(c, index);
    if (copy.isValid())
    {
        // The new mark is the event the track returns for this clock, with only Clock replaced. A
        // refused mark leaves no editor request behind.
        copy.setProperty(clockId, c, nullptr);
        if (musicalMark->AddMark(copy, keyFlag()))
            pendingEditClock = c;
    }
    repaint();
}

// The text is tried on a copy. If it is refused, changes nothing or ChangeMark() fails, the label
// goes back to the mark's own text; dontSendNotification keeps that from calling this method
// again.
void SubMusicalSymbolPanel::labelTextChanged(juce::Label* changed)
{
    const int i = labelIndexOf(changed);
    if (i < 0)
        return;
    auto& label = *labels[static_cast<size_t>(i)];
    auto copy = label.getMark().createCopy();
    bool ok = editable && info.setText && info.setText(copy, label.getText());
    if (ok)
        ok = !copy.isEquivalentTo(label.getMark()) && musicalMark->ChangeMark(i, copy, keyFlag());
    if (ok)
    {
        if (onMarksChanged)
            onMarksChanged({copy});
        pendingSelectClocks = {static_cast<int>(label.getMark()[clockId])};
        return;
    }
    label.setText(info.getText(label.getMark()), juce::dontSendNotification);
}

void SubMusicalSymbolPanel::resized()
{
    layoutMarks();
}

void SubMusicalSymbolPanel::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
}

bool SubMusicalSymbolPanel::isInterestedInDragSource(const SourceDetails&)
{
    return true;
}

bool SubMusicalSymbolPanel::shouldDrawDragImageWhenOver()
{
    return false;
}

// dragPosition is kept in row coordinates for paint(), although the event may come from a label.
// The drag's description is the grabbed label's index.
void SubMusicalSymbolPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || !e.mouseWasDraggedSinceMouseDown())
        return;
    dragPosition = e.getEventRelativeTo(this).getPosition();
    const int i = labelIndexOf(e.eventComponent);
    if (editable && !isDragAndDropActive() && hasSelection() && i >= 0 && labels[static_cast<size_t>(i)]->isSelected())
    {
        // With a null image JUCE would drag a snapshot of the whole row; a single pixel prevents
        // that.
        juce::Image image(juce::Image::RGB, 1, 1, true);
        startDragging(i, this, juce::ScaledImage(image, 1.0), false);
    }
    repaint();
}

int64_t SubMusicalSymbolPanel::measureOf(int clock) const
{
    return static_cast<int64_t>(std::floor(measurePosition(clock)));
}

double SubMusicalSymbolPanel::measurePosition(int clock) const
{
    return score->GetTimeSignatureTrack().ClockToMeasure(Clock{clock}).value;
}

// With 3840 clocks to a whole note, 3/4 gives 3 * 960 = 2880 and 6/8 gives 6 * 480 = 2880.
int64_t SubMusicalSymbolPanel::measureLengthAt(int clock) const
{
    int beats = 4, beatType = 4;
    score->GetTimeSignatureTrack().GetTimeSignature(clock, beats, beatType);
    const int64_t length = beatType > 0 ? static_cast<int64_t>(beats) * (3840 / beatType) : 0;
    // An unusable signature (from a tree changed directly) counts as 4/4.
    return length < 1 ? 3840 : length;
}

// The grabbed mark lands on the grid and the others keep their distance to it. With a grid of 480,
// a mark grabbed at 960 and dropped at 1500 goes to 1440, so one at 1920 goes to 2400. Marks
// pushed below 0 stop at 0.
std::optional<int64_t> SubMusicalSymbolPanel::dragTarget(int clock, int dropClock, int grabbedClock) const
{
    const int64_t target = std::max<int64_t>(0, static_cast<int64_t>(clock) + snapClock(dropClock, false) -
                                                    static_cast<int64_t>(grabbedClock));
    if (!inClockRange(target))
        return std::nullopt;
    return target;
}

// Shifts the selected marks by whole measures and finds their clocks in the measure grid as it
// will be after the move, since the marks can set the lengths of the measures behind them. slots
// tells which label holds which measure afterwards. For 4/4 at clock 0 and a selected 3/4 at 7680
// (measure 2) shifted by 1, the slots are 0 and 3, and the new clock is 3 * 3840 = 11520. Only
// selected marks go into the lists.
void SubMusicalSymbolPanel::retimeByMeasures(int dropClock, int grabbedClock, bool alt, std::vector<int>& indexes,
                                             std::vector<juce::ValueTree>& trees) const
{
    const int64_t shift = roundAway(measurePosition(dropClock) - measurePosition(grabbedClock));
    // Measure number to label index; a map, since a mark may sit at a very large clock.
    std::map<int64_t, size_t> slots;
    // With Alt the originals stay, so each holds its measure at first, and a copy landing there
    // takes it over.
    if (alt)
        for (size_t i = 0; i < labels.size(); ++i)
            slots[measureOf(labels[i]->getMark()[clockId])] = i;
    // A selected mark overwrites its slot, so going backwards lets the lower index win between two
    // with the same target. An unselected mark takes only a free slot.
    for (size_t n = labels.size(); n-- > 0;)
    {
        const bool selected = labels[n]->isSelected();
        const int64_t w = std::max<int64_t>(0, measureOf(labels[n]->getMark()[clockId]) + (selected ? shift : 0));
        if (selected || slots.find(w) == slots.end())
            slots[w] = n;
    }
    std::map<int64_t, int64_t> newClock;
    // The running sum needs the ascending order of std::map. Each length is read at the label's
    // old clock, since the track is still unchanged, and counts up to the next slot.
    int64_t length = measureLengthAt(0), acc = 0, prev = 0;
    for (const auto& [m, index] : slots)
    {
        acc += (m - prev) * length;
        newClock[m] = acc;
        length = measureLengthAt(labels[index]->getMark()[clockId]);
        prev = m;
    }
    for (size_t i = 0; i < labels.size(); ++i)
    {
        if (!labels[i]->isSelected())
            continue;
        const int64_t m = measureOf(labels[i]->getMark()[clockId]) + shift;
        const auto found = newClock.find(m);
        // Marks that would land before measure 0 or past the clock range are left out, so the
        // lists can end up empty.
        if (m < 0 || found == newClock.end() || !inClockRange(found->second))
            continue;
        auto copy = labels[i]->getMark().createCopy();
        copy.setProperty(clockId, static_cast<int>(found->second), nullptr);
        indexes.push_back(static_cast<int>(i));
        trees.push_back(copy);
    }
}

// Takes only drops from this row. The index is tested against labels, as a rebuild during the drag
// can leave fewer of them. With Alt copies are added, otherwise the marks move.
void SubMusicalSymbolPanel::itemDropped(const SourceDetails& details)
{
    if (details.sourceComponent.get() != this || !details.description.isInt())
        return;
    const int grabbed = details.description;
    if (grabbed < 0 || grabbed >= static_cast<int>(labels.size()) || !editable)
        return;
    const bool alt = juce::ModifierKeys::getCurrentModifiers().isAltDown();
    // A move leaves label 0 in place, so it must be deselected before the lists are built.
    if (!alt && labels[0]->isSelected())
    {
        labels[0]->setSelected(false);
        sendChangeMessage();
    }
    const auto h = xToClock(static_cast<float>(details.localPosition.x));
    if (!h)
        return;
    const int l = labels[static_cast<size_t>(grabbed)]->getMark()[clockId];
    std::vector<int> indexes;
    std::vector<juce::ValueTree> trees;
    if (info.moveByMeasures)
        retimeByMeasures(*h, l, alt, indexes, trees);
    else
        for (size_t i = 0; i < labels.size(); ++i)
        {
            if (!labels[i]->isSelected())
                continue;
            const auto target = dragTarget(labels[i]->getMark()[clockId], *h, l);
            if (!target)
                continue;
            auto copy = labels[i]->getMark().createCopy();
            copy.setProperty(clockId, static_cast<int>(*target), nullptr);
            indexes.push_back(static_cast<int>(i));
            trees.push_back(copy);
        }
    if (trees.empty())
        return;
    if (alt)
        musicalMark->AddMarks(trees, keyFlag());
    else
        musicalMark->ChangeMarks(indexes, trees, keyFlag());
}

void SubMusicalSymbolPanel::copySelection(Clipboard& clipboard)
{
    if (!hasSelection())
        return;
    juce::ValueTree copied("ClipboardValue");
    for (auto& mark : getSelection().marks)
        copied.appendChild(mark, nullptr);
    clipboard.Set(info.clipboardKind, copied, {});
}

// The copy must come first, while the marks still exist. A selected label 0 is copied but stays.
void SubMusicalSymbolPanel::cutSelection(Clipboard& clipboard)
{
    if (!editable || !hasSelection())
        return;
    copySelection(clipboard);
    deleteSelection();
}

void SubMusicalSymbolPanel::deleteSelection()
{
    if (!editable)
        return;
    std::vector<int> indexes;
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i]->isSelected())
            indexes.push_back(static_cast<int>(i));
    if (!indexes.empty())
        musicalMark->DeleteMarks(indexes, *markType, keyFlag());
}

// Puts the earliest copied mark at the snapped position and keeps the distances: marks at 960 and
// 1920 pasted at 4800 land at 4800 and 5760. Key rows count in measures: from measures 1 and 3 to
// measure 5, the shift is 4 and the marks land at the starts of 5 and 7.
void SubMusicalSymbolPanel::pasteAt(Clipboard& clipboard, double seconds)
{
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    if (!editable || kind != info.clipboardKind || !tree.isValid() || tree.getNumChildren() == 0)
        return;
    const int a = snapClock(score->GetTempoTrack().SecondsToClock(Seconds{seconds}).value, info.moveByMeasures);
    int c = std::numeric_limits<int>::max();
    for (const auto& child : tree)
        c = std::min(c, static_cast<int>(child[clockId]));
    const bool byMeasures = *markType == juce::Identifier("Key");
    const int64_t s = roundAway(measurePosition(a) - measurePosition(c));
    std::vector<juce::ValueTree> copies;
    for (const auto& child : tree)
    {
        const int x = child[clockId];
        const int64_t target = byMeasures ? score->GetTimeSignatureTrack()
                                                .MeasureToClock(MeasureNumber{ClampToClockRange(measureOf(x) + s)})
                                                .value
                                          : std::max<int64_t>(0, static_cast<int64_t>(a) + x - c);
        if (!inClockRange(target))
            continue;
        auto copy = child.createCopy();
        copy.setProperty(clockId, static_cast<int>(target), nullptr);
        copies.push_back(copy);
    }
    if (!copies.empty())
        musicalMark->AddMarks(copies, keyFlag());
}

void SubMusicalSymbolPanel::paint(juce::Graphics& g)
{
    g.setColour(findColour(21));
    g.drawRect(juce::Rectangle<int>(0, 0, getWidth(), 1), 1);

    // The text of the mark in force at viewStart goes into the left 38 pixels, unless a label
    // covers x 39.
    if (!labels.empty() && getComponentAt(39, getHeight() / 2) == this)
    {
        const MarkLabel* inForce = nullptr;
        // Relies on ascending clocks: the label before the first one past viewStart is in force.
        // With marks at 0, 3840 and 7680 and viewStart 5000, that is the one at 3840. Behind the
        // last mark, the test after the loop picks the last.
        for (size_t i = 1; i < labels.size(); ++i)
            if (static_cast<int>(labels[i]->getMark()[clockId]) > mainPanelStatus->viewStart)
            {
                inForce = labels[i - 1].get();
                break;
            }
        if (inForce == nullptr && static_cast<int>(labels.back()->getMark()[clockId]) <= mainPanelStatus->viewStart)
            inForce = labels.back().get();
        if (inForce != nullptr)
        {
            g.setColour(findColour(juce::Label::textColourId));
            g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
            g.drawText(info.getText(inForce->getMark()), juce::Rectangle<int>(2, 0, 36, getHeight()),
                       juce::Justification::centredLeft, true);
        }
    }

    // The drag preview: where each selected mark would land.
    if (!isDragAndDropActive() || !getCurrentDragDescription().isInt())
        return;
    const auto mouse = dragPosition;
    if (!getLocalBounds().contains(mouse))
        return;
    const int grabbed = getCurrentDragDescription();
    const auto e = xToClock(static_cast<float>(mouse.x));
    if (!e || grabbed < 0 || grabbed >= static_cast<int>(labels.size()))
        return;
    const int l = labels[static_cast<size_t>(grabbed)]->getMark()[clockId];
    g.setColour(findColour(26));
    // The shift is rounded as in retimeByMeasures(), but the lines are drawn at the present
    // measure starts, not in the grid after the move.
    const int64_t d = info.moveByMeasures ? roundAway(measurePosition(*e) - measurePosition(l)) : 0;
    for (auto& label : labels)
    {
        if (!label->isSelected())
            continue;
        const int c = label->getMark()[clockId];
        const auto target =
            info.moveByMeasures
                ? std::optional<int64_t>(score->GetTimeSignatureTrack()
                                             .MeasureToClock(MeasureNumber{ClampToClockRange(measureOf(c) + d)})
                                             .value)
                : dragTarget(c, *e, l);
        if (!target)
            continue;
        if (const auto x = clockToX(static_cast<int>(*target)))
            g.fillRect(*x, 0.0f, 2.0f, static_cast<float>(getHeight()));
    }
}
