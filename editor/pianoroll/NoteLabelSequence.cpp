/*
 * Shows the song's notes as child labels and turns mouse, keyboard and command actions into
 * wrapper calls that change the score. The score's change message leads back to updateNoteLabels,
 * which drops the selection, binds labels to notes by position and selects again from the
 * collective range or pendingSelectionNotes. Notes that should stay selected must therefore be
 * stored before the wrapper is called. A press fixes the anchor point and the Ctrl state, drags
 * build a preview, a selection or an offset, and the release commits. Pixels, clocks and keys are
 * converted through KeyRows and positionToPoint, so scrolling needs no cached coordinates.
 */
#include "editor/pianoroll/NoteLabelSequence.h"
#include "editor/pianoroll/KeyRows.h"
#include "songtrack/PianoKeysAudioSource.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/widgets/MainPanelScroll.h"
#include "editor/widgets/StatusBarContainer.h"

#include "document/Clipboard.h"
#include "document/EventTrees.h"
#include "document/LyricRules.h"
#include "document/MusicalTime.h"
#include "document/ParameterTrees.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pixel sizes of the icon row: m icons need (22 + 2) * m - 2 pixels, so three need 70.
constexpr int iconSize = 22;
constexpr int iconGap = 2;
constexpr float phonemeFontHeight = 16.0f;
constexpr int paletteRowHeight = 40;
constexpr int paletteButtonsPerRow = 12;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// The first `count` characters of a text (the whole text when shorter).
juce::String firstCharacters(const juce::String& text, int count)
{
    return text.substring(0, count);
}
} // namespace

NoteLabelSequence::NoteLabelSequence(HVSingerWrapper* wrapper, Score* score, bool editable, double number,
                                     ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus,
                                     juce::ApplicationCommandManager* commandManager,
                                     juce::MidiKeyboardState* keyboardState, bool keepTempo)
    : BasePanel(score, editable, number, controlPanelStatus, mainPanelStatus), wrapper(wrapper),
      commandManager(commandManager), keyboardState(keyboardState), keepTempoFlag(keepTempo),
      phonemeEditor(juce::String(), 0)
{
    // Channel 0 stands for all MIDI channels in juce::MidiKeyboardState, so this silences whatever
    // still sounds.
    if (keyboardState != nullptr)
        keyboardState->allNotesOff(0);
    updateNoteLabels();
    if (commandManager != nullptr)
        commandManager->addListener(this);
    readSettings();
    phonemePanel.setLanguage(wrapper->GetAnalyzerLanguage());
    addChildComponent(phonemePanel);
    addChildComponent(phonemeEditor);
    phonemePanel.addActionListener(this);
    // The argument means cancel: Return passes false and writes a valid text, Escape passes true
    // and drops it.
    phonemeEditor.onReturnKey = [this] { finishPhonemeEditing(false); };
    phonemeEditor.onEscapeKey = [this] { finishPhonemeEditing(true); };
    applyPhonemeEditorColours();
    // The score and the collective range are listened to last, so their callbacks find the labels
    // and the phoneme editor already built.
    score->addChangeListener(this);
    mainPanelStatus->addCollectiveSelectedRangeListener(this);
}

NoteLabelSequence::~NoteLabelSequence()
{
    if (keyboardState != nullptr)
        keyboardState->allNotesOff(0);
    // Cancelling ends in layoutLabels, which still needs the labels and the panel status, so it
    // comes before the teardown.
    finishPhonemeEditing(true);
    phonemePanel.removeActionListener(this);
    if (commandManager != nullptr)
        commandManager->removeListener(this);
    score->removeChangeListener(this);
    mainPanelStatus->removeCollectiveSelectedRangeListener(this);
    // The selection's destructor unflags its labels and notifies selectionListeners, so it has to
    // run while both still exist.
    selection.reset();
    // The labels die with the members after this body; detached here, they can no longer call back
    // into a partly destroyed layer.
    for (auto& label : noteLabels)
        if (label != nullptr)
            detach(*label);
    for (auto& label : phonemeLabels)
        if (label != nullptr)
            label->removeMouseListener(this);
}

// Takes copies of the settings for the editing code. A changed setting has no effect on these
// members until lookAndFeelChanged copies it again.
void NoteLabelSequence::readSettings()
{
    auto& config = Config::getInstance();
    playSoundWhenEditingNote = config.getPlaySoundWhenEditingNote();
    pianoKeySoundType = config.getPianoKeySoundType();
    adjustBackgroundAndLyrics = config.getAdjustBackgroundAndLyrics();
    initialLyric = config.getInitialLyric();
    inputNoteOnClick = config.getInputNoteOnClick();
    displayLanguage = config.getDisplayLanguage();
    colorMode = config.getColorMode();
}

// setColour stores fixed colours on the editor, which do not follow a new look and feel, so
// lookAndFeelChanged calls this again.
void NoteLabelSequence::applyPhonemeEditorColours()
{
    phonemeEditor.setColour(juce::TextEditor::backgroundColourId, findColour(26));
    phonemeEditor.setColour(juce::TextEditor::outlineColourId, findColour(26));
    phonemeEditor.setColour(juce::TextEditor::focusedOutlineColourId, findColour(25));
    phonemeEditor.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    phonemeEditor.setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::black);
}

// Undoes the three registrations made in updateNoteLabels; a listener added there needs its
// removal here.
void NoteLabelSequence::detach(NoteLabel& label)
{
    label.removeMouseListener(this);
    label.removeListener(this);
    label.removeFocusListener(this);
}

void NoteLabelSequence::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != score)
        return;
    // An open phoneme edit is dropped, not written: after the score change its label may stand for
    // another note or disappear.
    finishPhonemeEditing(true);
    updateNoteLabels();
    layoutLabels();
    repaint();
}

// Reuses labels by position instead of matching notes. If the first of three notes is deleted,
// labels 0 and 1 take over the two remaining notes and label 2 goes away, so a label pointer does
// not identify a note across a rebuild.
void NoteLabelSequence::updateNoteLabels()
{
    // Unflags the old labels before they get other notes; otherwise a reused label would show its
    // new note as selected.
    selection.reset();
    const auto notes = score->GetNoteTrack().GetTree();
    const int n = notes.getNumChildren();
    // Runs only when the track became shorter. The surplus labels are detached before the resize
    // below deletes them.
    for (size_t i = static_cast<size_t>(n); i < noteLabels.size(); ++i)
        if (noteLabels[i] != nullptr)
            detach(*noteLabels[i]);
    for (size_t i = static_cast<size_t>(n); i < phonemeLabels.size(); ++i)
        if (phonemeLabels[i] != nullptr)
            phonemeLabels[i]->removeMouseListener(this);
    // Growing adds null entries, which the loop below fills with new labels.
    noteLabels.resize(static_cast<size_t>(n));
    phonemeLabels.resize(static_cast<size_t>(n));

    const bool lightBackground = Config::getInstance().getAdjustScreenBackgroundType() != 0;
    const int language = wrapper->GetAnalyzerLanguage();
    for (int i = 0; i < n; ++i)
    {
        const auto note = notes.getChild(i);
        auto& label = noteLabels[static_cast<size_t>(i)];
        // The label holds a copy, because a ValueTree is a shared reference: later changes to the
        // track's tree show up only after the next rebuild.
        if (label != nullptr)
            label->setNote(note.createCopy(), language);
        else
        {
            label = std::make_unique<NoteLabel>(note.createCopy(), isEditable(), controlPanelStatus, language);
            label->setLightBackground(lightBackground);
            label->repaint();
            // Presses on a label arrive in this class's own mouse methods with the label as
            // eventComponent. False leaves out the label's children, such as its in-place editor.
            label->addMouseListener(this, false);
            addAndMakeVisible(*label);
            label->addListener(this);
            label->addFocusListener(this);
        }
        label->setEnabled(isEnabled());
        // JUCE reads order 0 as "not set", so counting starts at 1; Tab then follows the order of
        // the track.
        label->setExplicitFocusOrder(i + 1);

        auto& phonemes = phonemeLabels[static_cast<size_t>(i)];
        if (phonemes != nullptr)
            phonemes->setNote(note, language);
        else
        {
            phonemes = std::make_unique<PhonemeLabel>(note, false, language);
            phonemes->addMouseListener(this, false);
            addAndMakeVisible(*phonemes);
        }
    }
    // The order matters: the icons need the finished labels, restoreSelection needs the labels'
    // new notes, and layoutLabels returns early while the icon vector is shorter than the label
    // vector.
    updateSingingExpressionIcons();
    restoreSelection();
    // The rebuild may have taken the focus from a label, so the first selected one gets it back,
    // but only while showing, as grabKeyboardFocus requires.
    if (selection != nullptr && selection->size() > 0)
        if (auto labels = selection->getSelectedLabels(); !labels.empty() && labels.front()->isShowing())
            labels.front()->grabKeyboardFocus();
    layoutLabels();
}

void NoteLabelSequence::setSpecialSymbols(std::vector<SpecialSymbolInformation> symbols)
{
    specialSymbols = std::move(symbols);
    updateSingingExpressionIcons();
}

void NoteLabelSequence::updateSingingExpressionIcons()
{
    for (auto& icons : expressionIcons)
        for (auto& icon : icons)
            removeChildComponent(icon.get());
    expressionIcons.clear();
    // One entry for each label, empty for a note without expressions, because layoutLabels indexes
    // this vector by note.
    expressionIcons.resize(noteLabels.size());

    const auto& names = SpecialSymbolNames();
    const auto& artwork = SpecialSymbolIcons();
    const auto textColour = findColour(juce::Label::textColourId);
    const auto invalidText = TRANS("This singing expression is invalid for the currently selected voice library.");
    for (size_t i = 0; i < noteLabels.size(); ++i)
    {
        const auto& note = noteLabels[i]->getNote();
        for (size_t e = 0; e < names.size() && e < artwork.size(); ++e)
        {
            // Only a stored boolean true counts; an absent property or the number 1 shows no icon.
            const auto value = note[names[e].identifier];
            if (!value.isBool() || !static_cast<bool>(value))
                continue;
            const auto xml = juce::XmlDocument::parse(artwork[e].svg);
            if (xml == nullptr)
                continue;
            auto drawable = juce::Drawable::createFromSVG(*xml);
            // The text colour is baked into the drawing here, which is why a new colour mode makes
            // lookAndFeelChanged rebuild the icons.
            if (drawable != nullptr)
                drawable->replaceColour(juce::Colours::white, textColour);
            auto icon = std::make_unique<CustomDrawableComponent>(std::move(drawable));
            addAndMakeVisible(*icon);
            // An icon starts out invalid with the warning as its tooltip; an entry of the same
            // name in specialSymbols turns it valid.
            icon->setValid(false);
            const auto& name = names[e].displayName;
            icon->setTooltip(juce::translate(name) + ":\n" + invalidText);
            for (const auto& symbol : specialSymbols)
            {
                if (symbol.name != name)
                    continue;
                icon->setValid(true);
                bool applied = false;
                for (const auto& description : symbol.descriptions)
                {
                    const bool displayLanguageMatch =
                        firstCharacters(description.language, 2) == firstCharacters(displayLanguage, 2);
                    // Languages are compared by their first two characters, so "ja_JP" matches
                    // "ja". English serves as a fallback only while nothing is applied, and a
                    // later match replaces it: with display language "ja", both the order en, ja
                    // and the order ja, en end with the ja text.
                    if (displayLanguageMatch || (description.language.contains("en") && !applied))
                    {
                        icon->setTooltip(juce::translate(name) + ":\n" + description.description);
                        applied = true;
                    }
                }
                break;
            }
            expressionIcons[i].push_back(std::move(icon));
        }
    }
}

