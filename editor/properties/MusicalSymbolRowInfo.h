#pragma once
// What distinguishes the four rows of the symbol strip: the text of a mark, how typed text is written
// back, the popup editor, the clipboard kind and the snapping rules. Plain copyable values; the four
// rows' descriptions are constants.
//
// Message thread only.

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct MusicalSymbolRowInfo
{
    using PopupFiller = std::function<void(juce::PopupMenu&, IMusicalMark&, const juce::ValueTree& mark, int index,
                                           std::function<void()> onDone)>;

    std::function<juce::String(const juce::ValueTree& mark)> getText;
    int clipboardKind = 0;
    // A new mark goes to the start of the measure double-clicked, and a double-click anywhere in the
    // first measure of a mark hits that mark.
    bool createAtMeasureStart = false;
    // Drags shift by whole measures and pastes start at a measure start.
    bool moveByMeasures = false;
    bool followsCollectiveRange = false;
    // Writes typed text into a copy of the mark; false rejects the text.
    std::function<bool(juce::ValueTree& mark, const juce::String& text)> setText;
    // Empty for a row edited by typing.
    PopupFiller fillPopup;

    // "Sound", "Time", "Key" and "Dynamics" rows.
    static const MusicalSymbolRowInfo& tempo();
    static const MusicalSymbolRowInfo& beat();
    static const MusicalSymbolRowInfo& key();
    static const MusicalSymbolRowInfo& dynamics();
};

// Each puts one chooser into the menu as its only item (a custom item with id -1); the menu owns it.
void fillTimeSignaturePopup(juce::PopupMenu& menu, IMusicalMark& marks, const juce::ValueTree& mark, int index,
                            std::function<void()> onDone);
void fillKeySignaturePopup(juce::PopupMenu& menu, IMusicalMark& marks, const juce::ValueTree& mark, int index,
                           std::function<void()> onDone);
void fillDynamicsPopup(juce::PopupMenu& menu, IMusicalMark& marks, const juce::ValueTree& mark, int index,
                       std::function<void()> onDone);
