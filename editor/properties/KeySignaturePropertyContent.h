#pragma once
// The property page of one key mark: a box of the 30 keys, the majors in one column of its list and
// the minors in a second ("Cb Major (b x 7)" ... "A# minor (# x 7)", ids 1 to 30, not translated).
// Choosing one writes "Mode" and "Fifths" as one "Change Key Signature" step; with the setting
// "adjust_background_and_lyrics" the solfege lyrics follow the key.
//
// Message thread only.

#include "editor/properties/MarkPropertyContent.h"

class KeySignaturePropertyContent : public MarkPropertyContent
{
public:
    KeySignaturePropertyContent(IMusicalMark* marks, const juce::ValueTree& mark, int index);

    juce::ComboBox& getKeyBox() { return keyBox; }

    void resized() override;

private:
    juce::ComboBox keyBox;
};