double NoteLabelSequence::getVerticalScale()
{
    return KeyRows(*mainPanelStatus, getWidth(), getHeight()).rowHeight();
}

// Returns the top edge of a key's row. With height 400, rows of 20 and bottom key 48, pitch 50
// gives 400 - 20 * 3 = 340 and pitch 48 gives 380; adding the row height gives the bottom edge.
double NoteLabelSequence::pitchToY(double displayPitch)
{
    const KeyRows rows(*mainPanelStatus, getWidth(), getHeight());
    return rows.height - rows.rowHeight() * (displayPitch - rows.bottomKey() + 1.0);
}

void NoteLabelSequence::layoutLabels()
{
    // During updateNoteLabels the vectors can differ in length; the loop below indexes all of them
    // by note, so it waits until none is shorter than noteLabels.
    if (noteLabels.size() > phonemeLabels.size() || noteLabels.size() > expressionIcons.size())
        return;
    const KeyRows rows(*mainPanelStatus, getWidth(), getHeight());
    // Before the main panel sets a visible range there is nowhere to put anything.
    if (rows.valid())
    {
        const double rowHeight = rows.rowHeight();
        for (size_t i = 0; i < noteLabels.size(); ++i)
        {
            auto& label = *noteLabels[i];
            const auto& note = label.getNote();
            const int clock = note["Clock"];
            const int duration = note["Duration"];
            const double x1 = rows.xOf(clock);
            const double x2 = rows.xOf(static_cast<double>(clock) + duration);
            const double yTop = pitchToY(displayKeyOf(GetNoteNumber(note)));
            const double yBottom = yTop + rowHeight;
            // Position and size are rounded separately: x1 = 10.4 and x2 = 20.6 give left 10 and
            // width 10.
            const int left = roundEven(std::min(x1, x2));
            const int top = roundEven(std::min(yTop, yBottom));
            const int width = roundEven(std::abs(x1 - x2));
            const int height = roundEven(std::abs(yTop - yBottom));
            label.setBounds(left, top, width, height);
            // The phonemes take the row directly above the note, with the note's width and height.
            phonemeLabels[i]->setBounds(left, roundEven(std::min(yTop, yBottom) - rowHeight), width, height);

            auto& icons = expressionIcons[i];
            const int m = static_cast<int>(icons.size());
            // The icons stand above the phoneme text, 16 + 22 = 38 pixels over the note's top.
            const int y = top - static_cast<int>(phonemeFontHeight) - iconSize;
            int remaining = std::min(width, (iconSize + iconGap) * m - iconGap);
            // Centres the row when it fits: three icons need 70 pixels, so a width of 100 starts
            // them 15 pixels in. At width 50 nothing is left to centre; two icons take 24 pixels
            // each with their gaps, 2 remain, and the third is hidden.
            int x = left + roundEven((width - remaining) / 2.0);
            for (auto& icon : icons)
            {
                if (remaining < iconSize)
                {
                    // A hidden icon still gets its bounds, because paint writes the "..." there.
                    icon->setVisible(false);
                    icon->setBounds(x, y, iconSize, iconSize);
                    continue;
                }
                icon->setVisible(true);
                const int w = std::min(remaining, iconSize);
                icon->setBounds(x, y, w, iconSize);
                remaining -= w;
                const int gap = std::min(remaining, iconGap);
                remaining -= gap;
                x += w + gap;
            }
        }
    }

    if (editedPhonemeLabel != nullptr)
    {
        phonemeEditor.setBounds(editedPhonemeLabel->getBounds());
        phonemeEditor.toFront(false);
        // Rounds up to whole rows: 13 buttons give (13 + 11) / 12 = 2 rows, or 80 pixels, at most
        // the layer's height.
        const int buttonRows = (phonemePanel.getNumButtons() + paletteButtonsPerRow - 1) / paletteButtonsPerRow;
        const int paletteHeight = std::min(getHeight(), paletteRowHeight * buttonRows);
        phonemePanel.setBounds(0, getHeight() - paletteHeight, getWidth(), paletteHeight);
        phonemePanel.toFront(false);
    }
    else
    {
        phonemeEditor.setBounds({});
        phonemeEditor.toBack();
        phonemePanel.setBounds({});
        phonemePanel.toBack();
    }
}

// Opens the shared editor over a phoneme label, with the palette along the bottom, and scrolls if
// the palette would cover the label. finishPhonemeEditing is the counterpart that closes both.
void NoteLabelSequence::startPhonemeEditing(PhonemeLabel* label)
{
    if (label == nullptr)
        return;
    phonemePanel.setLanguage(wrapper->GetAnalyzerLanguage());
    // The editor keeps the keyboard while the palette is used, so that Return and Escape still reach it.
    for (int b = 0; b < phonemePanel.getNumButtons(); ++b)
    {
        phonemePanel.getButton(b).setWantsKeyboardFocus(false);
        phonemePanel.getButton(b).setMouseClickGrabsKeyboardFocus(false);
    }
    phonemePanel.setVisible(true);
    phonemeEditor.setVisible(true);
    phonemeEditor.setText(label->getText(), true);
    // Has to be set before layoutLabels, which places the editor and the palette only while a
    // label is being edited and otherwise collapses them.
    editedPhonemeLabel = label;
    layoutLabels();
    const auto overlap = label->getBounds().getIntersection(phonemePanel.getBounds());
    if (overlap.getWidth() > 0 && overlap.getHeight() > 0)
    {
        // Distance from the middle of the covered part to the middle of the free area above the
        // palette. With height 400, a palette of 80 and a label at 330 that is 20 high: 10 + 330 -
        // 160 = 180 pixels, converted below to the panel's vertical unit.
        const int pixels =
            overlap.getHeight() / 2 + overlap.getY() - std::max(0, getHeight() - phonemePanel.getHeight()) / 2;
        const double span = mainPanelStatus->bottom - mainPanelStatus->top;
        if (getHeight() > 0)
            MainPanelScroll::scrollFrom(*this, 0, pixels * span / getHeight());
    }
    phonemeEditor.grabKeyboardFocus();
}

// Closes the phoneme edit and, unless cancelled, writes the text into the brackets of the note's
// lyric. An empty, unchanged or invalid text leaves the note as it was, but the editor closes all
// the same.
void NoteLabelSequence::finishPhonemeEditing(bool cancel)
{
    if (!cancel && editedPhonemeLabel != nullptr)
    {
        // The index is looked up now rather than stored when editing began, since it must be the
        // label's present position for ChangeNotes.
        const auto found = std::find_if(phonemeLabels.begin(), phonemeLabels.end(),
                                        [&](const auto& l) { return l.get() == editedPhonemeLabel.getComponent(); });
        if (found != phonemeLabels.end())
        {
            const int index = static_cast<int>(found - phonemeLabels.begin());
            auto note = (*found)->getNote().createCopy();
            const juce::String text = phonemeEditor.getText();
            const juce::String lyric = note["Lyric"].toString();
            const int open = lyric.indexOf("[");
            const int close = lyric.indexOf("]");
            // In "la[l a]" the brackets are at 2 and 6, so the current phonemes are "l a" and the
            // base is "la"; entering "l e" writes "la[l e]". Without a proper pair the whole lyric
            // is the base and the Phoneme property is the text compared with.
            const bool bracketed = open >= 0 && close >= 1 && open < close;
            const juce::String current = bracketed ? lyric.substring(open + 1, close) : note["Phoneme"].toString();
            const int language = wrapper->GetAnalyzerLanguage();
            if (text.isNotEmpty() && text != current && IsValidPhonemes(text.toStdString(), language))
            {
                const juce::String base = bracketed ? lyric.substring(0, open) : lyric;
                note.setProperty("Lyric", base + "[" + text + "]", nullptr);
                // commitDrag writes a new solfege lyric into a moved note that has a boolean
                // DoReMi; left in place, it would overwrite these phonemes at the next move.
                note.removeProperty("DoReMi", nullptr);
                // Stored before the write, so that the rebuild it causes can select the note
                // again.
                pendingSelectionNotes = {note};
                // Hide the editor before the write: the score change it causes rebuilds the labels.
                phonemeEditor.setVisible(false);
                phonemePanel.setVisible(false);
                editedPhonemeLabel = nullptr;
                wrapper->ChangeNotes({index}, {note});
            }
        }
    }
    phonemeEditor.setVisible(false);
    phonemePanel.setVisible(false);
    editedPhonemeLabel = nullptr;
    layoutLabels();
}

// Reports the key signature in force at a clock. Major with no accidentals is the answer when the
// setting is off, when no key event applies or when the event cannot be read.
void NoteLabelSequence::keyAt(int clock, bool& minor, int& fifths) const
{
    minor = false;
    fifths = 0;
    if (!adjustBackgroundAndLyrics)
        return;
    int index = -1;
    score->GetKeyTrack().GetEventAt(clock, index);
    int markClock = 0, mode = 0;
    // GetKey writes straight into fifths, so the failure branch puts it back to 0.
    if (index >= 0 && score->GetKeyTrack().GetKey(index, markClock, mode, fifths))
        minor = mode == 1;
    else
        fifths = 0;
}

// Sounds a note after an edit, in the key at the note's own clock. Stays silent without a keyboard
// state or a valid voice, or when the setting is off.
void NoteLabelSequence::auditionNote(const juce::ValueTree& note)
{
    if (keyboardState == nullptr || !wrapper->GetVoiceInformation().isValid() || !playSoundWhenEditingNote)
        return;
    // Stops the previous audition first, so that quick edits do not pile up sounding notes.
    keyboardState->allNotesOff(0);
    bool minor = false;
    int fifths = 0;
    keyAt(note["Clock"], minor, fifths);
    sendAuditionNoteOn(*keyboardState, pianoKeySoundType, displayKeyOf(GetNoteNumber(note)), 0.1f, minor, fifths);
}

