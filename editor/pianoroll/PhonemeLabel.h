#pragma once
// The label on the row above a note that shows its phonemes: those the user forced into the lyric (or
// kept from an earlier analysis) in lime green, the analysed ones in the label colour, and any that
// fail the voice language's phoneme check in red with the tooltip "Phoneme invalid.". Disabled, it
// draws in the label colour at half alpha. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class PhonemeLabel : public juce::Label
{
public:
    // `note` is the note tree itself (shared, not copied); `language` the lyric language number.
    PhonemeLabel(const juce::ValueTree& note, bool editable, int language);

    void setNote(const juce::ValueTree& note, int language);
    void update(int language);

    const juce::ValueTree& getNote() const { return note; }
    bool showsUserPhonemes() const { return userPhonemes; }
    bool isValid() const { return valid; }
    // The colour the text is drawn in now.
    juce::Colour textColour() const;

    void paint(juce::Graphics&) override;
    void colourChanged() override { repaint(); }

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    juce::ValueTree note;
    bool userPhonemes = false;
    bool valid = false;
};
