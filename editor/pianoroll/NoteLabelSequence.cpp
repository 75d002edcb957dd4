#include "editor/pianoroll/NoteLabelSequence.h"
#include "editor/pianoroll/KeyRows.h"
#include "editor/pianoroll/PianoKeysAudioSource.h"

#include "editor/shell/settings/Config.h"
#include "editor/shell/settings/ConstantTables.h"
#include "editor/shell/widgets/MainPanelScroll.h"

#include "document/LyricRules.h"
#include "document/ParameterTrees.h"

#include <cmath>

namespace
{
constexpr int iconSize = 22;
constexpr int iconGap = 2;
constexpr float phonemeFontHeight = 16.0f;
constexpr int paletteRowHeight = 40;
constexpr int paletteButtonsPerRow = 12;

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
    if (keyboardState != nullptr)
        keyboardState->allNotesOff(0);
    readSettings();
    updateNoteLabels();
    phonemePanel.setLanguage(wrapper->GetAnalyzerLanguage());
    addChildComponent(phonemePanel);
    addChildComponent(phonemeEditor);
    phonemeEditor.onReturnKey = [this] { finishPhonemeEditing(false); };
    phonemeEditor.onEscapeKey = [this] { finishPhonemeEditing(true); };
    applyPhonemeEditorColours();
    score->addChangeListener(this);
}

NoteLabelSequence::~NoteLabelSequence()
{
    if (keyboardState != nullptr)
        keyboardState->allNotesOff(0);
    finishPhonemeEditing(true);
    score->removeChangeListener(this);
    selection.reset();
    for (auto& label : noteLabels)
        if (label != nullptr)
            detach(*label);
    for (auto& label : phonemeLabels)
        if (label != nullptr)
            label->removeMouseListener(this);
}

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

void NoteLabelSequence::applyPhonemeEditorColours()
{
    phonemeEditor.setColour(juce::TextEditor::backgroundColourId, findColour(26));
    phonemeEditor.setColour(juce::TextEditor::outlineColourId, findColour(26));
    phonemeEditor.setColour(juce::TextEditor::focusedOutlineColourId, findColour(25));
    phonemeEditor.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    phonemeEditor.setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::black);
}

void NoteLabelSequence::detach(NoteLabel& label)
{
    label.removeMouseListener(this);
}

void NoteLabelSequence::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != score)
        return;
    finishPhonemeEditing(true);
    updateNoteLabels();
    layoutLabels();
    repaint();
}

