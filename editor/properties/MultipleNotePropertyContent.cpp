/*
 * Edits several notes at once: the constructor copies the notes and fills the controls with what
 * they have in common, and `applyChanges` reads all the controls back into the copies and passes
 * these to the target with their indices. The handlers of the pitch box, both editors and the
 * buttons all lead there, so one edit also carries the state of the other controls. A control that
 * stands for differing values (id 0, empty text, state 2) writes nothing, which keeps the notes'
 * separate values.
 */
#include "editor/properties/MultipleNotePropertyContent.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/widgets/StatusBarContainer.h"

#include "document/LyricRules.h"

#include <algorithm>

namespace
{

// Indexed by `Section`, so the order must follow that enum; `attributeTexts` pairs with
// `attributeIds` by index in the same way.
constexpr const char* sectionTexts[] = {"Sound", "Pitch", "Lyric", "Phoneme", "Attribute", "Singing Expression"};
constexpr const char* attributeTexts[] = {"Accent", "Staccato", "Breath", "Slur start", "Slur end"};
constexpr const char* invalidExpressionText =
    "This singing expression is invalid for the currently selected voice library.";

juce::String lyricText(const juce::ValueTree& note)
{
    return juce::String::fromUTF8(GetLyricTextPart(note["Lyric"].toString().toStdString()).c_str());
}

// Octave 5 and step 1 give 61. The pitch box uses this number as its item id, and `applyChanges`
// splits it again with / 12 and % 12.
int noteNumber(const juce::ValueTree& note)
{
    return static_cast<int>(note["PitchOctave"]) * 12 + static_cast<int>(note["PitchStep"]);
}

// The text every note gives, or empty when they differ.
template <class Text>
juce::String common(const std::vector<juce::ValueTree>& notes, Text text)
{
    // `notes` must not be empty. An empty result can also mean that all the notes have an empty
    // text.
    const juce::String first = text(notes.front());
    for (const auto& note : notes)
        if (text(note) != first)
            return {};
    return first;
}

juce::String displayNameOf(const juce::Identifier& id)
{
    for (const auto& symbol : SpecialSymbolNames())
        if (symbol.identifier == id)
            return symbol.displayName;
    return {};
}

} // namespace

MultipleNotePropertyContent::MultipleNotePropertyContent(INoteChanges& target_,
                                                         const std::vector<juce::ValueTree>& notes_,
                                                         const std::vector<int>& indices_,
                                                         const std::vector<SpecialSymbolInformation>& voiceSymbols_)
    : target(target_), indices(indices_), voiceSymbols(voiceSymbols_)
{
    // `notes` stays empty here, and that later makes `applyChanges` return at once.
    if (notes_.empty() || indices_.empty())
        return;
    // Deep copies: a ValueTree is a shared reference, so without `createCopy` the edits would
    // reach the caller's trees directly, past the target.
    for (const auto& note : notes_)
        notes.push_back(note.createCopy());

    for (size_t i = 0; i < attributeButtons.size(); ++i)
    {
        attributeButtons[i].setState(getPropertyState(attributeIds[i], notes));
        attributeButtons[i].onClick = [this] { applyChanges(); };
    }

    for (const auto& symbol : SpecialSymbolNames())
    {
        const bool valid = isSpecialSymbolOfVoice(symbol.displayName, voiceSymbols);
        const int state = getPropertyState(symbol.identifier, notes);
        // An expression the voice lacks gets a box only while some note carries it, so that it can
        // still be removed.
        if (!valid && state == 0)
            continue;
        auto button = std::make_unique<TriStateToggleButton>();
        button->setState(state);
        button->onClick = [this] { applyChanges(); };
        if (!valid)
            button->setColour(juce::ToggleButton::textColourId, juce::Colour(0xffff0000));
        expressionButtons.push_back(std::move(button));
        expressionIds.push_back(symbol.identifier);
    }

    const int middleC = Config::getInstance().getDisplayMiddleC();
    for (int n = 103; n >= 4; --n)
    {
        const juce::String text = PitchClassNames()[n % 12] + juce::String(n / 12 - middleC);
        if (text.isEmpty())
            continue;
        // The ids run from 103 down to 4 and so never collide with 0, which a ComboBox reserves
        // for "nothing selected".
        pitchBox.addItem(text, n);
        // Each column ends at a multiple of 12: the first holds 103 to 96, the next 95 to 84.
        if (n % 12 == 0)
            pitchBox.getRootMenu()->addColumnBreak();
    }
    // Compared as text so that empty can stand for "differs", which becomes id 0 and leaves the
    // box blank.
    const juce::String pitch = common(notes, [](const juce::ValueTree& n) { return juce::String(noteNumber(n)); });
    pitchBox.setSelectedId(pitch.isEmpty() ? 0 : pitch.getIntValue(), juce::dontSendNotification);
    pitchBox.onChange = [this] { applyChanges(); };

    lyricEditor.setFont(15.0f);
    initialLyric = common(notes, lyricText);
    lyricEditor.setText(initialLyric, false);
    lyricEditor.onReturnKey = [this] { applyChanges(); };
    lyricEditor.onFocusLost = [this] { applyChanges(); };

    phonemeEditor.setFont(15.0f);
    // Length 0 means no limit; only the set of characters is restricted.
    phonemeEditor.setInputRestrictions(0, kTypedPhonemeCharacters);
    initialPhonemes = common(notes, [](const juce::ValueTree& n) { return n["Phoneme"].toString(); });
    phonemeEditor.setText(initialPhonemes, false);
    phonemeEditor.onReturnKey = [this] { applyChanges(); };
    phonemeEditor.onFocusLost = [this] { applyChanges(); };

    // Needs the buttons and `expressionIds` filled above, because names and tooltips are assigned
    // by index.
    setTexts();
    for (auto& label : labels)
        addAndMakeVisible(label);
    addAndMakeVisible(pitchBox);
    addAndMakeVisible(lyricEditor);
    addAndMakeVisible(phonemeEditor);
    for (auto& button : attributeButtons)
        addAndMakeVisible(button);
    for (auto& button : expressionButtons)
        addAndMakeVisible(*button);
    // Has to follow the loop that shows all the labels, which would otherwise bring this heading
    // back.
    labels[expression].setVisible(!expressionButtons.empty());
    const int n = static_cast<int>(expressionButtons.size());
    setSize(270, 230 + (25 * n + 25) / 2);
}

