// NoteLabelSequence: lyrics typed on the note labels, the batch lyrics, the phoneme palette and the
// reset of explicit phonemes.
#include "editor/pianoroll/NoteLabelSequence.h"

#include "editor/settings/Config.h"

#include "document/DocumentSettings.h"
#include "document/EnglishSyllables.h"
#include "document/LyricRules.h"

#include <algorithm>

namespace
{

// JUCE's constructor from a plain C string expects ASCII, so UTF-8 held in a std::string is
// decoded explicitly here.
juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

// Every ASCII space and ideographic space ends a piece; an empty text has none.
juce::StringArray cutIntoPieces(const juce::String& text)
{
    // Empty pieces are kept, because a piece's position decides which note it goes to: "a  b" with
    // two spaces gives "a", "" and "b".
    juce::StringArray pieces;
    if (text.isEmpty())
        return pieces;
    juce::String piece;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == ' ' || c == 0x3000)
        {
            pieces.add(piece);
            piece.clear();
        }
        else
            piece += juce::String::charToString(c);
    }
    // The text after the last space is added even when it is empty, so "la " gives two pieces and
    // is handled as several words.
    pieces.add(piece);
    return pieces;
}

// Both properties belong to the previous lyric and must not outlive it. Callers pass a detached
// copy, hence no undo manager: the edit reaches the score only through ChangeNotes.
void dropLyricDerivedProperties(juce::ValueTree& note)
{
    note.removeProperty("DoReMi", nullptr);
    note.removeProperty("PastAnalyzedPhoneme", nullptr);
}

juce::String withMovedPhonemes(const juce::ValueTree& note, const juce::String& text)
{
    return fromUtf8(MoveLyricPhonemePart(note["Lyric"].toString().toStdString(), text.toStdString()));
}

