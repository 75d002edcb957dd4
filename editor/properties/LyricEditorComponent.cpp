/*
 * Turns a block of typed text into a list of lyrics, one for each note. Two radio buttons choose
 * between splitting at spaces and splitting by the current split mode, where modes 0 to 3 each
 * have a function of their own. The update button saves that choice, splits the text, cuts the
 * list to the number of notes and passes it to onUpdate. The text editor turns modal while it has
 * the focus, so that a press elsewhere ends the editing.
 */
#include "editor/properties/LyricEditorComponent.h"

#include "editor/settings/Config.h"
#include "editor/settings/Translations.h"

#include "document/EnglishSyllables.h"
#include "document/PhonemeTable.h"

#include <string>

namespace
{

constexpr int radioGroup = 4096;
constexpr juce::juce_wchar ideographicSpace = 0x3000;
constexpr juce::juce_wchar longVowelMark = 0x30fc; // ー

juce::String withoutLineBreaks(const juce::String& text, const char* replacement)
{
    // The pair must go first; replacing "\n" alone would leave a "\r" behind in the text.
    return text.replace("\r\n", replacement).replace("\n", replacement);
}

bool isAsciiLetterOrDigit(juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isToneDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '4';
}

// Every token between spaces (and ideographic spaces, when asked), empty ones too.
juce::StringArray splitAtSpaces(const juce::String& text, bool ideographic)
{
    // Two spaces in a row give an empty lyric between them, and a space at the end gives an empty
    // last one: "a  b" becomes "a", "", "b". Empty text gives no lyrics at all.
    juce::StringArray lyrics;
    if (text.isEmpty())
        return lyrics;
    juce::String token;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == ' ' || (ideographic && c == ideographicSpace))
        {
            lyrics.add(token);
            token.clear();
        }
        else
            token += c;
    }
    lyrics.add(token);
    return lyrics;
}

juce::StringArray splitJapanese(juce::String text)
{
    juce::StringArray lyrics;
    PhonemeTable table;
    const auto path = Config::getInstance().getSingerDictionaryFolder().getChildFile("japanese.utf_8.table");
    // Without the table there is no split, and the caller gets an empty list.
    if (!table.Load(path.getFullPathName().toStdString()))
        return lyrics;
    // Positions count UTF-8 bytes, so each step must move on by a whole character or a whole key
    // to stay on a character boundary.
    const std::string bytes = withoutLineBreaks(text, "").toStdString();
    size_t at = 0;
    while (at < bytes.size())
    {
        const char* start = bytes.c_str() + at;
        juce::CharPointer_UTF8 p(start);
        const auto c = p.getAndAdvance();
        const auto length = static_cast<size_t>(p.getAddress() - start);
        if (c == ' ')
        {
            at += length;
            continue;
        }
        // These skip the table and stand alone: "a1" gives "a" and "1".
        if (c == longVowelMark || isAsciiLetterOrDigit(c))
        {
            lyrics.add(juce::String::fromUTF8(start, static_cast<int>(length)));
            at += length;
            continue;
        }
        const auto found = table.Find(bytes.substr(at));
        if (found.IsValid())
        {
            lyrics.add(juce::String::fromUTF8(found.GetKey()->c_str()));
            at += found.GetKeyLength();
            continue;
        }
        // A character the table does not know becomes a lyric by itself, except for the
        // ideographic space, which is dropped.
        if (c != ideographicSpace)
            lyrics.add(juce::String::fromUTF8(start, static_cast<int>(length)));
        at += length;
    }
    return lyrics;
}

juce::StringArray splitEnglish(const juce::String& text)
{
    juce::StringArray lyrics;
    const std::string folder = Config::getInstance().getSingerDictionaryFolder().getFullPathName().toStdString();
    if (!hvsinger2::LoadEnglishSyllables(folder))
        return lyrics;
    for (const auto& word : splitAtSpaces(withoutLineBreaks(text, " "), false))
    {
        const auto syllables = hvsinger2::SplitEnglishSyllables(word.toStdString(), folder);
        // A word that cannot be split stays whole. Otherwise the syllables after the first get a
        // hyphen in front: "hel" and "lo" become "hel" and "-lo".
        if (!syllables.has_value() || syllables->empty())
        {
            lyrics.add(word);
            continue;
        }
        for (size_t i = 0; i < syllables->size(); ++i)
            lyrics.add((i == 0 ? "" : "-") + juce::String::fromUTF8((*syllables)[i].c_str()));
    }
    // Reached only when the syllable data has loaded, so a failed load leaves the setting as it
    // was.
    Config::getInstance().setAutoSplitEnglishLyrics(true);
    return lyrics;
}

