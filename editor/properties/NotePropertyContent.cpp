/*
 * Edits one note through a private copy of its tree. The constructor fills the controls from the
 * copy; each control callback writes its change into the copy and ends in commitNote, which looks
 * the note up in the score again and hands the whole copy to the wrapper. The clock read at
 * construction identifies the note, while the index is only a first guess. An invalid tree marks
 * an unusable note, and the callbacks return early on it.
 */
#include "editor/properties/NotePropertyContent.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/widgets/StatusBarContainer.h"

#include "document/LyricRules.h"

#include <algorithm>

namespace
{
const char* const noteNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
// The order has to match attributeToggles and attributeIdentifiers, since one index k addresses
// all three, and resized places the toggles by the same numbers.
const char* const attributeTexts[] = {"Accent", "Staccato", "Breath", "Slur start", "Slur end"};
const char* const invalidExpressionText =
    "This singing expression is invalid for the currently selected voice library.";
constexpr float editorFontSize = 15.0f;

juce::String fromUtf8(const std::string& text)
{
    // Decodes explicitly as UTF-8, because juce::String's plain char constructor expects ASCII and
    // would spoil lyrics in other scripts.
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

// The result doubles as the item id in pitchBox: octave 5 and step 1 give 61.
int noteNumberOf(const juce::ValueTree& note)
{
    return static_cast<int>(note["PitchOctave"]) * 12 + static_cast<int>(note["PitchStep"]);
}
} // namespace

NotePropertyContent::NotePropertyContent(HVSingerWrapper* wrapper, const juce::ValueTree& source, int index,
                                         std::vector<SpecialSymbolInformation> expressions)
    : wrapper(wrapper), note(source.createCopy()), noteIndex(index), voiceExpressions(std::move(expressions))
{
    // Leaves before any child or listener is added. The destructor still works then, as removing a
    // listener that was never added does nothing.
    if (!note.isValid() || noteIndex < 0)
    {
        note = juce::ValueTree();
        return;
    }
    noteClock = note["Clock"];

    for (auto* label : {&soundLabel, &pitchLabel, &lyricLabel, &phonemeLabel, &attributeLabel, &expressionLabel})
        addAndMakeVisible(*label);

    const auto& table = SpecialSymbolNames();
    for (const auto& entry : table)
    {
        const bool isSupported = supports(entry.displayName);
        // An expression the voice lacks is still listed, in red, if the note carries it, so that
        // it can be switched off.
        if (!isSupported && !note.hasProperty(entry.identifier))
            continue;
        auto toggle = std::make_unique<juce::ToggleButton>();
        addAndMakeVisible(*toggle);
        // The state is set without notification and before the listener is added, so filling the
        // controls commits nothing.
        toggle->setToggleState(note.hasProperty(entry.identifier), juce::dontSendNotification);
        toggle->addListener(this);
        if (!isSupported)
            toggle->setColour(juce::ToggleButton::textColourId, juce::Colour(0xffff0000));
        // Both vectors grow together: identifier k belongs to toggle k, and buttonClicked relies
        // on it.
        expressionIdentifiers.push_back(entry.identifier);
        expressionToggles.push_back(std::move(toggle));
    }

    const int offset = Config::getInstance().getDisplayMiddleC();
    // Item ids are note numbers, from high to low, each column ending on a C. The first column
    // runs from 103 (G) down to 96 (C), the last from 11 (B) to 4 (E).
    for (int n = 103; n >= 4; --n)
    {
        pitchBox.addItem(juce::String(noteNames[n % 12]) + juce::String(n / 12 - offset), n);
        if (n % 12 == 0)
            pitchBox.getRootMenu()->addColumnBreak();
    }
    pitchBox.setSelectedId(noteNumberOf(note), juce::dontSendNotification);

    lyricEditor.setFont(editorFontSize);
    lyricEditor.setText(fromUtf8(GetLyricTextPart(note["Lyric"].toString().toStdString())), false);
    phonemeEditor.setFont(editorFontSize);
    // Zero means no length limit; only the character set is restricted.
    phonemeEditor.setInputRestrictions(0, kTypedPhonemeCharacters);
    phonemeEditor.setText(note["Phoneme"].toString(), false);

    for (size_t k = 0; k < attributeToggles.size(); ++k)
    {
        attributeToggles[k].setToggleState(note.hasProperty(attributeIdentifiers[k]), juce::dontSendNotification);
        addAndMakeVisible(attributeToggles[k]);
        attributeToggles[k].addListener(this);
    }
    addAndMakeVisible(pitchBox);
    addAndMakeVisible(lyricEditor);
    addAndMakeVisible(phonemeEditor);
    pitchBox.addListener(this);
    lyricEditor.addListener(this);
    phonemeEditor.addListener(this);
    translateTexts();

    const int count = static_cast<int>(expressionToggles.size());
    // Comes last because it triggers resized, which places the toggles made above. With 3
    // expressions the height is (75 + 25) / 2 + 230 = 280, exactly where the second toggle row
    // ends.
    setSize(270, (count * 25 + 25) / 2 + 230);
}

NotePropertyContent::~NotePropertyContent()
{
    for (auto& toggle : expressionToggles)
        toggle->removeListener(this);
    for (auto& toggle : attributeToggles)
        toggle.removeListener(this);
    pitchBox.removeListener(this);
    lyricEditor.removeListener(this);
    phonemeEditor.removeListener(this);
}

// Compares with the untranslated display name, so never pass it a text that went through TRANS.
bool NotePropertyContent::supports(const juce::String& displayName) const
{
    return std::any_of(voiceExpressions.begin(), voiceExpressions.end(),
                       [&](const SpecialSymbolInformation& s) { return s.name == displayName; });
}

void NotePropertyContent::translateTexts()
{
    soundLabel.setText(TRANS("Sound"), juce::dontSendNotification);
    pitchLabel.setText(TRANS("Pitch"), juce::dontSendNotification);
    lyricLabel.setText(TRANS("Lyric"), juce::dontSendNotification);
    phonemeLabel.setText(TRANS("Phoneme"), juce::dontSendNotification);
    attributeLabel.setText(TRANS("Attribute"), juce::dontSendNotification);
    expressionLabel.setText(TRANS("Singing Expression"), juce::dontSendNotification);
    for (size_t k = 0; k < attributeToggles.size(); ++k)
        attributeToggles[k].setButtonText(TRANS(attributeTexts[k]));
    const auto& table = SpecialSymbolNames();
    for (size_t k = 0; k < expressionToggles.size(); ++k)
    {
        // The toggles cover only part of the table, so k is no table index and the entry is found
        // by identifier.
        const auto entry =
            std::find_if(table.begin(), table.end(),
                         [&](const SpecialSymbolName& e) { return e.identifier == expressionIdentifiers[k]; });
        if (entry == table.end())
            continue;
        expressionToggles[k]->setButtonText(TRANS(entry->displayName));
        expressionToggles[k]->setTooltip(supports(entry->displayName) ? juce::String() : TRANS(invalidExpressionText));
    }
}

void NotePropertyContent::lookAndFeelChanged()
{
    if (!note.isValid())
        return;
    translateTexts();
    const auto colour = findColour(juce::Label::textColourId);
    for (auto* editor : {&lyricEditor, &phonemeEditor})
    {
        editor->setColour(juce::TextEditor::textColourId, colour);
        // Setting the colour affects only text inserted later; the text already shown has to be
        // recoloured separately.
        editor->applyColourToAllText(colour, true);
    }
}

void NotePropertyContent::resized()
{
    const auto area = getLocalBounds().reduced(5);
    const int x = area.getX(), w = area.getWidth();
    soundLabel.setBounds(x, area.getY(), w, 20);
    const int indented = x + 5;
    const int controlsX = indented + 80;
    int y = area.getY() + 25;
    for (auto [label, control] : {std::pair<juce::Component*, juce::Component*>{&pitchLabel, &pitchBox},
                                  {&lyricLabel, &lyricEditor},
                                  {&phonemeLabel, &phonemeEditor}})
    {
        label->setBounds(indented, y, 80, 20);
        control->setBounds(controlsX, y, area.getRight() - 5 - controlsX, 20);
        y += 25;
    }
    y += 5;
    attributeLabel.setBounds(x, y, w, 20);
    y += 25;
    // Start of the right-hand column, 110 to the right of the first. The expression toggles use
    // the same step: k = 3 lands in the right column of the second row.
    const int second = indented + 90 + 20;
    attributeToggles[0].setBounds(indented, y, 90, 20);
    attributeToggles[1].setBounds(second, y, area.getRight() - second, 20);
    y += 25;
    attributeToggles[2].setBounds(indented, y, 90, 20);
    y += 25;
    attributeToggles[3].setBounds(indented, y, 90, 20);
    attributeToggles[4].setBounds(second, y, area.getRight() - second, 20);
    y += 25;
    expressionLabel.setVisible(!expressionToggles.empty());
    expressionLabel.setBounds(x, y, w, 20);
    y += 25;
    for (size_t k = 0; k < expressionToggles.size(); ++k)
        expressionToggles[k]->setBounds(indented + static_cast<int>(k % 2) * 110, y + static_cast<int>(k / 2) * 25, 90,
                                        20);
}

void NotePropertyContent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &pitchBox || !note.isValid())
        return;
    const int a = pitchBox.getSelectedId();
    // No item is selected, so the box goes back to the note's pitch and nothing is committed.
    if (a <= 0)
    {
        pitchBox.setSelectedId(noteNumberOf(note), juce::dontSendNotification);
        return;
    }
    note.setProperty("PitchStep", a % 12, nullptr);
    note.setProperty("PitchOctave", a / 12, nullptr);
    // The mere presence of the property counts. Such a note has its lyric derived from the pitch,
    // so a new pitch needs a new lyric.
    if (note.hasProperty("DoReMi"))
    {
        int offset = 0;
        bool preferLower = true;
        if (Config::getInstance().getAdjustBackgroundAndLyrics())
        {
            int index = -1, clock = 0, mode = 0, fifths = 0;
            const auto& keys = wrapper->GetScore().GetKeyTrack();
            // The key is looked up at the note's clock. If none is found, or the setting is off,
            // the offset stays 0 and preferLower stays true.
            keys.GetEventAt(noteClock, index);
            if (index >= 0 && keys.GetKey(index, clock, mode, fifths))
            {
                offset = GetSolfegeKeyOffset(mode, fifths);
                preferLower = mode == 0;
            }
        }
        note.setProperty("Lyric", fromUtf8(GetSolfegeLyric(a + offset, preferLower, wrapper->GetAnalyzerLanguage())),
                         nullptr);
        note.removeProperty("PastAnalyzedPhoneme", nullptr);
    }
    commitNote();
}