// The first note sets the expectation and one deviation gives 2. Presence alone counts, not the
// value, which is why `applyChanges` removes a property to switch it off instead of storing false.
int MultipleNotePropertyContent::getPropertyState(const juce::Identifier& property,
                                                  const std::vector<juce::ValueTree>& notes)
{
    if (notes.empty())
        return 0;
    const bool first = notes.front().hasProperty(property);
    for (const auto& note : notes)
        if (note.hasProperty(property) != first)
            return 2;
    return first ? 1 : 0;
}

bool MultipleNotePropertyContent::isSpecialSymbolOfVoice(const juce::String& name,
                                                         const std::vector<SpecialSymbolInformation>& symbols)
{
    return std::any_of(symbols.begin(), symbols.end(), [&](const auto& s) { return s.name == name; });
}

void MultipleNotePropertyContent::setTexts()
{
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i].setText(TRANS(sectionTexts[i]), juce::dontSendNotification);
    for (size_t i = 0; i < attributeButtons.size(); ++i)
        attributeButtons[i].setName(TRANS(attributeTexts[i]));
    for (size_t i = 0; i < expressionButtons.size() && i < expressionIds.size(); ++i)
    {
        const juce::String name = displayNameOf(expressionIds[i]);
        expressionButtons[i]->setName(TRANS(name));
        if (!isSpecialSymbolOfVoice(name, voiceSymbols))
            expressionButtons[i]->setTooltip(TRANS(invalidExpressionText));
    }
}

void MultipleNotePropertyContent::lookAndFeelChanged()
{
    setTexts();
}

