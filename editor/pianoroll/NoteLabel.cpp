/*
 * Shows the lyric of one note as a label that can be edited in place, and picks the mouse cursor
 * that tells what the current tool would do at that spot. The lyric, clock and duration are read
 * from the note's tree; setNote swaps the tree and refreshes the text through applyNote. Mouse
 * moves pass the tool and grid from the status object to pointerAt, which decides from its
 * arguments alone.
 */
#include "editor/pianoroll/NoteLabel.h"

#include <cmath>
#include <cstdint>

namespace
{

// mouseMove casts the status object's editTool to int and compares it with these numbers, so both
// have to stay in step.
enum Tool
{
    selectionTool = 0,
    bulkSelectionTool = 1,
    drawTool = 2,
    lineTool = 3,
    eraserTool = 4,
    splitTool = 5,
};

const juce::Identifier noteType("Note");

} // namespace

// The order of the checks matters: a tool with its own pointer returns early, and whatever is left
// falls through to the edge test. Holding ctrl skips the split, eraser and bulk selection
// branches, so those tools then show edges and hand.
NoteLabel::Pointer NoteLabel::pointerAt(int tool, bool ctrl, int x, int width, int clock, int duration, int grid)
{
    if (ctrl && (tool == drawTool || tool == lineTool))
        return Pointer::parent;
    if (!ctrl && tool == splitTool)
    {
        if (width <= 0)
            return Pointer::join;
        // A grid of 0 rounds to single clocks and keeps the division below valid.
        const double step = grid == 0 ? 1.0 : static_cast<double>(grid);
        // With width 100, clock 480, duration 480 and grid 120, x = 30 is clock 624 and rounds to
        // 600, inside the note: split. x = 5 is clock 504 and rounds to 480, the note's start:
        // join.
        const double at = static_cast<double>(x) * duration / width + clock;
        // 64 bits: a far grid point of a long note must not wrap.
        const auto point = static_cast<std::int64_t>(static_cast<double>(std::llround(at / step)) * step);
        const auto start = static_cast<std::int64_t>(clock);
        return start < point && point < start + duration ? Pointer::split : Pointer::join;
    }
    if (!ctrl && tool == eraserTool)
        return Pointer::parent;
    if (!ctrl && tool == bulkSelectionTool)
        return Pointer::hand;
    // The edges take at most a third each, so a narrow note keeps a middle to drag: width 30 gives
    // edges of 10, width 90 the full 15.
    const int edge = juce::jmin(width / 3, 15);
    if (x < edge)
        return Pointer::startEdge;
    if (x > width - edge)
        return Pointer::endEdge;
    return Pointer::hand;
}

// Cuts the lyric before a bracketed part: "la[x]" shows "la" and "[x]" nothing. If a bracket is
// missing or the first "]" comes before the first "[", the lyric stays whole.
juce::String NoteLabel::displayText(const juce::String& lyric)
{
    const int open = lyric.indexOf("[");
    const int close = lyric.indexOf("]");
    if (open >= 0 && close >= 1 && open < close)
        return lyric.substring(0, open);
    return lyric;
}

// A tree of another type becomes an invalid one, which reads as an empty lyric and makes mouseMove
// return early.
juce::ValueTree NoteLabel::noteOnly(const juce::ValueTree& tree)
{
    return tree.hasType(noteType) ? tree : juce::ValueTree();
}

// Editing starts with a double click, not a single one, and losing the focus keeps the typed text.
NoteLabel::NoteLabel(const juce::ValueTree& note_, bool editable, ControlPanelStatus* status_, int language_)
    : juce::Label({}, {}), note(noteOnly(note_)), status(status_), language(language_)
{
    setFont(juce::Font(16.0f, juce::Font::plain));
    setText(displayText(note["Lyric"].toString()), juce::dontSendNotification);
    setColour(juce::Label::textColourId, juce::Colours::black);
    setColour(juce::Label::textWhenEditingColourId, juce::Colours::black);
    setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    // setEditable makes the label want the keyboard focus exactly when editable.
    setEditable(false, editable, false);
}

void NoteLabel::setNote(const juce::ValueTree& newNote, int newLanguage)
{
    note = noteOnly(newNote);
    language = newLanguage;
    applyNote();
}