void NotePropertyContent::buttonClicked(juce::Button* button)
{
    if (!note.isValid())
        return;
    // A property's presence means "on", so switching off removes it; storing false would still
    // show as ticked, because the constructor tests hasProperty.
    for (size_t k = 0; k < attributeToggles.size(); ++k)
        if (button == &attributeToggles[k])
        {
            if (button->getToggleState())
                note.setProperty(attributeIdentifiers[k], true, nullptr);
            else
                note.removeProperty(attributeIdentifiers[k], nullptr);
            commitNote();
            return;
        }
    for (size_t k = 0; k < expressionToggles.size(); ++k)
        if (button == expressionToggles[k].get())
        {
            if (button->getToggleState())
                note.setProperty(expressionIdentifiers[k], true, nullptr);
            else
                note.removeProperty(expressionIdentifiers[k], nullptr);
            commitNote();
            return;
        }
}

void NotePropertyContent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    commitTextEditor(editor);
}

void NotePropertyContent::textEditorFocusLost(juce::TextEditor& editor)
{
    commitTextEditor(editor);
}

void NotePropertyContent::commitTextEditor(juce::TextEditor& editor)
{
    if (!note.isValid())
        return;
    if (&editor == &lyricEditor)
    {
        // The editor shows only the text part of the lyric, so the old lyric is passed along with
        // the typed text.
        note.setProperty(
            "Lyric",
            fromUtf8(MoveLyricPhonemePart(note["Lyric"].toString().toStdString(), lyricEditor.getText().toStdString())),
            nullptr);
        // Ends the derived lyric: without this property a later pitch change leaves the typed text
        // alone.
        note.removeProperty("DoReMi", nullptr);
        note.removeProperty("PastAnalyzedPhoneme", nullptr);
        commitNote();
    }
    else if (&editor == &phonemeEditor)
    {
        const auto text = phonemeEditor.getText();
        if (!IsValidPhonemes(text.toStdString(), wrapper->GetAnalyzerLanguage()))
        {
            // Rejected phonemes are replaced by the note's own, and nothing is committed.
            phonemeEditor.setText(note["Phoneme"].toString(), false);
            return;
        }
        if (text != note["Phoneme"].toString())
        {
            // Typed phonemes travel inside the lyric, in brackets: "la" with "l a" becomes "la[l
            // a]". The Phoneme property is not written here.
            note.setProperty("Lyric", lyricEditor.getText() + "[" + text + "]", nullptr);
            note.removeProperty("DoReMi", nullptr);
        }
        commitNote();
    }
}

// Tries the remembered index first, then searches by clock, since edits elsewhere can shift the
// notes: after an insertion in front, note 4 is found at 5. Gives -1 if no note starts at that
// clock.
int NotePropertyContent::findNoteIndex() const
{
    const auto notes = wrapper->GetScore().GetNoteTrack().GetTree();
    const auto clockOf = [&](int i) { return static_cast<int>(notes.getChild(i)["Clock"]); };
    if (noteIndex < notes.getNumChildren() && clockOf(noteIndex) == noteClock)
        return noteIndex;
    for (int i = 0; i < notes.getNumChildren(); ++i)
        if (clockOf(i) == noteClock)
            return i;
    return -1;
}

bool NotePropertyContent::commitNote()
{
    if (!note.isValid())
        return false;
    // Runs before the lookup, so the index is determined after anything the notification sets off
    // synchronously.
    notifyBeforeChange();
    const int index = findNoteIndex();
    if (index < 0 || !wrapper->ChangeNotes({index}, {note}))
    {
        StatusBarContainer::report(*this, 1, TRANS("Failed to change note."));
        return false;
    }
    // Remembered so that the next commit finds the note at the first try.
    noteIndex = index;
    return true;
}