// Unlike auditionNote, this asks neither for a voice nor for the edit sound setting. A piano key
// has no clock of its own, so the key signature comes from the play position.
void NoteLabelSequence::pianoKeyPressed(int key)
{
    if (keyboardState == nullptr)
        return;
    bool minor = false;
    int fifths = 0;
    keyAt(score->GetTempoTrack().SecondsToClock(Seconds{getPlayPosition()}).value, minor, fifths);
    sendAuditionNoteOn(*keyboardState, Config::getInstance().getPianoKeySoundType(), key, 1.0f, minor, fifths);
}

void NoteLabelSequence::pianoKeyReleased()
{
    if (keyboardState != nullptr)
        keyboardState->allNotesOff(0);
}

void NoteLabelSequence::pianoKeyDoubleClicked(int key)
{
    // Keys are 12 above note numbers: key 72 finds the notes numbered 60, and keys below 12 count
    // as note 0.
    const int number = std::max(0, key - 12);
    std::vector<int> found;
    for (size_t i = 0; i < noteLabels.size(); ++i)
        if (noteLabels[i]->getNote().isValid() && GetNoteNumber(noteLabels[i]->getNote()) == number)
            found.push_back(static_cast<int>(i));
    if (found.empty())
        return;
    // Reached only when something was found, so a double click on an unused key keeps the
    // selection. The old selection goes first and sends its closing notification before the new
    // one reports.
    selection.reset();
    selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
    const auto now = juce::Time::currentTimeMillis();
    for (int i : found)
        selection->select(i, noteLabels[static_cast<size_t>(i)].get(), now, true);
}

// Has to agree with the tool tests in mouseDown, mouseDrag and mouseUp. Tools 0, 1 and 5 draw only
// with Ctrl, tools 2 and 3 draw and erase with Ctrl, and tool 4 erases and selects with Ctrl.
juce::MouseCursor NoteLabelSequence::getMouseCursor()
{
    const bool alternate = gestureCtrl(alternateAtMouseDown, ctrlKeyDown);
    switch (controlPanelStatus->editTool)
    {
    case 0:
    case 1:
    case 5:
        return alternate ? pencilCursor : juce::MouseCursor::NormalCursor;
    case 2:
    case 3:
        return alternate ? eraserCursor : pencilCursor;
    case 4:
        return alternate ? juce::MouseCursor::NormalCursor : eraserCursor;
    default:
        return juce::Component::getMouseCursor();
    }
}

void NoteLabelSequence::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    ctrlKeyDown = modifiers.isCtrlDown();
}

void NoteLabelSequence::focusLost(FocusChangeType)
{
    if (editedPhonemeLabel != nullptr)
        finishPhonemeEditing(false);
}

// Moving between the editor and the palette, or their children, keeps the edit open; focus on
// another component commits it, as Return does.
void NoteLabelSequence::focusOfChildComponentChanged(FocusChangeType)
{
    if (editedPhonemeLabel == nullptr)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool inside = focused != nullptr && (focused == &phonemeEditor || phonemeEditor.isParentOf(focused) ||
                                               focused == &phonemePanel || phonemePanel.isParentOf(focused));
    if (!inside)
        finishPhonemeEditing(false);
}

void NoteLabelSequence::lookAndFeelChanged()
{
    const bool lightBackground = Config::getInstance().getAdjustScreenBackgroundType() != 0;
    for (auto& label : noteLabels)
    {
        label->setLightBackground(lightBackground);
        label->repaint();
    }
    auto& config = Config::getInstance();
    playSoundWhenEditingNote = config.getPlaySoundWhenEditingNote();
    pianoKeySoundType = config.getPianoKeySoundType();
    adjustBackgroundAndLyrics = config.getAdjustBackgroundAndLyrics();
    initialLyric = config.getInitialLyric();
    inputNoteOnClick = config.getInputNoteOnClick();
    applyPhonemeEditorColours();
    const auto language = config.getDisplayLanguage();
    const int mode = config.getColorMode();
    // The icons carry translated tooltips and a fixed colour, so these two settings need new ones,
    // and resized then gives the new icons their places.
    if (language != displayLanguage || mode != colorMode)
    {
        displayLanguage = language;
        colorMode = mode;
        updateSingingExpressionIcons();
        resized();
    }
}

void NoteLabelSequence::enablementChanged()
{
    // Switching either way drops the selection and cancels a phoneme edit. When switched on, the
    // layer selects from the collective range, after the labels have been enabled.
    selection.reset();
    finishPhonemeEditing(true);
    for (auto& label : noteLabels)
        label->setEnabled(isEnabled());
    if (isEnabled())
    {
        mainPanelStatus->secondRangeStart = -1;
        mainPanelStatus->secondRangeEnd = -1;
        selectNotesInRange(mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd());
    }
}

// Runs before the child labels paint, so slurs, marks and the grid line lie beneath the notes;
// what must lie on top belongs in paintOverChildren.
void NoteLabelSequence::paint(juce::Graphics& g)
{
    drawSlurs(g);
    drawArticulationMarks(g);
    // "..." where a note's icons do not fit.
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
    // Writes one "..." for each note, at its first hidden icon.
    for (const auto& icons : expressionIcons)
        for (const auto& icon : icons)
            if (!icon->isVisible())
            {
                g.drawText("...", icon->getBounds(), juce::Justification::centredLeft, true);
                break;
            }

    // The grid line under the pointer.
    if (!isEnabled())
        return;
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        // A mouse shows the line while hovering; a touch has no hover position, so it shows the
        // line only while dragging.
        if (under == nullptr || (under != this && !isParentOf(under)) || !(source.isDragging() || !source.isTouch()))
            continue;
        const auto point = positionToPoint(getLocalPoint(nullptr, source.getScreenPosition()), true);
        const double x = KeyRows(*mainPanelStatus, getWidth(), getHeight()).xOf(point.x);
        // Strict at both ends, so a grid point exactly on the layer's left or right edge gets no
        // line.
        if (x > 0 && x < getWidth())
        {
            g.setColour(findColour(26));
            g.fillRect(juce::Rectangle<double>(x - 0.5, 0, 1, getHeight()).toFloat());
        }
        break;
    }
}

void NoteLabelSequence::resized()
{
    layoutLabels();
}

// ---- Selection and the operations on all selected notes ----

std::vector<int> NoteLabelSequence::getSelectedIndices() const
{
    std::vector<int> result;
    if (selection != nullptr)
        for (auto index : selection->getSelectedIndices())
            result.push_back(static_cast<int>(index));
    return result;
}

bool NoteLabelSequence::isSelected(int index) const
{
    if (selection == nullptr)
        return false;
    const auto& indices = selection->getSelectedIndices();
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}

void NoteLabelSequence::clearSelection()
{
    selection.reset();
    repaint();
}

void NoteLabelSequence::restoreSelection()
{
    // With tool 1 and no Ctrl at the press, the collective range decides what is selected, and
    // pendingSelectionNotes stays unused.
    if (controlPanelStatus->editTool == 1 && !alternateAtMouseDown)
    {
        selectNotesInRange(mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd());
        return;
    }
    if (pendingSelectionNotes.empty())
        return;
    selection.reset();
    selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
    // The stored notes may be in selection order, while the merge below needs ascending clocks on
    // both sides; the labels bring the order of the track.
    auto pending = pendingSelectionNotes;
    std::stable_sort(pending.begin(), pending.end(),
                     [](const juce::ValueTree& a, const juce::ValueTree& b)
                     { return static_cast<int>(a["Clock"]) < static_cast<int>(b["Clock"]); });
    const auto now = juce::Time::currentTimeMillis();
    size_t i = 0, j = 0;
    // Steps through both lists and selects where the clocks agree. Stored clocks 480 and 1440
    // against labels at 480, 960 and 1440 select labels 0 and 2. Only the clock is compared, so a
    // note with a new pitch is still found.
    while (i < pending.size() && j < noteLabels.size())
    {
        const int labelClock = noteLabels[j]->getNote()["Clock"];
        const int pendingClock = pending[i]["Clock"];
        if (labelClock == pendingClock)
        {
            selection->select(static_cast<int>(j), noteLabels[j].get(), now, true);
            ++i;
            ++j;
        }
        else if (labelClock < pendingClock)
            ++j;
        else
            ++i;
    }
    // Used once; kept, the notes would be selected again after some later, unrelated change.
    pendingSelectionNotes.clear();
}

void NoteLabelSequence::selectNotesInRange(int start, int end)
{
    selection.reset();
    selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
    // An empty range, such as -1 to -1, leaves a selection object without notes, not a null
    // pointer.
    if (start == end)
        return;
    const auto now = juce::Time::currentTimeMillis();
    // Going from the last note down puts the indices in descending order, one reason why other
    // methods sort them first.
    for (int i = static_cast<int>(noteLabels.size()) - 1; i >= 0; --i)
    {
        const auto& note = noteLabels[static_cast<size_t>(i)]->getNote();
        if (!note.hasProperty("Clock") || !note.hasProperty("Duration"))
            continue;
        const std::int64_t clock = static_cast<int>(note["Clock"]);
        // The whole note must lie in the range. For 3840 to 5760, a note at 3840 lasting 1920 is
        // selected and one at 5280 lasting 960 is not, as it ends at 6240.
        if (clock >= start && clock + static_cast<int>(note["Duration"]) <= end)
            selection->select(i, noteLabels[static_cast<size_t>(i)].get(), now, true);
    }
}

// For edits whose written notes are not the ones to select afterwards. Without a selection, what
// was stored earlier stays.
void NoteLabelSequence::rememberSelectedNotes()
{
    if (selection == nullptr)
        return;
    pendingSelectionNotes.clear();
    for (auto* label : selection->getSelectedLabels())
        pendingSelectionNotes.push_back(label->getNote().createCopy());
}

void NoteLabelSequence::setFlagOfSelectedNotes(const juce::Identifier& property, bool on)
{
    // getSelectedLabels leaves out deleted labels, so with unequal sizes labels[k] and index k
    // would no longer belong together and the flag would reach the wrong note.
    if (selection == nullptr || selection->getSelectedIndices().size() != selection->getSelectedLabels().size())
        return;
    std::vector<int> indices;
    std::vector<juce::ValueTree> notes;
    const auto labels = selection->getSelectedLabels();
    for (size_t k = 0; k < labels.size(); ++k)
    {
        if (!labels[k]->getNote().isValid())
            continue;
        auto note = labels[k]->getNote().createCopy();
        // Switching off removes the property instead of storing false, because
        // drawArticulationMarks only tests whether the value is a boolean and would still draw the
        // mark.
        if (on)
            note.setProperty(property, true, nullptr);
        else
            note.removeProperty(property, nullptr);
        indices.push_back(static_cast<int>(selection->getSelectedIndices()[k]));
        notes.push_back(note);
    }
    pendingSelectionNotes = notes;
    wrapper->ChangeNotes(indices, notes);
}

