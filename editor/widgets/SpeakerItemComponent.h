#pragma once
// A speaker row of the voice list: the speaker's picture (or the placeholder) on white at the left,
// then the name, the entry of the display language and the language name, and the submenu arrow.
// Message thread.

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SpeakerItemComponent : public juce::PopupMenu::CustomComponent
{
public:
    SpeakerItemComponent(juce::String languageName, std::vector<LanguageDescription> speakerInformations,
                         int imageWidth, int rowHeight);
    ~SpeakerItemComponent() override;

    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void getIdealSize(int& idealWidth, int& idealHeight) override;

    // The entry shown: the only one, else the first of the display language (its first two
    // characters), else the first; nullptr when there is none.
    const LanguageDescription* chosenEntry() const { return chooseEntry(speakerInformations, displayLanguage); }
    static const LanguageDescription* chooseEntry(const std::vector<LanguageDescription>& entries,
                                                  const juce::String& displayLanguage);
    // The width of the picture box in a row `width` wide.
    int pictureBoxWidth(int width) const { return std::min(std::max(0, width - 4), imageWidth - 4); }

private:
    juce::String displayLanguage;
    juce::String languageName;
    std::vector<LanguageDescription> speakerInformations;
    int imageWidth;
    int rowHeight;

    std::unique_ptr<juce::Drawable> placeholder; // decoded on first use

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpeakerItemComponent)
};