void NoteLabel::applyNote()
{
    const auto text = displayText(note["Lyric"].toString());
    // setText closes an open editor and drops what was typed, so an unchanged lyric must not reach
    // it.
    if (text != getText())
        setText(text, juce::dontSendNotification);
    setFont(juce::Font(16.0f, juce::Font::plain));
}

void NoteLabel::setSelected(bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void NoteLabel::setLightBackground(bool light)
{
    lightBackground = light;
    repaint();
}

void NoteLabel::mouseMove(const juce::MouseEvent& event)
{
    // The event's x is relative to the component that received it, so only the label's own events
    // fit getWidth().
    if (!note.isValid() || event.eventComponent != this || !isEnabled())
        return;
    const int tool = status != nullptr ? static_cast<int>(status->editTool) : selectionTool;
    const int grid = status != nullptr ? status->GetQuantization().clocks : 0;
    const auto pointer =
        pointerAt(tool, event.mods.isCtrlDown(), event.x, getWidth(), note["Clock"], note["Duration"], grid);
    switch (pointer)
    {
    case Pointer::parent:
        // ParentCursor hands the choice to the parent component.
        setMouseCursor(juce::MouseCursor::ParentCursor);
        break;
    case Pointer::startEdge:
    case Pointer::endEdge:
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
        break;
    case Pointer::hand:
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        break;
    case Pointer::split:
        setMouseCursor(scissorsCursor);
        break;
    case Pointer::join:
        setMouseCursor(joinCursor);
        break;
    }
    repaint();
}

void NoteLabel::enablementChanged()
{
    repaint();
}

void NoteLabel::paint(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const bool enabled = isEnabled();
    if (!enabled)
    {
        g.fillAll(lightBackground ? juce::Colours::white : findColour(27));
    }
    else
    {
        const int bottom = selected ? 25 : 23;
        const int top = selected ? 26 : 24;
        g.setGradientFill(juce::ColourGradient(findColour(bottom), 0.0f, 0.95f * height, findColour(top), 0.0f,
                                               0.1f * height, false));
        g.fillAll();
    }
    g.setColour(findColour(21));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, width, height), 0.25f);

    // The editor's background is transparent, so the label's text would show through it.
    if (isBeingEdited())
        return;
    auto colour = findColour(juce::Label::textColourId);
    if (!enabled)
        colour = colour.withAlpha(
            static_cast<juce::uint8>(juce::jmin(255, juce::roundToInt(static_cast<float>(colour.getAlpha()) * 0.8f))));
    g.setColour(colour);
    g.setFont(getFont());
    auto area = getBorderSize().subtractedFrom(getLocalBounds());
    // The text area runs 20 pixels further right, which lets a long lyric reach the component's
    // edge before it is cut.
    area.setWidth(juce::jmax(0, area.getWidth() + 20));
    g.drawText(getText(), area, juce::Justification::centredLeft, false);
}

void NoteLabel::focusGained(FocusChangeType cause)
{
    // Only the tab key opens the editor. The focus grabbed after return or escape has another
    // cause, so it does not reopen the editor just closed.
    if (!(isEditableOnSingleClick() || isEditableOnDoubleClick()) || !isEnabled() || cause != focusChangedByTabKey)
        return;
    // A listener may delete this label, so the checker is asked before showEditor touches it
    // again.
    juce::Component::BailOutChecker checker(this);
    focusListeners.callChecked(checker, [this](juce::FocusChangeListener& l) { l.globalFocusChanged(this); });
    if (!checker.shouldBailOut())
        showEditor();
}

void NoteLabel::editorShown(juce::TextEditor* editor)
{
    if (editor != nullptr)
        editor->setBounds(0, 0, getWidth(), getHeight());
    juce::Label::editorShown(editor);
}

void NoteLabel::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // The base call can run listeners that delete the label; the safe pointer is then null and the
    // focus is left alone.
    juce::Component::SafePointer<NoteLabel> self(this);
    // Takes the text, closes the editor, then textWasEdited and labelTextChanged when it changed.
    juce::Label::textEditorReturnKeyPressed(editor);
    if (self != nullptr)
        grabKeyboardFocus();
}

void NoteLabel::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    juce::Component::SafePointer<NoteLabel> self(this);
    // Puts the label's text back into the editor and closes it, discarding what was typed.
    juce::Label::textEditorEscapeKeyPressed(editor);
    if (self != nullptr)
        grabKeyboardFocus();
}