// Returns copies in note order, so front and back are the first and last note of a slur. The
// indices go to written in the same order, without those outside the labels, as ChangeNotes gets
// the two lists as pairs.
std::vector<juce::ValueTree> NoteLabelSequence::selectedNotesWithoutSlurs(std::vector<int>& written) const
{
    auto indices = getSelectedIndices();
    std::sort(indices.begin(), indices.end());
    std::vector<juce::ValueTree> notes;
    for (int index : indices)
    {
        if (index < 0 || index >= static_cast<int>(noteLabels.size()))
            continue;
        auto note = noteLabels[static_cast<size_t>(index)]->getNote().createCopy();
        note.removeProperty("SlurStart", nullptr);
        note.removeProperty("SlurStop", nullptr);
        written.push_back(index);
        notes.push_back(note);
    }
    return notes;
}

void NoteLabelSequence::clearSlursOfSelectedNotes()
{
    if (selection == nullptr || selection->size() == 0)
        return;
    std::vector<int> written;
    auto notes = selectedNotesWithoutSlurs(written);
    pendingSelectionNotes = notes;
    wrapper->ChangeNotes(written, notes);
}

void NoteLabelSequence::slurSelectedNotes()
{
    if (selection == nullptr || selection->size() == 0)
        return;
    std::vector<int> written;
    auto notes = selectedNotesWithoutSlurs(written);
    if (notes.empty())
        return;
    // Inner notes lost their marks above, so the slur runs unbroken. A single selected note is
    // front and back at once and gets both marks, which drawSlurs joins into an arc under that
    // note.
    notes.front().setProperty("SlurStart", true, nullptr);
    notes.back().setProperty("SlurStop", true, nullptr);
    pendingSelectionNotes = notes;
    wrapper->ChangeNotes(written, notes);
}

void NoteLabelSequence::toggleSlurMark(int index, bool start)
{
    if (index < 0 || index >= static_cast<int>(noteLabels.size()))
        return;
    const juce::Identifier property = start ? "SlurStart" : "SlurStop";
    auto note = noteLabels[static_cast<size_t>(index)]->getNote().createCopy();
    if (note.hasProperty(property))
        note.removeProperty(property, nullptr);
    else
        note.setProperty(property, true, nullptr);
    // The marked note need not be selected, so the present selection is stored for the rebuild,
    // not the changed note.
    rememberSelectedNotes();
    wrapper->ChangeNotes({index}, {note});
}

void NoteLabelSequence::quantizeSelectedNotes()
{
    if (selection == nullptr || selection->size() == 0 ||
        selection->getSelectedIndices().size() != selection->getSelectedLabels().size())
        return;
    wrapper->QuantizeNotes(getSelectedIndices(), gridClocks());
}

// Puts the lyrics of the copied notes on consecutive notes, starting at the lowest selected index;
// pitch and timing stay.
void NoteLabelSequence::pasteLyrics(const Clipboard& clipboard)
{
    if (!isEditable())
        return;
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    if (kind != 0 || !tree.isValid() || tree.getNumChildren() == 0 || selection == nullptr || selection->size() == 0)
        return;
    std::vector<juce::ValueTree> sources;
    for (int c = 0; c < tree.getNumChildren(); ++c)
        sources.push_back(tree.getChild(c));
    // copySelection stores notes in selection order, so they are sorted by clock to give the
    // lyrics their sung order.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const juce::ValueTree& a, const juce::ValueTree& b)
                     { return static_cast<int>(a["Clock"]) < static_cast<int>(b["Clock"]); });
    const auto indices = getSelectedIndices();
    // The checks above leave at least one selected index, so there is a minimum to take.
    const int first = *std::min_element(indices.begin(), indices.end());
    std::vector<int> written;
    std::vector<juce::ValueTree> notes;
    // The number of copied notes decides, not the size of the selection: five lyrics pasted at
    // index 7 of 10 notes change notes 7, 8 and 9, and the other two are dropped.
    for (size_t k = 0; k < sources.size() && first + static_cast<int>(k) < static_cast<int>(noteLabels.size()); ++k)
    {
        const int index = first + static_cast<int>(k);
        auto note = noteLabels[static_cast<size_t>(index)]->getNote().createCopy();
        note.setProperty("Lyric", sources[k]["Lyric"], nullptr);
        // Without this the next pitch change in commitDrag would replace the pasted lyric with
        // solfege.
        note.removeProperty("DoReMi", nullptr);
        // The old lyric's phonemes must not be sung with the new lyric.
        note.removeProperty("PastAnalyzedPhoneme", nullptr);
        if (sources[k].hasProperty("PastAnalyzedPhoneme"))
            note.setProperty("PastAnalyzedPhoneme", sources[k]["PastAnalyzedPhoneme"], nullptr);
        written.push_back(index);
        notes.push_back(note);
    }
    pendingSelectionNotes = notes;
    wrapper->ChangeNotes(written, notes);
}

void NoteLabelSequence::scrollToShow(const NoteLabel& label, bool forward)
{
    const auto bounds = label.getBounds();
    const double v = getScrollDeltaToShow(bounds);
    // A view of 7680 clocks over 960 pixels has 8 clocks per pixel, so a label ending at 1000
    // scrolls by 40 * 8 = 320 clocks.
    const double clocksPerPixel =
        getWidth() > 0 ? (static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart) / getWidth()
                       : 0.0;
    double h = 0.0;
    if (forward && bounds.getRight() > getWidth())
        h = (bounds.getRight() - getWidth()) * clocksPerPixel;
    else if (!forward && bounds.getX() < 0)
        h = bounds.getX() * clocksPerPixel;
    if (h != 0.0 || v != 0.0)
        MainPanelScroll::scrollFrom(*this, static_cast<int>(h), v);
}

// Grows or shrinks the selection by one note, keeping the anchor at one end. From note 3, forward
// twice gives 3 to 5 with anchor 3; backward then drops 5 and 4, and once only 3 is left, the next
// step back adds 2.
void NoteLabelSequence::extendSelection(bool forward)
{
    if (selection == nullptr || selection->size() == 0)
        return;
    auto r = getSelectedIndices();
    std::sort(r.begin(), r.end());
    const int count = static_cast<int>(noteLabels.size());
    // The anchor is the end opposite to the direction of the first step. The calls below pass
    // false for resetAnchor, so it lasts until another kind of selection change resets it.
    if (selection->getAnchorIndex() == -1)
        selection->setAnchorIndex(forward ? r.front() : r.back());
    const int anchor = selection->getAnchorIndex();
    // deselectAt expects a position in selection order, not a note index: with indices 5, 3, 4,
    // note 3 is at position 1.
    const auto positionOf = [&](int index)
    {
        const auto& indices = selection->getSelectedIndices();
        return static_cast<int>(std::find(indices.begin(), indices.end(), index) - indices.begin());
    };
    const auto now = juce::Time::currentTimeMillis();
    if (forward)
    {
        if (anchor == r.front())
        {
            const int next = r.back() + 1;
            if (next < count)
            {
                selection->select(next, noteLabels[static_cast<size_t>(next)].get(), now, false);
                scrollToShow(*noteLabels[static_cast<size_t>(next)], true);
            }
        }
        else
        {
            // The anchor is not at the front, so a forward step gives up the first note and then
            // shows the one that follows it.
            selection->deselectAt(positionOf(r.front()), false);
            if (r.size() >= 2)
                scrollToShow(*noteLabels[static_cast<size_t>(r[1])], true);
        }
    }
    else
    {
        if (anchor == r.back())
        {
            if (r.front() > 0)
            {
                const int previous = r.front() - 1;
                selection->select(previous, noteLabels[static_cast<size_t>(previous)].get(), now, false);
                scrollToShow(*noteLabels[static_cast<size_t>(previous)], false);
            }
        }
        else
        {
            selection->deselectAt(positionOf(r.back()), false);
            if (r.size() >= 2)
                scrollToShow(*noteLabels[static_cast<size_t>(r[r.size() - 2])], false);
        }
    }
}

// Gives the vertical scroll in the panel's own unit. At the top it leaves room for the row above,
// where the phonemes are: a label 20 high at y = 10 scrolls by -10 pixels. At the bottom the label
// only has to fit: in a height of 400, y = 390 scrolls by 10.
double NoteLabelSequence::getScrollDeltaToShow(juce::Rectangle<int> bounds)
{
    const int height = getHeight();
    if (height <= 0)
        return 0.0;
    const double span = mainPanelStatus->bottom - mainPanelStatus->top;
    const int y = bounds.getY(), h = bounds.getHeight();
    if (y - h < 0)
        return span * (y - h) / height;
    if (y + h > height)
        return span * (y + h - height) / height;
    return 0.0;
}

void NoteLabelSequence::setEditingEnabled(bool enabled)
{
    if (!enabled)
    {
        // A selection or preview kept here could still be committed by a later mouse release.
        selection.reset();
        previewNote = {};
    }
    setEditable(enabled);
    for (auto& label : noteLabels)
    {
        // A double click opens the editor, a single click stays free for selecting, and the last
        // false makes a loss of focus keep the typed text.
        label->setEditable(false, enabled, false);
        label->setWantsKeyboardFocus(enabled);
        label->setFocusContainerType(enabled ? juce::Component::FocusContainerType::keyboardFocusContainer
                                             : juce::Component::FocusContainerType::none);
        // An accessibility handler may already exist for the former editing state; this makes JUCE
        // build a new one.
        label->invalidateAccessibilityHandler();
    }
}

// ---- Mouse and keyboard editing ----

int NoteLabelSequence::noteLabelIndexOf(const juce::Component* component) const
{
    // Compares with note labels alone, so phoneme labels, icons and the layer itself give -1,
    // which callers treat as empty area.
    for (size_t i = 0; i < noteLabels.size(); ++i)
        if (noteLabels[i].get() == component)
            return static_cast<int>(i);
    return -1;
}

void NoteLabelSequence::report(const juce::String& text)
{
    StatusBarContainer::report(*this, 1, text);
}

// A configured initial lyric wins; otherwise the lyric is the solfege syllable of the pitch in the
// key at that clock, or with no key offset when the setting is off.
juce::String NoteLabelSequence::lyricFor(int noteNumber, int clock) const
{
    if (initialLyric.isNotEmpty())
        return initialLyric;
    bool minor = false;
    int fifths = 0;
    keyAt(clock, minor, fifths);
    const int k = adjustBackgroundAndLyrics ? GetSolfegeKeyOffset(minor ? 1 : 0, fifths) : 0;
    return juce::String::fromUTF8(GetSolfegeLyric(noteNumber + k, !minor, wrapper->GetAnalyzerLanguage()).c_str());
}