void NoteLabelSequence::updateNoteLabels()
{
    selection.reset();
    const auto notes = score->GetNoteTrack().GetTree();
    const int n = notes.getNumChildren();
    for (size_t i = static_cast<size_t>(n); i < noteLabels.size(); ++i)
        if (noteLabels[i] != nullptr)
            detach(*noteLabels[i]);
    for (size_t i = static_cast<size_t>(n); i < phonemeLabels.size(); ++i)
        if (phonemeLabels[i] != nullptr)
            phonemeLabels[i]->removeMouseListener(this);
    noteLabels.resize(static_cast<size_t>(n));
    phonemeLabels.resize(static_cast<size_t>(n));

    const bool lightBackground = Config::getInstance().getAdjustScreenBackgroundType() != 0;
    const int language = wrapper->GetAnalyzerLanguage();
    for (int i = 0; i < n; ++i)
    {
        const auto note = notes.getChild(i);
        auto& label = noteLabels[static_cast<size_t>(i)];
        if (label != nullptr)
            label->setNote(note.createCopy(), language);
        else
        {
            label = std::make_unique<NoteLabel>(note.createCopy(), isEditable(), controlPanelStatus, language);
            label->setLightBackground(lightBackground);
            label->repaint();
            label->addMouseListener(this, false);
            addAndMakeVisible(*label);
        }
        label->setEnabled(isEnabled());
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
    updateSingingExpressionIcons();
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
            const auto value = note[names[e].identifier];
            if (!value.isBool() || !static_cast<bool>(value))
                continue;
            const auto xml = juce::XmlDocument::parse(artwork[e].svg);
            if (xml == nullptr)
                continue;
            auto drawable = juce::Drawable::createFromSVG(*xml);
            if (drawable != nullptr)
                drawable->replaceColour(juce::Colours::white, textColour);
            auto icon = std::make_unique<CustomDrawableComponent>(std::move(drawable));
            addAndMakeVisible(*icon);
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
                    if (displayLanguageMatch || (description.language.contains("en") && !applied))
                    {
                        icon->setTooltip(juce::translate(name) + ":\n" + description.text);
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

double NoteLabelSequence::pitchToY(double displayPitch)
{
    const KeyRows rows(*mainPanelStatus, getWidth(), getHeight());
    return rows.height - rows.rowHeight() * (displayPitch - rows.bottomKey() + 1.0);
}

void NoteLabelSequence::layoutLabels()
{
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
            const int left = roundEven(std::min(x1, x2));
            const int top = roundEven(std::min(yTop, yBottom));
            const int width = roundEven(std::abs(x1 - x2));
            const int height = roundEven(std::abs(yTop - yBottom));
            label.setBounds(left, top, width, height);
            phonemeLabels[i]->setBounds(left, roundEven(std::min(yTop, yBottom) - rowHeight), width, height);

            auto& icons = expressionIcons[i];
            const int m = static_cast<int>(icons.size());
            const int y = top - static_cast<int>(phonemeFontHeight) - iconSize;
            int remaining = std::min(width, (iconSize + iconGap) * m - iconGap);
            int x = left + roundEven((width - remaining) / 2.0);
            for (auto& icon : icons)
            {
                if (remaining < iconSize)
                {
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

void NoteLabelSequence::startPhonemeEditing(PhonemeLabel* label)
{
    if (label == nullptr)
        return;
    phonemePanel.setLanguage(wrapper->GetAnalyzerLanguage());
    phonemePanel.setVisible(true);
    phonemeEditor.setVisible(true);
    phonemeEditor.setText(label->getText(), true);
    editedPhonemeLabel = label;
    layoutLabels();
    const auto overlap = label->getBounds().getIntersection(phonemePanel.getBounds());
    if (overlap.getWidth() > 0 && overlap.getHeight() > 0)
    {
        const int pixels =
            overlap.getHeight() / 2 + overlap.getY() - std::max(0, getHeight() - phonemePanel.getHeight()) / 2;
        const double span = mainPanelStatus->bottom - mainPanelStatus->top;
        if (getHeight() > 0)
            MainPanelScroll::scrollFrom(*this, 0, pixels * span / getHeight());
    }
    phonemeEditor.grabKeyboardFocus();
}

void NoteLabelSequence::finishPhonemeEditing(bool cancel)
{
    if (!cancel && editedPhonemeLabel != nullptr)
    {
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
            const bool bracketed = open >= 0 && close >= 1 && open < close;
            const juce::String current = bracketed ? lyric.substring(open + 1, close) : note["Phoneme"].toString();
            const int language = wrapper->GetAnalyzerLanguage();
            if (text.isNotEmpty() && text != current && IsValidPhonemes(text.toStdString(), language))
            {
                const juce::String base = bracketed ? lyric.substring(0, open) : lyric;
                note.setProperty("Lyric", base + "[" + text + "]", nullptr);
                note.removeProperty("DoReMi", nullptr);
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

void NoteLabelSequence::keyAt(int clock, bool& minor, int& fifths) const
{
    minor = false;
    fifths = 0;
    if (!adjustBackgroundAndLyrics)
        return;
    int index = -1;
    score->GetKeyTrack().GetEventAt(clock, index);
    int markClock = 0, mode = 0;
    if (index >= 0 && score->GetKeyTrack().GetKey(index, markClock, mode, fifths))
        minor = mode == 1;
    else
        fifths = 0;
}

void NoteLabelSequence::auditionNote(const juce::ValueTree& note)
{
    if (keyboardState == nullptr || !wrapper->GetVoiceInformation().isValid() || !playSoundWhenEditingNote)
        return;
    keyboardState->allNotesOff(0);
    bool minor = false;
    int fifths = 0;
    keyAt(note["Clock"], minor, fifths);
    sendAuditionNoteOn(*keyboardState, pianoKeySoundType, displayKeyOf(GetNoteNumber(note)), 0.1f, minor, fifths);
}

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

void NoteLabelSequence::pianoKeyDoubleClicked(int)
{
    // Selecting the notes of a key comes with the editing work; a double click plays nothing.
}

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

void NoteLabelSequence::mouseDown(const juce::MouseEvent& event)
{
    finishPhonemeEditing(false);
    alternateAtMouseDown = event.mods.isCtrlDown();
}

void NoteLabelSequence::focusLost(FocusChangeType)
{
    if (editedPhonemeLabel != nullptr)
        finishPhonemeEditing(false);
}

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
    selection.reset();
    finishPhonemeEditing(true);
    for (auto& label : noteLabels)
        label->setEnabled(isEnabled());
}

void NoteLabelSequence::paint(juce::Graphics& g)
{
    // "..." where a note's icons do not fit.
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
    for (const auto& icons : expressionIcons)
        for (const auto& icon : icons)
            if (!icon->isVisible())
            {
                g.drawText("...", icon->getBounds(), juce::Justification::centredLeft, true);
                break;
            }
}

void NoteLabelSequence::resized()
{
    layoutLabels();
}
