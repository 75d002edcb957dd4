#pragma once
// The phoneme palette: one flat button per phoneme of the voice's lyric language, then the language's
// markers (English "*" "~", Mandarin tones "0"-"4"), twelve 40 x 40 px buttons a row, centred. A click
// broadcasts the button's text as an action message (delivered asynchronously), for the owner to insert
// into the phoneme text being edited. The owner sizes the palette, asking getRequiredHeight.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PhonemePanel : public juce::Component, public juce::ActionBroadcaster
{
public:
    static constexpr int columns = 12;
    static constexpr int buttonSize = 40;

    PhonemePanel();
    ~PhonemePanel() override;

    // Replaces every button by those of the lyric language (0 Japanese, 1 English, 2 Mandarin,
    // 3 Korean); any other number leaves the palette empty. Rebuilds even for the same language.
    void setLanguage(int language);
    // ((buttons + 11) / 12) rows of 40 px; 0 when empty.
    int getRequiredHeight() const { return requiredHeightFor(getNumButtons()); }
    static int requiredHeightFor(int buttonCount) { return (buttonCount + columns - 1) / columns * buttonSize; }

    int getNumButtons() const { return static_cast<int>(buttons.size()); }
    juce::TextButton& getButton(int index) const { return *buttons[static_cast<size_t>(index)]; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void addButton(const juce::String& symbol);

    std::vector<std::unique_ptr<juce::TextButton>> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PhonemePanel)
};