int NoteLabelSequence::firstMeasureLength() const
{
    int beats = 4, beatType = 4;
    score->GetTimeSignatureTrack().GetTimeSignature(0, beats, beatType);
    // A whole note has 3840 clocks: 4/4 gives 3840, 3/4 gives 2880. A beat type of 0 gives 0
    // instead of a division by zero.
    return beatType != 0 ? beats * 3840 / beatType : 0;
}

int NoteLabelSequence::measureOneClock() const
{
    return static_cast<int>(score->GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value);
}

// Returns the clock as x and the key as a fraction in y. With height 400, rows of 20 and bottom
// key 48, y = 350 gives 50.5, inside the row that pitchToY(50) starts at 340. Positions outside
// the layer are clamped, so a drag past the edge reports the edge.
juce::Point<double> NoteLabelSequence::positionToPoint(juce::Point<float> position, bool snap)
{
    const KeyRows rows(*mainPanelStatus, getWidth(), getHeight());
    const double x = std::clamp(static_cast<double>(position.x), 0.0, static_cast<double>(getWidth()));
    const double y = std::clamp(static_cast<double>(position.y), 0.0, static_cast<double>(getHeight()));
    const double value = rows.rowHeight() > 0.0 ? (getHeight() - y) / rows.rowHeight() + rows.bottomKey() : 0.0;
    double clock = mainPanelStatus->viewStart;
    if (getWidth() > 0)
        clock += (static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart) / getWidth() * x;
    if (snap)
    {
        // Snaps to the nearest grid point: with a grid of 240, clock 1000 gives 4.17, rounded to
        // 4, so 960. A grid of 0 counts as 1.
        const double grid = gridClocks() == 0 ? 1.0 : static_cast<double>(gridClocks());
        clock = std::trunc(grid * std::round(clock / grid));
    }
    return {clock, value};
}

bool NoteLabelSequence::shouldSnap(const juce::MouseEvent&)
{
    return false;
}

void NoteLabelSequence::mouseEnter(const juce::MouseEvent& event)
{
    // Ctrl may have changed while the pointer was elsewhere, so the state the cursor depends on is
    // read again.
    ctrlKeyDown = event.mods.isCtrlDown();
}

void NoteLabelSequence::mouseMove(const juce::MouseEvent&)
{
    // The grid line that paint draws under the pointer has to follow it.
    repaint();
}

void NoteLabelSequence::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void NoteLabelSequence::setNoteSelected(int index, bool on, juce::int64 time)
{
    if (index < 0 || index >= static_cast<int>(noteLabels.size()))
        return;
    if (on)
    {
        if (selection == nullptr)
            selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
        // The last argument clears the anchor, so the next keyboard extension picks a new one.
        selection->select(index, noteLabels[static_cast<size_t>(index)].get(), time, true);
    }
    else if (selection != nullptr)
    {
        const auto& indices = selection->getSelectedIndices();
        const auto found = std::find(indices.begin(), indices.end(), index);
        if (found != indices.end())
            selection->deselectAt(static_cast<int>(found - indices.begin()), true);
    }
}

// Applies a click on a note to the selection: Shift fills a range, Ctrl toggles, and a plain click
// selects one note.
void NoteLabelSequence::handleSelectionClick(const juce::MouseEvent& e)
{
    const int i = noteLabelIndexOf(e.eventComponent);
    if (i < 0)
        return;
    const auto time = e.eventTime.toMilliseconds();
    if (e.mods.isShiftDown())
    {
        if (e.mods.isRightButtonDown())
            return;
        int lo = i, hi = i;
        // Finds the lowest selected note before the clicked one, not the nearest; the next loop
        // finds the highest after it. With 2 and 9 selected, Shift on 6 selects 3 to 5, 7, 8 and
        // 6, so 2 to 9 has no gaps.
        for (int k = 0; k < i; ++k)
            if (isSelected(k))
            {
                lo = k;
                break;
            }
        for (int k = static_cast<int>(noteLabels.size()) - 1; k > i; --k)
            if (isSelected(k))
            {
                hi = k;
                break;
            }
        for (int k = lo + 1; k < i; ++k)
            setNoteSelected(k, true, time);
        for (int k = i + 1; k < hi; ++k)
            setNoteSelected(k, true, time);
        setNoteSelected(i, true, time);
        return;
    }
    if (!e.mods.isCtrlDown())
    {
        // A press on a selected note keeps the whole selection, since it may be the start of a
        // drag of all these notes.
        if (isSelected(i))
            return;
        selection.reset();
        setNoteSelected(i, true, time);
        if (selection != nullptr && selection->size() == 1)
            auditionNote(noteLabels[static_cast<size_t>(i)]->getNote());
        return;
    }
    // The right button opens the context menu on release, so it must not toggle the note under it.
    if (!e.mods.isRightButtonDown())
        setNoteSelected(i, !isSelected(i), time);
}

// Starts a gesture. What is recorded here (anchor, Ctrl state, last drag point, whether the press
// hit the layer) is what the drag, release and paint methods work from.
void NoteLabelSequence::mouseDown(const juce::MouseEvent& event)
{
    // A press on a label arrives in the label's coordinates, while positionToPoint expects the
    // layer's.
    const auto e = event.getEventRelativeTo(this);
    lastDragPoint = positionToPoint(e.position, false);
    movedDuringPress = false;
    sendChangeMessage();
    // Commits an open phoneme text before the pressed label is looked up, because the write can
    // rebuild the labels.
    finishPhonemeEditing(false);
    // Ctrl is fixed at the press, so letting go of the key during a drag does not turn drawing
    // into selecting.
    alternateAtMouseDown = event.mods.isCtrlDown();
    anchorPoint = positionToPoint(e.position, false);
    pressOnSequence = event.eventComponent == this;
    const auto tool = controlPanelStatus->editTool;
    const int i = noteLabelIndexOf(event.eventComponent);
    if (alternateAtMouseDown || tool != 1)
    {
        // Comes before the click is handled, because a range change leads to
        // collectiveSelectedRangeChanged, which replaces the note selection.
        if (mainPanelStatus->GetCollectiveSelectedStart() != mainPanelStatus->GetCollectiveSelectedEnd())
            mainPanelStatus->SetCollectiveSelectedRange(-1, -1);
        if (isEditable() && i >= 0)
        {
            // The same test appears in mouseDrag and mouseUp; the three have to agree, or one
            // gesture would erase and edit at once.
            const bool erase = alternateAtMouseDown ? (tool == 2 || tool == 3) : tool == 4;
            if (erase)
            {
                if (!event.mods.isRightButtonDown() && !wrapper->DeleteNote(i))
                    report("Failed to delete note.");
            }
            else if (!alternateAtMouseDown && tool == 5)
                splitOrJoinNote(event);
            else
            {
                handleSelectionClick(event);
                repaint();
            }
        }
        else
        {
            // A press on empty area ends the selection; with a null selection, mouseUp takes the
            // branch that inserts a note.
            selection.reset();
            repaint();
        }
        return;
    }
    // Bulk selection in normal mode: a note selects its range in the collective selection.
    if (i >= 0 && !event.mods.isShiftDown())
        forwardSelectRangeOfNote(noteLabels[static_cast<size_t>(i)]->getNote());
    else
        forwardMouseDown(event);
}

void NoteLabelSequence::collectiveSelectedRangeChanged(MainPanelStatus& status)
{
    selectNotesInRange(status.GetCollectiveSelectedStart(), status.GetCollectiveSelectedEnd());
}

// Splits the note at the grid point nearest to the press, or joins it with a neighbour when that
// point is on or beyond one of its ends. False stands for an invalid note or a failed split; a
// click with nothing to join returns true.
bool NoteLabelSequence::splitOrJoinNote(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return true;
    const int i = noteLabelIndexOf(e.eventComponent);
    if (i < 0)
        return true;
    const auto& original = noteLabels[static_cast<size_t>(i)]->getNote();
    if (!original.isValid())
        return false;
    const int g = static_cast<int>(positionToPoint(e.getEventRelativeTo(this).position, true).x);
    const int l = original["Clock"], o = original["Duration"];
    // A note at 960 lasting 480 and split at 1200 becomes 960 and 1200, each lasting 240. A note
    // shorter than the grid may contain no grid point and then can only be joined.
    if (l < g && g < l + o)
    {
        auto first = original.createCopy();
        first.setProperty("Duration", g - l, nullptr);
        auto second = original.createCopy();
        second.setProperty("Clock", g, nullptr);
        second.setProperty("Duration", l + o - g, nullptr);
        // The second half gets a lengthening mark instead of the repeated lyric, and drops the
        // stored phonemes, which belong to the old lyric.
        second.setProperty("Lyric", wrapper->GetAnalyzerLanguage() == 0 ? juce::String::fromUTF8("ー") : "-", nullptr);
        second.removeProperty("PastAnalyzedPhoneme", nullptr);
        return wrapper->SplitNote(i, {first, second});
    }
    const auto track = score->GetNoteTrack().GetTree();
    if (g >= l + o)
    {
        if (i + 1 >= static_cast<int>(noteLabels.size()))
            return true;
        const auto next = track.getChild(i + 1);
        if (!next.isValid())
            return false;
        auto joined = original.createCopy();
        // Reaches from this note's start to the next one's end, so a gap between them is filled:
        // 960 and a next note at 1680 lasting 240 give 1920 - 960 = 960. Other properties stay
        // those of the clicked note.
        joined.setProperty("Duration", static_cast<int>(next["Clock"]) + static_cast<int>(next["Duration"]) - l,
                           nullptr);
        joined.setProperty("Lyric", original["Lyric"].toString() + next["Lyric"].toString(), nullptr);
        joined.removeProperty("PastAnalyzedPhoneme", nullptr);
        wrapper->JoinNotes({i, i + 1}, joined);
        return true;
    }
    // Here the grid point is at or before the note's start, so the note joins with the one before
    // it; the first note has none.
    if (i == 0)
        return true;
    const auto previous = track.getChild(i - 1);
    if (!previous.isValid())
        return false;
    const int c0 = previous["Clock"];
    auto joined = original.createCopy();
    joined.setProperty("Clock", c0, nullptr);
    // The end stays and the start moves back: a note at 960 lasting 480, joined with one at 480,
    // lasts 1440 - 480 = 960.
    joined.setProperty("Duration", l + o - c0, nullptr);
    joined.setProperty("Lyric", previous["Lyric"].toString() + original["Lyric"].toString(), nullptr);
    joined.removeProperty("PastAnalyzedPhoneme", nullptr);
    wrapper->JoinNotes({i - 1, i}, joined);
    return true;
}