bool isAscii(const std::string& text)
{
    // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as negative
    // and count them as ASCII. An empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// One piece goes to the edited note, or to distributeLyric when English splitting is on and the
// analyzer language is 0 or 1. Two or more pieces go to consecutive notes, starting with the
// edited one.
void NoteLabelSequence::labelTextChanged(juce::Label* changed)
{
    const int a = noteLabelIndexOf(changed);
    if (a < 0)
        return;
    auto& label = *noteLabels[static_cast<size_t>(a)];
    const auto pieces = cutIntoPieces(label.getText());
    const int language = wrapper->GetAnalyzerLanguage();
    if (pieces.size() < 2)
    {
        if (Config::getInstance().getAutoSplitEnglishLyrics() && (language == 0 || language == 1))
        {
            distributeLyric(a);
            return;
        }
        if (!label.getNote().isValid())
            return;
        // A juce::ValueTree is a handle to shared data, so setting the lyric on the label's own
        // tree would alter that data directly, bypassing ChangeNotes.
        auto note = label.getNote().createCopy();
        const auto oldLyric = note["Lyric"].toString();
        // An emptied editor does not erase the lyric: the label shows the stored text again and
        // the score stays as it was.
        if (label.getText().isEmpty())
        {
            label.setText(fromUtf8(GetLyricTextPart(oldLyric.toStdString())), juce::dontSendNotification);
            return;
        }
        note.setProperty("Lyric", withMovedPhonemes(note, label.getText()), nullptr);
        dropLyricDerivedProperties(note);
        // Set before ChangeNotes, so that the notes to select are already known when the score's
        // change leads to the rebuild.
        pendingSelectionNotes = {note};
        wrapper->ChangeNotes({a}, {note});
        return;
    }
    std::vector<int> indices;
    std::vector<juce::ValueTree> notes;
    // Pieces beyond the last note are dropped: with seven labels, three pieces typed at index 5
    // fill notes 5 and 6. A label without a valid note uses up its piece, which does not move on
    // to the next one.
    for (int k = 0; a + k < static_cast<int>(noteLabels.size()) && k < pieces.size(); ++k)
    {
        const auto& source = noteLabels[static_cast<size_t>(a + k)]->getNote();
        if (!source.isValid())
            continue;
        auto note = source.createCopy();
        note.setProperty("Lyric", withMovedPhonemes(note, pieces[k]), nullptr);
        dropLyricDerivedProperties(note);
        indices.push_back(a + k);
        notes.push_back(note);
    }
    pendingSelectionNotes = notes;
    wrapper->ChangeNotes(indices, notes);
}

void NoteLabelSequence::distributeLyric(int i)
{
    if (i < 0 || i >= static_cast<int>(noteLabels.size()))
        return;
    auto& label = *noteLabels[static_cast<size_t>(i)];
    if (!label.getNote().isValid())
        return;
    auto note = label.getNote().createCopy();
    const std::string oldLyric = note["Lyric"].toString().toStdString();
    std::vector<std::string> symbols, oldSymbols;
    // Special symbols are kept apart from the text, so the comparison and the syllable split see
    // only the text. They are joined into a tail that is put back on every lyric written.
    const std::string newText = ExtractSpecialSymbols(label.getText().toStdString(), symbols);
    const std::string oldText = ExtractSpecialSymbols(oldLyric, oldSymbols);
    std::string tail;
    for (const auto& symbol : symbols)
        tail += symbol;

    // Non-ASCII text is not split and goes whole to this note. If only the symbols changed, the
    // text is the same and PastAnalyzedPhoneme is kept.
    if (!isAscii(newText) || newText == oldText)
    {
        note.setProperty("Lyric", fromUtf8(newText + tail), nullptr);
        note.removeProperty("DoReMi", nullptr);
        if (newText != oldText)
            note.removeProperty("PastAnalyzedPhoneme", nullptr);
        pendingSelectionNotes = {note};
        wrapper->ChangeNotes({i}, {note});
        return;
    }

    const auto folder = DocumentSettings::get()->getDictionaryFolder().getFullPathName().toStdString();
    const auto syllables = hvsinger2::SplitEnglishSyllables(newText, folder);
    // With no syllables nothing is written, and the label returns to the text of the stored lyric.
    if (!syllables.has_value() || syllables->empty())
    {
        label.setText(fromUtf8(GetLyricTextPart(oldLyric)), juce::dontSendNotification);
        return;
    }
    const auto& s = *syllables;
    std::vector<int> indices{i};
    note.setProperty("Lyric", fromUtf8(s[0] + tail), nullptr);
    dropLyricDerivedProperties(note);
    std::vector<juce::ValueTree> notes{note};
    // Later syllables get a leading hyphen: a split into "hel" and "lo" writes "hel" here and
    // "-lo" on the next note, each followed by the tail. Syllables left over after the last note
    // are dropped.
    for (size_t j = 1; i + static_cast<int>(j) < static_cast<int>(noteLabels.size()) && j < s.size(); ++j)
    {
        const auto& source = noteLabels[static_cast<size_t>(i) + j]->getNote();
        if (!source.isValid())
            continue;
        auto next = source.createCopy();
        next.setProperty("Lyric", fromUtf8("-" + s[j] + tail), nullptr);
        dropLyricDerivedProperties(next);
        indices.push_back(i + static_cast<int>(j));
        notes.push_back(next);
    }
    pendingSelectionNotes = notes;
    wrapper->ChangeNotes(indices, notes);
}

void NoteLabelSequence::editorShown(juce::Label* shown, juce::TextEditor&)
{
    // The old selection is destroyed before the new one is built. Assignment alone would build the
    // new one first, with both alive on the same listener list.
    selection.reset();
    selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
    const int index = noteLabelIndexOf(shown);
    if (index >= 0)
    {
        auto& label = *noteLabels[static_cast<size_t>(index)];
        selection->select(index, &label, juce::Time::currentTimeMillis(), true);
        // If a selection is still waiting to be restored, it is narrowed to the note now being
        // edited, so that the restore does not bring back the earlier notes.
        if (!pendingSelectionNotes.empty())
            pendingSelectionNotes = {label.getNote()};
    }
    repaint();
}

void NoteLabelSequence::applyBatchLyrics(const juce::StringArray& lyrics)
{
    if (lyrics.isEmpty())
        return;
    int s = 0;
    if (selection != nullptr && selection->size() > 0)
    {
        const auto& selected = selection->getSelectedIndices();
        // The indices are not assumed to be sorted. With notes 4 and 2 selected, three lyrics go
        // to notes 2, 3 and 4, whether selected or not; with no selection they start at note 0.
        s = static_cast<int>(*std::min_element(selected.begin(), selected.end()));
    }
    const auto& track = score->GetNoteTrack();
    std::vector<int> indices;
    std::vector<juce::ValueTree> notes;
    for (int i = s; i < track.GetNumEvents() && i - s < lyrics.size(); ++i)
    {
        const auto source = track.GetEvent(i);
        if (!source.isValid())
            continue;
        auto note = source.createCopy();
        note.setProperty("Lyric", withMovedPhonemes(note, lyrics[i - s]), nullptr);
        dropLyricDerivedProperties(note);
        indices.push_back(i);
        notes.push_back(note);
    }
    pendingSelectionNotes = notes;
    wrapper->ChangeNotes(indices, notes);
}

void NoteLabelSequence::actionListenerCallback(const juce::String& message)
{
    if (message.isEmpty() || editedPhonemeLabel == nullptr)
        return;
    const int language = wrapper->GetAnalyzerLanguage();
    const auto text = phonemeEditor.getText();
    const auto markers = GetPhonemeMarkers(language);
    const auto isMarker = [&](const juce::String& m)
    { return std::find(markers.begin(), markers.end(), m.toStdString()) != markers.end(); };
    const juce::String last = text.isEmpty() ? juce::String() : juce::String::charToString(text.getLastCharacter());
    juce::String result = text;
    if (isMarker(message))
    {
        // A marker attaches to the phoneme before it without a comma, so it is ignored where there
        // is none: in an empty text or right after a comma.
        if (text.isEmpty() || last == ",")
            return;
        // In language 2 a new marker replaces the one at the end instead of following it. Only the
        // last character is compared, so this applies to one-character markers.
        if (language == 2 && isMarker(last))
            result = text.dropLastCharacters(1) + message;
        else
            result = text + message;
    }
    else if (text.isEmpty())
        result = message;
    else if (last == ",")
        result = text + message;
    else
        result = text + "," + message;
    // Passing true notifies the editor's listeners of the change, as typing would.
    phonemeEditor.setText(result, true);
}

void NoteLabelSequence::resetPhonemes()
{
    if (selection == nullptr || selection->size() == 0)
        return;
    const auto labels = selection->getSelectedLabels();
    const auto& selected = selection->getSelectedIndices();
    std::vector<int> indices;
    std::vector<juce::ValueTree> notes;
    for (size_t k = 0; k < labels.size() && k < selected.size(); ++k)
    {
        // One invalid note abandons the whole reset; nothing has been written by then, because
        // ChangeNotes is called once after the loop.
        if (!labels[k]->getNote().isValid())
            return;
        auto note = labels[k]->getNote().createCopy();
        const auto lyric = note["Lyric"].toString();
        const int open = lyric.indexOf("[");
        const int close = lyric.indexOf("]");
        // The lyric is cut at the first "[" only if the first "]" comes after it: "la[l a]" has
        // them at 2 and 6 and becomes "la", while "a]b[" stays whole.
        const auto base = open >= 0 && close >= 1 && open < close ? lyric.substring(0, open) : lyric;
        // Notes with neither a bracketed part nor PastAnalyzedPhoneme are left out, so if no note
        // qualifies, ChangeNotes is not called.
        if (base != lyric || note.hasProperty("PastAnalyzedPhoneme"))
        {
            note.setProperty("Lyric", base, nullptr);
            note.removeProperty("PastAnalyzedPhoneme", nullptr);
            indices.push_back(static_cast<int>(selected[k]));
            notes.push_back(note);
        }
    }
    pendingSelectionNotes = notes;
    if (!notes.empty())
        wrapper->ChangeNotes(indices, notes);
}
