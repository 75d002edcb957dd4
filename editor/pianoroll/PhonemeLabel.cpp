/*
 * Chooses which phonemes of a note to show, checks them against the language and derives the text
 * colour from the result. Construction and setNote both end in update, which refreshes text,
 * validity and tooltip together. Painting and the typing editor build on that state.
 */
#include "editor/pianoroll/PhonemeLabel.h"

#include "document/LyricRules.h"

PhonemeLabel::PhonemeLabel(const juce::ValueTree& note, bool editable, int language) : note(note)
{
    setFont(juce::Font("Arial", 16.0f, juce::Font::plain));
    setJustificationType(juce::Justification::bottomLeft);
    // Editing starts on a double click, not a single one, and losing the focus keeps what was
    // typed.
    setEditable(false, editable, false);
    setBorderSize({});
    setColour(juce::Label::textWhenEditingColourId, juce::Colours::white);
    setColour(juce::Label::backgroundWhenEditingColourId, juce::Colour(0xff5d5d5du));
    setColour(juce::Label::outlineWhenEditingColourId, juce::Colours::black);
    update(language);
}

void PhonemeLabel::setNote(const juce::ValueTree& newNote, int language)
{
    note = newNote;
    update(language);
}

void PhonemeLabel::update(int language)
{
    userPhonemes = false;
    setTooltip({});
    // A tree of another type is dropped for an invalid one, whose properties read as empty text.
    if (!note.hasType("Note"))
        note = juce::ValueTree();
    const std::string lyric = note["Lyric"].toString().toStdString();
    juce::String text = juce::String::fromUTF8(GetLyricPhonemePart(lyric).c_str());
    // The lyric's own phonemes win, then the kept analysis, then the current one; only the last
    // leaves the user flag unset.
    if (text.isNotEmpty())
        userPhonemes = true;
    else if (const auto past = note["PastAnalyzedPhoneme"].toString(); past.isNotEmpty())
    {
        text = past;
        userPhonemes = true;
    }
    else
        text = note["Phoneme"].toString();
    // Sends no notification, so listeners do not take a refresh for a user's edit.
    setText(text, juce::dontSendNotification);
    valid = IsValidPhonemesStrict(text.toStdString(), language);
    if (!valid)
        setTooltip(TRANS("Phoneme invalid."));
    repaint();
}

juce::Colour PhonemeLabel::textColour() const
{
    const auto base = findColour(juce::Label::textColourId);
    if (!isEnabled())
        return base.withMultipliedAlpha(0.5f);
    if (!valid)
        return juce::Colour(0xffff0000u);
    if (userPhonemes)
        return juce::Colour(0xff32cd32u);
    return base;
}

void PhonemeLabel::paint(juce::Graphics& g)
{
    if (isBeingEdited())
        return;
    g.setColour(textColour());
    g.setFont(getFont());
    const auto area = getBorderSize().subtractedFrom(getLocalBounds());
    const int fontHeight = juce::jmax(1, static_cast<int>(getFont().getHeight()));
    // Allows as many lines as fit, at least one: height 40 with font height 16 gives 2.
    g.drawFittedText(getText(), area, getJustificationType(), juce::jmax(1, area.getHeight() / fontHeight),
                     getMinimumHorizontalScale());
}

juce::TextEditor* PhonemeLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setInputRestrictions(0, kTypedPhonemeCharacters);
    return editor;
}