void NoteLabelSequence::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEditable() || event.mods.isRightButtonDown())
        return;
    // Stays true once set, so returning to the press point still counts as a drag for mouseUp.
    if (event.getDistanceFromDragStart() > 0)
        movedDuringPress = true;
    const auto tool = controlPanelStatus->editTool;
    const bool a = alternateAtMouseDown;
    if (a ? (tool == 2 || tool == 3) : tool == 4)
    {
        eraseAlongDrag(event);
        return;
    }
    if (noteLabelIndexOf(event.eventComponent) >= 0)
    {
        // Tool 5 without Ctrl has already split or joined at the press, so dragging on moves
        // nothing.
        if (a || tool != 5)
            dragSelectedNotes(event);
    }
    else if (a)
    {
        // From empty area, Ctrl swaps the roles: the eraser tool selects by rectangle, and tools
        // 0, 1 and 5 draw a note.
        if (tool == 4)
            selectInRectangle(event);
        else if (tool == 0 || tool == 1 || tool == 5)
            updatePreviewNote(event);
    }
    else if (tool == 0 || tool == 5)
        selectInRectangle(event);
    else if (tool == 1)
        forwardMouseDrag(event);
    else if (tool == 2 || tool == 3)
        updatePreviewNote(event);
    repaint();
}

void NoteLabelSequence::dragSelectedNotes(const juce::MouseEvent& event)
{
    auto* label = dynamic_cast<NoteLabel*>(event.eventComponent);
    // A Ctrl press may just have deselected this label; then there is nothing to drag.
    if (selection == nullptr || label == nullptr || !selection->contains(label))
        return;
    const auto e = event.getEventRelativeTo(this);
    const auto c = positionToPoint(e.position, true);
    NoteLabelSelection::Point p{static_cast<int>(std::trunc(c.x)), static_cast<int>(std::trunc(c.y))};
    p.clock = std::max(p.clock, measureOneClock());
    const auto& note = label->getNote();
    const int grid = gridClocks() == 0 ? 1 : gridClocks();
    // Taken from the press, not the pointer, so the drag keeps its mode wherever the pointer goes.
    const int pressX = juce::roundToInt(event.mouseDownPosition.x);
    const auto pointer = NoteLabel::pointerAt(static_cast<int>(controlPanelStatus->editTool), alternateAtMouseDown,
                                              pressX, label->getWidth(), note["Clock"], note["Duration"], grid);
    int mode = NoteLabelSelection::move;
    // In a label 60 pixels wide each edge is min(20, 15) = 15 pixels, so a press at 10 drags the
    // start and one at 50 the end.
    if (pointer == NoteLabel::Pointer::startEdge || pointer == NoteLabel::Pointer::endEdge)
        mode = pressX < label->getWidth() / 2 ? NoteLabelSelection::startEdge : NoteLabelSelection::endEdge;
    // The anchor is snapped to the same grid as the pointer, so their distance is whole grid
    // steps: with a grid of 240, anchor 1000 becomes 960, a pointer at 1290 becomes 1200, and the
    // offset is 240.
    const NoteLabelSelection::Point anchor{static_cast<int>(std::trunc(grid * std::round(anchorPoint.x / grid))),
                                           static_cast<int>(std::trunc(anchorPoint.y))};
    selection->updateDrag(label, p, anchor, mode);
}

void NoteLabelSequence::updatePreviewNote(const juce::MouseEvent& event)
{
    const int grid = gridClocks() == 0 ? 1 : gridClocks();
    const int d = static_cast<int>(std::trunc(grid * std::round(anchorPoint.x / grid)));
    // A press whose grid point lies in the first measure draws nothing.
    if (d < firstMeasureLength())
        return;
    const auto c = positionToPoint(event.getEventRelativeTo(this).position, true);
    const int l = std::max(static_cast<int>(std::trunc(c.x)), measureOneClock());
    // Drawing to the left works too: a press at 5760 dragged to 4800 gives a note at 4800 lasting
    // 960.
    const int start = std::min(l, d), end = std::max(l, d);
    if (start == end)
        return;
    // The pitch follows the pointer's row, not the row of the press; rows are 12 above note
    // numbers and the result never goes below 0.
    const int n = std::max(0, static_cast<int>(std::trunc(c.y)) - 12);
    previewNote = CreateNoteTree(start, end - start, lyricFor(n, start).toStdString(), n, 0, 0, false, false, false,
                                 initialLyric.isEmpty());
}