// Whole characters, never parts of one: a character beyond ASCII is a lyric by itself; otherwise
// everything up to and including the next tone digit.
juce::StringArray splitMandarin(const juce::String& text)
{
    juce::StringArray lyrics;
    const juce::String rest = withoutLineBreaks(text, "");
    auto p = rest.getCharPointer();
    while (!p.isEmpty())
    {
        const auto c = *p;
        if (c > 127)
        {
            lyrics.add(juce::String::charToString(c));
            ++p;
            continue;
        }
        if (isToneDigit(c))
            break;
        auto end = p;
        while (!end.isEmpty() && !isToneDigit(*end))
            ++end;
        // "ni3hao3" gives "ni3" and "hao3". A rest without a tone digit ends the split, so
        // "ni3hao" gives just "ni3"; a digit with nothing before it ends it too.
        if (end.isEmpty())
            break;
        ++end;
        lyrics.add(juce::String(p, end));
        p = end;
    }
    return lyrics;
}

// Spaces count as characters here, so "a b" gives three lyrics.
juce::StringArray splitCharacters(const juce::String& text)
{
    juce::StringArray lyrics;
    const juce::String rest = withoutLineBreaks(text, "");
    for (auto p = rest.getCharPointer(); !p.isEmpty();)
        lyrics.add(juce::String::charToString(p.getAndAdvance()));
    return lyrics;
}

} // namespace

void LyricEditorComponent::CustomTextEditor::focusGained(FocusChangeType)
{
    // The modal state is what makes JUCE report presses outside the editor to
    // inputAttemptWhenModal. The check avoids entering it twice when the focus returns.
    if (!isCurrentlyModal(true))
        enterModalState(false, nullptr, false);
}

void LyricEditorComponent::CustomTextEditor::inputAttemptWhenModal()
{
    // JUCE delivers the press when the modal state has already ended on return from here: end it
    // just after, so that the press only ends the editing.
    juce::Component::SafePointer<CustomTextEditor> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            // By the time this runs the editor may be gone or its modal state ended in another
            // way, so both are checked again.
            if (self != nullptr && self->isCurrentlyModal(false))
                self->exitModalState(0);
        });
}

void LyricEditorComponent::CustomTextEditor::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    const auto colour = findColour(juce::Label::textColourId);
    // Text already in the editor keeps the colour it was entered with, so setting the colour id
    // alone would not recolour it.
    applyColourToAllText(colour, true);
    setColour(juce::TextEditor::textColourId, colour);
}

LyricEditorComponent::LyricEditorComponent(int maxNotes_, int splitMode_) : maxNotes(maxNotes_)
{
    textEditor.setMultiLine(true, true);
    textEditor.setReturnKeyStartsNewLine(true);
    spaceButton.setRadioGroupId(radioGroup, juce::dontSendNotification);
    modeButton.setRadioGroupId(radioGroup, juce::dontSendNotification);
    for (juce::Button* button : {static_cast<juce::Button*>(&spaceButton), static_cast<juce::Button*>(&modeButton),
                                 static_cast<juce::Button*>(&updateButton)})
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    addAndMakeVisible(textEditor);
    // The radio group is already set at this point, so switching one button on switches the other
    // off.
    if (Config::getInstance().getLyricEditSplitMode() != 0)
        modeButton.setToggleState(true, juce::dontSendNotification);
    else
        spaceButton.setToggleState(true, juce::dontSendNotification);
    setSplitMode(splitMode_);
    setTexts();
}

