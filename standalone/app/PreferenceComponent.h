#pragma once
// The preference dialog's content: four tabs at the left ("General", "Editor", "Audio", "Shortcuts")
// over the program-wide settings, the audio device and the key mappings. Every change is stored in the
// settings at once; there is no OK or Cancel. Showing the pages writes nothing.
//
// Message thread.

#include "editor/settings/Config.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

// One tab of the left-hand bar: 30 pixels long, filled with colour 0 when in front and 15 otherwise,
// a little brighter (dark theme) or darker (light theme) under the mouse, with its name translated.
class PreferenceTabButton : public juce::TabBarButton
{
public:
    PreferenceTabButton(const juce::String& name, juce::TabbedButtonBar& bar);

    int getBestTabLength(int depth) override;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;

    // The fill for `colour` under the mouse: each of red, green and blue moved by 1 / 1.1 towards white
    // in the dark theme, towards black otherwise, truncated; alpha kept.
    static juce::Colour hoverColour(juce::Colour colour, bool dark);
};

// The "General" tab: display language, colour theme, crash reports, auto scroll and its mode, and the
// three mouse-wheel directions. A change of language, theme or wheel direction is a look-and-feel
// change for the owner and then for the dialog; a change of scroll settings for the owner only.
class GeneralContent : public juce::Component, public juce::ComboBox::Listener
{
public:
    // `owner` (the main component) and `config` outlive the page.
    GeneralContent(juce::Component& owner, juce::AudioDeviceManager& deviceManager, Config& config);
    ~GeneralContent() override;

    // The code a "display_language" value shows as: "ja", "zh", or "en" for any other.
    static juce::String shownLanguage(const juce::String& code);

    void comboBoxChanged(juce::ComboBox* box) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox& getLanguageBox() { return language; }
    juce::ComboBox& getColourThemeBox() { return colourTheme; }
    juce::ToggleButton& getSendReportButton() { return sendReport; }
    juce::ToggleButton& getAutoScrollButton() { return autoScroll; }
    juce::ComboBox& getScrollModeBox() { return scrollMode; }
    juce::ToggleButton& getWheelButton(int index) { return wheel[static_cast<size_t>(index)]; }
    juce::Label& getLabelOf(juce::Component& control);

private:
    void refreshTexts();
    void storeWheelDirections();
    void tellOwner();
    void tellOwnerAndDialog();

    juce::Component& owner;
    juce::AudioDeviceManager& deviceManager;
    Config& config;

    juce::ComboBox language;
    juce::Label languageLabel;
    juce::ComboBox colourTheme;
    juce::Label colourThemeLabel;
    juce::ToggleButton sendReport;
    juce::Label sendReportLabel;
    juce::Label rebootNote;
    juce::ToggleButton autoScroll;
    juce::Label autoScrollLabel;
    juce::ComboBox scrollMode;
    juce::Label scrollModeLabel;
    std::array<juce::ToggleButton, 3> wheel;
    std::array<juce::Label, 3> wheelLabels;

    JUCE_DECLARE_NON_COPYABLE(GeneralContent)
};

class PreferenceComponent : public juce::TabbedComponent
{
public:
    // `owner` (the main component, told of look-and-feel changes), the device manager, the command
    // manager whose key mappings the "Shortcuts" tab edits, and `config` outlive the component.
    PreferenceComponent(juce::Component& owner, juce::AudioDeviceManager& deviceManager,
                        juce::ApplicationCommandManager& commandManager, Config& config);
    ~PreferenceComponent() override;

    void lookAndFeelChanged() override;
    juce::TabBarButton* createTabButton(const juce::String& tabName, int tabIndex) override;

    GeneralContent& getGeneralContent();
    juce::AudioDeviceSelectorComponent& getDeviceSelector();
    juce::KeyMappingEditorComponent& getKeyMappingEditor();

private:
    juce::Component* createDeviceSelector();
    void setKeyEditorColours();

    juce::AudioDeviceManager& deviceManager;

    JUCE_DECLARE_NON_COPYABLE(PreferenceComponent)
};