namespace
{
// True when each segment has the other's ends strictly on opposite sides. Touching ends and
// parallel segments give a zero product and do not count, so eraseAlongDrag tests the end points
// separately.
bool segmentsCross(juce::Point<double> a, juce::Point<double> b, juce::Point<double> c, juce::Point<double> d)
{
    const auto cross = [](juce::Point<double> o, juce::Point<double> p, juce::Point<double> q)
    { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}
} // namespace

// Erases the notes crossed since the last drag event. It tests the stretch between the two points,
// not the new point alone, so a fast drag does not jump over short notes.
void NoteLabelSequence::eraseAlongDrag(const juce::MouseEvent& event)
{
    if (!lastDragPoint.has_value() || !movedDuringPress)
        return;
    const auto cur = positionToPoint(event.getEventRelativeTo(this).position, false);
    const auto prev = *lastDragPoint;
    // Goes from the last note down, since deleting note i leaves the indices below it unchanged.
    for (int i = static_cast<int>(noteLabels.size()) - 1; i >= 0; --i)
    {
        const auto bounds = noteLabels[static_cast<size_t>(i)]->getBounds().toFloat();
        const auto topLeft = positionToPoint(bounds.getTopLeft(), false);
        const auto bottomRight = positionToPoint(bounds.getBottomRight(), false);
        const double cLow = topLeft.x, cHigh = bottomRight.x;
        // Key values grow upwards while y grows downwards, so the label's bottom edge gives the
        // low value.
        const double vLow = bottomRight.y, vHigh = topLeft.y;
        // The right and top limits are excluded, so a point on the border of two adjoining notes
        // belongs to only one of them.
        const auto inside = [&](juce::Point<double> p)
        { return cLow <= p.x && p.x < cHigh && vLow <= p.y && p.y < vHigh; };
        const juce::Point<double> tl{cLow, vHigh}, tr{cHigh, vHigh}, br{cHigh, vLow}, bl{cLow, vLow};
        const bool hit = inside(cur) || inside(prev) || segmentsCross(prev, cur, tl, tr) ||
                         segmentsCross(prev, cur, tr, br) || segmentsCross(prev, cur, br, bl) ||
                         segmentsCross(prev, cur, bl, tl);
        if (hit && !wrapper->DeleteNote(i))
            report("Failed to delete note.");
    }
    lastDragPoint = cur;
}

void NoteLabelSequence::selectInRectangle(const juce::MouseEvent& event)
{
    const auto c = positionToPoint(event.getEventRelativeTo(this).position, false);
    // Built anew for each drag event, so notes the band no longer touches drop out.
    selection.reset();
    selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
    const double x0 = std::min(std::trunc(c.x), std::trunc(anchorPoint.x));
    const double w = std::abs(std::trunc(anchorPoint.x) - std::trunc(c.x));
    // Rows touched by the band: a corner in row r (values r to r + 1) reaches row r.
    const double rowLow = std::min(std::floor(c.y), std::floor(anchorPoint.y));
    const double rowHigh = std::max(std::floor(c.y), std::floor(anchorPoint.y));
    const double bandHeight = std::abs(c.y - anchorPoint.y);
    if (w <= 0 || bandHeight <= 0)
        return;
    const auto time = event.eventTime.toMilliseconds();
    for (int i = static_cast<int>(noteLabels.size()) - 1; i >= 0; --i)
    {
        const auto& note = noteLabels[static_cast<size_t>(i)]->getNote();
        if (!note.isValid())
            continue;
        const double l = static_cast<int>(note["Clock"]);
        const double g = static_cast<int>(note["Duration"]);
        const int row = displayKeyOf(GetNoteNumber(note));
        // Any overlap in time is enough, unlike selectNotesInRange: a band from 1000 to 1500 takes
        // a note at 1440 lasting 480. Corners at 50.2 and 52.7 take rows 50, 51 and 52.
        if (g > 0 && l < x0 + w && x0 < l + g && row >= rowLow && row <= rowHigh)
            selection->select(i, noteLabels[static_cast<size_t>(i)].get(), time, true);
    }
}

// Ends the gesture with the context menu, the insertion of a note or the commit of a drag, judged
// by the tool and the Ctrl state of the press.
void NoteLabelSequence::mouseUp(const juce::MouseEvent& event)
{
    lastDragPoint.reset();
    if (!isEditable())
        return;
    if (event.mods.isRightButtonDown() || event.mods.isPopupMenu())
    {
        showContextMenu(noteLabelIndexOf(event.eventComponent));
        return;
    }
    const auto tool = controlPanelStatus->editTool;
    const bool a = alternateAtMouseDown;
    const bool erase = a ? (tool == 2 || tool == 3) : tool == 4;
    // Drawing tools get here because a press on empty area cleared the selection. A rectangle drag
    // has made one and goes on to commitDrag, where the zero offset changes nothing.
    if (erase || selection == nullptr)
    {
        if (a ? (tool == 0 || tool == 1 || tool == 5) : (tool == 2 || tool == 3))
            if (!insertPreviewNote())
                report("Failed to insert the note.");
        previewNote = {};
        repaint();
        return;
    }
    if (movedDuringPress)
    {
        // Alt is read at the release, so it can still be pressed during the drag to make a copy.
        if (!commitDrag(event.mods.isAltDown()))
            report("Failed to change the note.");
        repaint();
    }
}

// Adds the drawn note or, after a plain click with the setting on, one note of grid length at the
// press point. False means that the wrapper refused the note; having nothing to insert counts as
// success.
bool NoteLabelSequence::insertPreviewNote()
{
    if (!previewNote.isValid())
    {
        if (!inputNoteOnClick)
            return true;
        const int g = gridClocks();
        const double divisor = g == 0 ? 1.0 : g;
        // Subtracting a quarter of the grid moves the switch to the next cell to three quarters of
        // a cell. With a grid of 480, a press at 5630 starts at 5280 and one at 5650 at 5760.
        const int start = static_cast<int>(std::trunc(g * std::round((anchorPoint.x - g / 4) / divisor)));
        if (start < firstMeasureLength())
            return true;
        const int n = std::max(0, static_cast<int>(std::trunc(anchorPoint.y)) - 12);
        previewNote = CreateNoteTree(start, g, lyricFor(n, start).toStdString(), n, 0, 0, false, false, false,
                                     initialLyric.isEmpty());
    }
    if (previewNote.hasType("Note") && static_cast<int>(previewNote["Duration"]) > 0)
    {
        const auto note = previewNote;
        pendingSelectionNotes = {note};
        if (!wrapper->AddNote(note))
        {
            // The refused note must not stay stored, or a later rebuild could select another note
            // at its clock.
            pendingSelectionNotes.clear();
            previewNote = {};
            return false;
        }
        auditionNote(note);
    }
    previewNote = {};
    return true;
}

// Writes the pending offset of the selection into the score. With tool 1 and no Ctrl at the press
// it moves the notes and adjustment values of the collective range together; otherwise it changes
// the selected notes one by one. A zero offset counts as success.
bool NoteLabelSequence::commitDrag(bool copy)
{
    if (selection == nullptr)
        return true;
    const auto indices = getSelectedIndices();
    const int mode = selection->getDragMode();
    const auto delta = selection->getDragDelta();
    const int dc = delta.clocks, dp = delta.noteSteps;
    if (dc == 0 && dp == 0)
        return true;
    if (alternateAtMouseDown || controlPanelStatus->editTool != 1)
    {
        if (mode != NoteLabelSelection::move && mode != NoteLabelSelection::startEdge &&
            mode != NoteLabelSelection::endEdge)
            return false;
        std::vector<int> written;
        std::vector<juce::ValueTree> notes;
        for (int index : indices)
        {
            auto note = score->GetNoteTrack().GetEvent(index);
            if (!note.isValid())
                continue;
            const int clock = note["Clock"], duration = note["Duration"];
            if (mode == NoteLabelSelection::move)
            {
                // The note number is split into octave and step: 61 becomes 5 and 1, and two steps
                // up 63 becomes 5 and 3.
                const int n = GetNoteNumber(note) + dp;
                note.setProperty("Clock", clock + dc, nullptr);
                note.setProperty("PitchOctave", n / 12, nullptr);
                note.setProperty("PitchStep", n % 12, nullptr);
                if (note["DoReMi"].isBool())
                {
                    bool minor = false;
                    int fifths = 0;
                    // The solfege syllable depends on the key, so the key is read at the clock the
                    // note moves to.
                    keyAt(clock + dc, minor, fifths);
                    const int k = adjustBackgroundAndLyrics ? GetSolfegeKeyOffset(minor ? 1 : 0, fifths) : 0;
                    note.setProperty(
                        "Lyric",
                        juce::String::fromUTF8(GetSolfegeLyric(n + k, !minor, wrapper->GetAnalyzerLanguage()).c_str()),
                        nullptr);
                    note.removeProperty("PastAnalyzedPhoneme", nullptr);
                }
            }
            else if (mode == NoteLabelSelection::startEdge)
            {
                // Both properties change together so that the end stays: 4800 lasting 480 with an
                // offset of 120 becomes 4680 lasting 600, and both end at 5280.
                note.setProperty("Clock", clock - dc, nullptr);
                note.setProperty("Duration", duration + dc, nullptr);
            }
            else
                note.setProperty("Duration", duration + dc, nullptr);
            written.push_back(index);
            notes.push_back(note);
        }
        if (notes.empty())
            return true;
        if (copy)
        {
            // A copy leaves the originals in place, so the unmoved notes are stored and the
            // selection goes by their clocks after the rebuild.
            rememberSelectedNotes();
            if (!wrapper->PasteNotes(notes))
                return false;
        }
        else
        {
            pendingSelectionNotes = notes;
            if (!wrapper->ChangeNotes(written, notes))
                return false;
        }
        if (notes.size() == 1)
            auditionNote(notes.front());
        return true;
    }
    juce::ValueTree tree("ClipboardValue");
    const std::pair<int, int> range{mainPanelStatus->GetCollectiveSelectedStart(),
                                    mainPanelStatus->GetCollectiveSelectedEnd()};
    if (!wrapper->CopyNotesAndAdjustmentValues(range, tree) || tree.getNumChildren() == 0)
        return false;
    // The piano roll's own note range (note numbers 4 to 103), not the MIDI numbers.
    if (!wrapper->MoveNotesAndAdjustmentValues(tree, dc, dp,
                                               {HVSingerWrapper::kLowestMovedNote, HVSingerWrapper::kMovedNoteLimit},
                                               {2.995732273553991, 8.77271977008}, adjustBackgroundAndLyrics))
        return false;
    // A copy passes the pair -1, -1, which stands for no range elsewhere in this class, in place
    // of the source range.
    const std::vector<std::pair<int, int>> ranges{copy ? std::pair<int, int>{-1, -1} : range};
    return wrapper->ReplaceNotesAndAdjustmentValues(ranges, tree, keepTempoFlag);
}

// Tells whether the selected notes can shift by d clocks without running into an unselected
// neighbour. A selected neighbour moves along and does not block. For a note at 960 lasting 480
// with an unselected note at 1440, d = 240 would end it at 1680, so the answer is false.
bool NoteLabelSequence::canMoveSelectionBy(int d)
{
    if (selection == nullptr)
        return true;
    const int count = static_cast<int>(noteLabels.size());
    for (int k : getSelectedIndices())
    {
        if (k < 0 || k >= count)
            continue;
        const auto& note = noteLabels[static_cast<size_t>(k)]->getNote();
        const std::int64_t clock = static_cast<int>(note["Clock"]);
        if (d <= 0)
        {
            if (k > 0)
            {
                const auto& q = noteLabels[static_cast<size_t>(k - 1)]->getNote();
                if (!isSelected(k - 1) && clock + d < static_cast<std::int64_t>(static_cast<int>(q["Clock"])) +
                                                          static_cast<int>(q["Duration"]))
                    return false;
            }
            else if (clock + d < measureOneClock())
                return false;
        }
        else if (k + 1 < count)
        {
            const auto& q = noteLabels[static_cast<size_t>(k + 1)]->getNote();
            if (!isSelected(k + 1) && static_cast<int>(q["Clock"]) < clock + static_cast<int>(note["Duration"]) + d)
                return false;
        }
    }
    return true;
}

// Moves the selection by one keyboard step: kinds 0 and 1 are one semitone up and down, 4 and 5 an
// octave, 2 and 3 one grid step left and right. A move that does not fit is refused whole, so the
// notes keep their distances.
void NoteLabelSequence::moveSelectedNotes(int kind)
{
    if (!isEditable() || selection == nullptr || selection->size() == 0)
        return;
    if (kind == 0 || kind == 1 || kind == 4 || kind == 5)
    {
        const int step = kind == 0 ? 1 : kind == 1 ? -1 : kind == 4 ? 12 : -12;
        // The selection reports display pitches (note number + 12).
        if (step > 0 && selection->getHighestNoteNumber() - 12 + step > 103)
            return;
        // A lowest display pitch of 17 is note 5: one step down to 4 is allowed, an octave down is
        // not.
        if (step < 0 && selection->getLowestNoteNumber() - 12 + step < 4)
            return;
        selection->setPendingMove(0, step);
        if (step > 0)
        {
            // On the panel's vertical axis a higher key has a smaller value, 0.01 per key. With
            // the highest at 72 and a step of 1, t = 0.5 - 0.59 = -0.09, and the view scrolls up
            // only when its top lies below that.
            const double t = 0.5 - (selection->getHighestNoteNumber() + step - 14) / 100.0;
            if (mainPanelStatus->top > t)
                MainPanelScroll::scrollFrom(*this, 0, t - mainPanelStatus->top);
        }
        else
        {
            // Counterpart for the lower edge: a lowest pitch of 60 and a step of -1 give 0.5 -
            // 0.43 = 0.07.
            const double u = 0.5 - (selection->getLowestNoteNumber() + step - 16) / 100.0;
            if (mainPanelStatus->bottom < u)
                MainPanelScroll::scrollFrom(*this, 0, u - mainPanelStatus->bottom);
        }
        commitDrag(false);
        return;
    }
    if (kind != 2 && kind != 3)
        return;
    const int g = gridClocks();
    const int d = kind == 2 ? -g : g;
    // Asked before the offset is set, so a blocked move neither scrolls nor leaves an offset
    // behind for the outlines.
    if (!canMoveSelectionBy(d))
        return;
    selection->setPendingMove(d, 0);
    // Scrolls by the same distance as the move: with the view and the earliest note both at 4800,
    // a step of -240 moves the view back by 240.
    if (kind == 2 && mainPanelStatus->viewStart >= static_cast<std::int64_t>(selection->getEarliestClock()) + d)
        MainPanelScroll::scrollFrom(*this, d, 0.0);
    if (kind == 3 && static_cast<std::int64_t>(selection->getLatestEndClock()) + d >= mainPanelStatus->viewEnd)
        MainPanelScroll::scrollFrom(*this, d, 0.0);
    commitDrag(false);
}

// ---- Painting ----

namespace
{
struct Line
{
    float x1, y1, x2, y2;
};

// Draws each line as an arc that hangs below its ends, all in one path with one stroke.
void strokeCurves(juce::Graphics& g, const std::vector<Line>& lines, float rowHeight)
{
    juce::Path path;
    for (const auto& l : lines)
    {
        const float cx = std::clamp((l.x1 + l.x2) / 2 + (l.y1 - l.y2) / 2, std::min(l.x1, l.x2), std::max(l.x1, l.x2));
        const float cy = std::min((l.y1 + l.y2) / 2 + (l.x2 - l.x1) / 2, std::max(l.y1, l.y2) + 10 * rowHeight);
        path.startNewSubPath(l.x1, l.y1);
        path.quadraticTo(cx, cy, l.x2, l.y2);
    }
    if (!path.isEmpty())
        g.strokePath(path, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool isTrue(const juce::ValueTree& note, const char* property)
{
    const auto value = note[property];
    return value.isBool() && static_cast<bool>(value);
}
} // namespace

// Pairs slur marks in one pass over the notes. A start opens a slur and the next stop closes it;
// marks without a partner become short red stubs. Notes outside the view take part too, since a
// slur may begin to the left of it.
void NoteLabelSequence::drawSlurs(juce::Graphics& g)
{
    const KeyRows rows(*mainPanelStatus, getWidth(), getHeight());
    if (!rows.valid())
        return;
    const auto rowHeight = static_cast<float>(rows.rowHeight());
    const juce::Rectangle<float> area(0, 0, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    const auto visible = [&](const Line& l) { return area.intersects(juce::Line<float>(l.x1, l.y1, l.x2, l.y2)); };
    std::vector<Line> slurs, unmatched;
    bool open = false;
    juce::Point<float> openStart;
    Line stub{};
    for (const auto& label : noteLabels)
    {
        const auto& note = label->getNote();
        if (!note.isValid())
            continue;
        const int clock = note["Clock"], duration = note["Duration"];
        const auto x1 = static_cast<float>(rows.xOf(clock));
        const auto x2 = static_cast<float>(rows.xOf(static_cast<double>(clock) + duration));
        const auto y = static_cast<float>(pitchToY(displayKeyOf(GetNoteNumber(note))) + rows.rowHeight());
        if (isTrue(note, "SlurStart"))
        {
            // A second start before a stop leaves the first one without a partner, so its stub is
            // kept before being overwritten.
            if (open)
                unmatched.push_back(stub);
            stub = {x1, y, (x1 + x2) / 2, y + (x2 - x1)};
            openStart = {x1, y};
            open = true;
        }
        if (isTrue(note, "SlurStop"))
        {
            // The start was handled just above, so a note with both marks gets an arc from its own
            // start to its own end. A stop alone gives a stub from the middle of the note to its
            // end.
            const Line line = open ? Line{openStart.x, openStart.y, x2, y} : Line{(x1 + x2) / 2, y + (x2 - x1), x2, y};
            if (visible(line))
                (open ? slurs : unmatched).push_back(line);
            open = false;
        }
    }
    if (open)
        unmatched.push_back(stub);
    const float alpha = isEnabled() ? 1.0f : 0.3f;
    g.setColour(findColour(juce::Label::textColourId).withAlpha(alpha));
    strokeCurves(g, slurs, rowHeight);
    g.setColour(juce::Colour(0xffff0000).withAlpha(alpha));
    strokeCurves(g, unmatched, rowHeight);
}

void NoteLabelSequence::drawArticulationMarks(juce::Graphics& g)
{
    // The cast picks the overload that takes 0 to 255; 76 is close to the 0.3 used for the slurs
    // of a disabled roll.
    g.setColour(findColour(juce::Label::textColourId).withAlpha(static_cast<juce::uint8>(isEnabled() ? 255 : 76)));
    for (const auto& label : noteLabels)
    {
        const auto& note = label->getNote();
        if (!label->isVisible() || !note.isValid() || !label->getBounds().intersects(getLocalBounds()))
            continue;
        const auto b = label->getBounds().toFloat();
        const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
        if (note["Breath"].isBool())
        {
            // The two lines form a V whose tip is on the note's top right corner.
            g.drawLine(x + w - 5, y - 12, x + w, y, 1.5f);
            g.drawLine(x + w, y, x + w + 5, y - 12, 1.5f);
        }
        // Running y for the marks under the note: the staccato dot takes 5 pixels and a gap of 2,
        // so an accent on the same note moves down by 7 and does not cover it.
        float below = y + h + 2;
        if (note["Staccato"].isBool())
        {
            g.fillEllipse(x + (w - 5) / 2, below, 5, 5);
            below += 7;
        }
        if (note["Accent"].isBool())
        {
            const float left = x + (w - 12) / 2;
            g.drawLine(left, below, left + 12, below + 5, 1.5f);
            g.drawLine(left + 12, below + 5, left, below + 10, 1.5f);
        }
    }
}

// Runs after the labels have painted, so outlines and bands stay visible on top of the notes. An
// open phoneme edit hides them all.
void NoteLabelSequence::paintOverChildren(juce::Graphics& g)
{
    if (isEditingPhonemes())
        return;
    drawDragOutlines(g);
    drawNotePreview(g);
    drawSelectionRectangle(g);
    if (isEnabled())
        paintSelection(g, getHeight());
}

void NoteLabelSequence::drawDragOutlines(juce::Graphics& g)
{
    if (selection == nullptr)
        return;
    const double span = static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart;
    if (span <= 0)
        return;
    const auto delta = selection->getDragDelta();
    // A layer 960 pixels wide that shows 7680 clocks turns an offset of 480 into 60 pixels. Note
    // steps are negated below, because higher notes have a smaller y.
    const int dx = static_cast<int>(getWidth() / span * delta.clocks);
    const int dy = static_cast<int>(getVerticalScale() * -delta.noteSteps);
    g.setColour(findColour(26));
    for (auto* label : selection->getSelectedLabels())
    {
        if (!label->isVisible())
            continue;
        const auto b = label->getBounds();
        switch (selection->getDragMode())
        {
        case NoteLabelSelection::move:
            g.drawRect(b.getX() + dx, b.getY() + dy, b.getWidth(), b.getHeight(), 1);
            break;
        case NoteLabelSelection::startEdge:
            // Shifts the left side by dx and widens by the same amount, so the right side stays,
            // just as commitDrag keeps the note's end.
            g.drawRect(b.getX() - dx, b.getY(), std::max(0, b.getWidth() + dx), b.getHeight(), 1);
            break;
        case NoteLabelSelection::endEdge:
            g.drawRect(b.getX(), b.getY(), std::max(0, b.getWidth() + dx), b.getHeight(), 1);
            break;
        default:
            break;
        }
    }
}

void NoteLabelSequence::drawNotePreview(juce::Graphics& g)
{
    if (!previewNote.isValid())
        return;
    const double span = static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart;
    if (span <= 0)
        return;
    const double scale = getWidth() / span;
    const int x =
        static_cast<int>(std::floor(scale * (static_cast<int>(previewNote["Clock"]) - mainPanelStatus->viewStart)));
    const int y = static_cast<int>(pitchToY(displayKeyOf(GetNoteNumber(previewNote))));
    const int w = static_cast<int>(std::floor(scale * static_cast<int>(previewNote["Duration"])));
    const int h = static_cast<int>(getVerticalScale());
    if (x + w < 0 || x >= getWidth() || y + h < 0 || y >= getHeight())
        return;
    g.setColour(findColour(26));
    // Cut to the layer, so a preview that runs past the view still shows a closed outline at the
    // border.
    g.drawRect(juce::Rectangle<int>(x, y, w, h).getIntersection(getLocalBounds()), 1);
}

void NoteLabelSequence::drawSelectionRectangle(juce::Graphics& g)
{
    const auto tool = controlPanelStatus->editTool;
    const bool a = alternateAtMouseDown;
    const bool selecting = (a ? tool == 4 : tool == 0) || (tool == 5 && !a);
    // Shows the band in the cases where mouseDrag selects by rectangle. Tool 5 also needs a press
    // on the layer itself, because on a note it splits or joins.
    if (!selecting || (tool == 5 && !pressOnSequence))
        return;
    std::optional<juce::Point<float>> pointer;
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (source.isDragging() && under != nullptr && (under == this || isParentOf(under)))
            pointer = getLocalPoint(nullptr, source.getScreenPosition());
    }
    if (!pointer.has_value())
        return;
    // A pending offset means that notes are being dragged, so no band is shown.
    if (selection != nullptr && !(selection->getDragDelta() == NoteLabelSelection::Delta{}))
        return;
    const auto c = positionToPoint(*pointer, false);
    const KeyRows rows(*mainPanelStatus, getWidth(), getHeight());
    // The anchor is kept as clock and key, so the band stays on its notes when the view scrolls
    // during the drag.
    const double xa = rows.xOf(anchorPoint.x), xb = rows.xOf(c.x);
    // The band's corners are the press point and the pointer.
    const auto yOf = [&](double value) { return getHeight() - (value - rows.bottomKey()) * rows.rowHeight(); };
    const double ya = yOf(anchorPoint.y), yb = yOf(c.y);
    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(128)));
    g.fillRect(
        juce::Rectangle<double>(std::min(xa, xb), std::min(ya, yb), std::abs(xa - xb), std::abs(ya - yb)).toFloat());
}

// ---- Clipboard ----

void NoteLabelSequence::deleteSelection()
{
    if (selection == nullptr || selection->getSelectedIndices().empty())
        return;
    auto indices = getSelectedIndices();
    // Highest first, so that the remaining indices stay valid.
    std::sort(indices.begin(), indices.end(), std::greater<>());
    if (!wrapper->DeleteNotes(indices))
        report("Failed to delete note.");
}

// Copies the notes in selection order as clipboard kind 0, the kind that pasteAt and pasteLyrics
// accept. Without a valid note the clipboard keeps its content.
void NoteLabelSequence::copySelection(Clipboard& clipboard)
{
    if (selection == nullptr || selection->size() == 0)
        return;
    juce::ValueTree tree("ClipboardValue");
    for (auto* label : selection->getSelectedLabels())
        if (label->getNote().isValid())
            tree.appendChild(label->getNote().createCopy(), nullptr);
    if (tree.getNumChildren() > 0)
        clipboard.Set(0, tree, {});
}

// Pastes the copied notes with the earliest at the given time and the others at their old
// distances. Clocks 960 and 1440 pasted at 5000 land on 5000 and 5480.
void NoteLabelSequence::pasteAt(Clipboard& clipboard, double seconds)
{
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    if (kind != 0 || !tree.isValid() || tree.getNumChildren() == 0)
        return;
    // The target is rounded to a multiple of 40 clocks below: 5010 gives 125.25, rounded to 125,
    // so 5000.
    const double clock = static_cast<double>(score->GetTempoTrack().SecondsToClock(Seconds{seconds}).value);
    // The first measure is never sung, so a paste never starts inside it.
    const auto target =
        std::max<std::int64_t>(static_cast<std::int64_t>(40 * std::round(clock / 40)), measureOneClock());
    // The clipboard need not be in clock order, so the earliest note is searched for, not taken
    // from the front.
    std::int64_t earliest = static_cast<int>(tree.getChild(0)["Clock"]);
    for (int c = 1; c < tree.getNumChildren(); ++c)
        earliest = std::min<std::int64_t>(earliest, static_cast<int>(tree.getChild(c)["Clock"]));
    std::vector<juce::ValueTree> notes;
    for (int c = 0; c < tree.getNumChildren(); ++c)
    {
        auto note = tree.getChild(c).createCopy();
        // The target is 64 bits wide, so the sum cannot overflow before it is clamped.
        note.setProperty("Clock", ClampToClockRange(static_cast<int>(note["Clock"]) + target - earliest), nullptr);
        notes.push_back(note);
    }
    pendingSelectionNotes = notes;
    wrapper->PasteNotes(notes);
    if (notes.size() == 1)
        auditionNote(notes.front());
}

// Notes that are already selected are skipped by select and keep their places at the front of the
// selection order.
void NoteLabelSequence::selectAll()
{
    if (selection == nullptr)
        selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
    const auto now = juce::Time::currentTimeMillis();
    for (size_t i = 0; i < noteLabels.size(); ++i)
        selection->select(static_cast<int>(i), noteLabels[i].get(), now, true);
    repaint();
}