void LyricEditorComponent::setSplitMode(int mode)
{
    splitMode = mode;
    textEditor.applyFontToAllText(juce::Font(15.0f), true);
    modeButton.setButtonText(TRANS(mode == 0 ? "One note per character" : "One note with one syllable"));
}

void LyricEditorComponent::setStartInfo(int maxNotes_, bool fromSelected_)
{
    maxNotes = maxNotes_;
    fromSelected = fromSelected_;
    repaint();
}

// At spaces, a line break counts as a space and so starts a new lyric; the Japanese, Mandarin and
// character splits just remove it. A split mode outside 0 to 3 gives an empty list.
juce::StringArray LyricEditorComponent::splitLyrics()
{
    const juce::String text = textEditor.getText();
    juce::StringArray lyrics;
    if (spaceButton.getToggleState())
        lyrics = splitAtSpaces(withoutLineBreaks(text, " "), true);
    else if (splitMode == 0)
        lyrics = splitJapanese(text);
    else if (splitMode == 1)
        lyrics = splitEnglish(text);
    else if (splitMode == 2)
        lyrics = splitMandarin(text);
    else if (splitMode == 3)
        lyrics = splitCharacters(text);
    // Lyrics beyond the last note are cut off; a negative maxNotes counts as 0.
    if (lyrics.size() > maxNotes)
        lyrics.removeRange(juce::jmax(0, maxNotes), lyrics.size());
    return lyrics;
}

juce::String LyricEditorComponent::getHintText() const
{
    return translateReplacing(juce::String("Set lyrics to start from the ") + (fromSelected ? "selected" : "first") +
                                  " note.\n(Up to XXX notes)",
                              {{"XXX", juce::String(maxNotes)}});
}

void LyricEditorComponent::buttonClicked(juce::Button* button)
{
    if (button == &updateButton)
    {
        // The choice is saved on update and not when a radio button is clicked.
        Config::getInstance().setLyricEditSplitMode(spaceButton.getToggleState() ? 0 : 1);
        if (onUpdate)
            onUpdate(splitLyrics());
        return;
    }
    // A click on a radio button returns the focus to the text; JUCE expects a component to be
    // showing when it takes the focus.
    if (textEditor.isShowing())
        textEditor.grabKeyboardFocus();
}

void LyricEditorComponent::visibilityChanged()
{
    if (isVisible() && isShowing())
        textEditor.grabKeyboardFocus();
}

void LyricEditorComponent::setTexts()
{
    spaceButton.setButtonText(TRANS("Space"));
    updateButton.setButtonText(TRANS("Update"));
    modeButton.setButtonText(TRANS(splitMode == 0 ? "One note per character" : "One note with one syllable"));
}

void LyricEditorComponent::lookAndFeelChanged()
{
    setTexts();
}

void LyricEditorComponent::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The same limit of 180 decides in resized whether 40 pixels are kept for the title, so both
    // must change together.
    const bool titled = h > 180;
    g.setColour(findColour(juce::Label::textColourId));
    if (titled)
    {
        g.setFont(18.0f);
        g.drawFittedText(TRANS("Batch lyric entry"), 5, 5, w - 10, 30, juce::Justification::centredLeft, 1);
    }
    g.setFont(15.0f);
    g.drawFittedText(getHintText(), 5, titled ? 40 : 0, w - 10, 45, juce::Justification::centredLeft, 2);
    g.setColour(findColour(21));
    if (titled)
        g.fillRect(5, 39, w - 10, 1);
    g.drawRect(getLocalBounds(), 1);
}

void LyricEditorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // d is 22, as the cast drops the half. At a height of 300 the editor runs from 84 to 243, the
    // radio buttons from 243 to 265 and the update button from 270 to 295; the 44 pixels above the
    // editor hold the hint.
    const int d = static_cast<int>(15 * 1.5);
    const int t = h > 180 ? 40 : 0;
    textEditor.setBounds(5, t + 2 * d, w - 10, h - (t + 2 * d) - d - 35);
    spaceButton.setBounds(5, h - d - 35, (w - 5) / 2, d);
    modeButton.setBounds((w - 5) / 2 + 5, h - d - 35, (w - 5) / 2, d);
    updateButton.setBounds((w - 80) / 2, h - 30, 80, 25);
}