// Works in a fixed order: pitch first, then lyric and phonemes, then the tri-state boxes, then the
// hand-over. Pitch may rewrite the lyric of a note with `DoReMi`, so typed text has to come later
// to win.
void MultipleNotePropertyContent::applyChanges()
{
    if (notes.empty() || std::any_of(notes.begin(), notes.end(), [](const auto& n) { return !n.isValid(); }))
        return;
    const int language = target.GetLyricLanguage();

    const int p = pitchBox.getSelectedId();
    if (p != 0)
    {
        const bool adjust = Config::getInstance().getAdjustBackgroundAndLyrics();
        for (auto& note : notes)
        {
            // Id 61 gives step 1 and octave 5. No undo manager is passed because these are the
            // page's own copies.
            note.setProperty("PitchStep", p % 12, nullptr);
            note.setProperty("PitchOctave", p / 12, nullptr);
            // Only a note marked `DoReMi` has a lyric that follows its pitch; any other note keeps
            // its words.
            if (!note.hasProperty("DoReMi"))
                continue;
            int shift = 0;
            bool major = true;
            if (adjust)
            {
                // The key is looked up at each note's own clock, so notes on both sides of a key
                // change can get different shifts. With `adjust` off, shift 0 and major hold for
                // all of them, and the syllable depends on the pitch alone.
                int index = -1, clock = 0, mode = 0, fifths = 0;
                target.GetKeyTrack().GetEventAt(note["Clock"], index);
                target.GetKeyTrack().GetKey(index, clock, mode, fifths);
                shift = GetSolfegeKeyOffset(mode, fifths);
                major = mode == 0;
            }
            note.setProperty("Lyric", juce::String::fromUTF8(GetSolfegeLyric(p + shift, major, language).c_str()),
                             nullptr);
            note.removeProperty("PastAnalyzedPhoneme", nullptr);
        }
    }

    const juce::String typedLyric = lyricEditor.getText();
    const juce::String typedPhonemes = phonemeEditor.getText();
    // An empty field is what differing notes show, so it counts as "leave alone"; clearing the
    // field does not erase the lyrics.
    const bool lyricChanged = typedLyric != initialLyric && typedLyric.isNotEmpty();
    const bool phonemeChanged = typedPhonemes != initialPhonemes && typedPhonemes.isNotEmpty();
    if (lyricChanged || phonemeChanged)
    {
        // Typed phonemes that fail this test are not written; each note then keeps its own phoneme
        // part.
        const bool phonemesValid = phonemeChanged && IsValidPhonemes(typedPhonemes.toStdString(), language);
        for (auto& note : notes)
        {
            // From here on the note has a typed lyric, so a later pitch change no longer replaces
            // it.
            note.removeProperty("DoReMi", nullptr);
            const juce::String base = lyricChanged ? typedLyric : lyricText(note);
            // Read before `Lyric` is overwritten below. With the typed lyric "la" and an own part
            // "x" the result is "la[x]"; valid typed phonemes "y" would give "la[y]" instead.
            const juce::String own =
                juce::String::fromUTF8(GetLyricPhonemePart(note["Lyric"].toString().toStdString()).c_str());
            juce::String lyric = base;
            if (phonemesValid)
                lyric << "[" << typedPhonemes << "]";
            else if (own.isNotEmpty())
                lyric << "[" << own << "]";
            note.setProperty("Lyric", lyric, nullptr);
            // Stays when only the phonemes were edited, since the text of the lyric is then the
            // same.
            if (lyricChanged)
                note.removeProperty("PastAnalyzedPhoneme", nullptr);
        }
    }

    // State 2 matches neither branch, so a mixed box leaves each note with or without the property
    // as it was.
    auto applyState = [this](const TriStateToggleButton& button, const juce::Identifier& id)
    {
        for (auto& note : notes)
        {
            if (button.getState() == 1)
                note.setProperty(id, true, nullptr);
            else if (button.getState() == 0)
                note.removeProperty(id, nullptr);
        }
    };
    for (size_t i = 0; i < attributeButtons.size(); ++i)
        applyState(attributeButtons[i], attributeIds[i]);
    for (size_t i = 0; i < expressionButtons.size() && i < expressionIds.size(); ++i)
        applyState(*expressionButtons[i], expressionIds[i]);

    // The owner may replace the page while the document changes.
    const juce::Component::SafePointer<juce::Component> alive(this);
    // Comes after `alive` is set up, so that a page deleted by this call or by `ChangeNotes` is
    // noticed before `*this` is used for the report.
    notifyBeforeChange();
    if (!target.ChangeNotes(indices, notes) && alive != nullptr)
        StatusBarContainer::report(*this, 1, "Failed to change notes.");
}

void MultipleNotePropertyContent::resized()
{
    const int w = std::max(0, getWidth() - 10);
    const int bottom = std::max(0, getHeight() - 5);
    // Controls are 20 high, cut off at the bottom margin and never negative: with the bottom at
    // 100, a control at y = 90 gets 10 and one at 110 gets 0.
    auto place = [bottom](juce::Component& c, int x, int y, int width)
    { c.setBounds(x, y, std::max(0, width), std::max(0, std::min(20, bottom - y))); };
    place(labels[sound], 5, 5, w);
    place(labels[pitch], 10, 30, 80);
    place(labels[lyric], 10, 55, 80);
    place(labels[phoneme], 10, 80, 80);
    place(pitchBox, 90, 30, w - 90);
    place(lyricEditor, 90, 55, w - 90);
    place(phonemeEditor, 90, 80, w - 90);
    place(labels[attribute], 5, 110, w);
    place(attributeButtons[0], 10, 135, 90);
    place(attributeButtons[1], 120, 135, w - 115);
    place(attributeButtons[2], 10, 160, 90);
    place(attributeButtons[3], 10, 185, 90);
    place(attributeButtons[4], 120, 185, w - 115);
    place(labels[expression], 5, 210, w);
    for (size_t i = 0; i < expressionButtons.size(); ++i)
    {
        const int k = static_cast<int>(i);
        // Two columns, filled row by row: button 3 lands at x = 120, y = 260.
        place(*expressionButtons[i], 10 + (k % 2) * 110, 235 + (k / 2) * 25, 90);
    }
}
