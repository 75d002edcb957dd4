#pragma once
// The "Editor" tab of the preference dialog: how the song editor shows numbers, names middle C, sounds
// the piano keys and enters notes, the initial lyric, the guide lines and the backgrounds. Each control
// shows its setting when the page is built and writes it at once when the user changes it; after every
// write each window on the desktop receives a look-and-feel change, so open editors re-read their
// settings without a restart. Message thread.

#include "editor/settings/Config.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class EditorViewedContent : public juce::Component, public juce::ComboBox::Listener
{
public:
    // Sizes itself to 530 by 430. `config` outlives the page.
    explicit EditorViewedContent(Config& config = Config::getInstance());
    ~EditorViewedContent() override;

    void lookAndFeelChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox*) override;

    // The controls, for the dialog's tests.
    juce::ComboBox& getNumericalDisplayBox() { return numericalDisplay; }
    juce::ComboBox& getMiddleCBox() { return middleC; }
    juce::ComboBox& getPianoKeySoundBox() { return pianoKeySound; }
    juce::ToggleButton& getSoundWhenEditingButton() { return soundWhenEditing; }
    juce::ToggleButton& getClickToEnterButton() { return clickToEnter; }
    juce::ToggleButton& getFollowKeySignatureButton() { return followKeySignature; }
    juce::TextEditor& getInitialLyricEditor() { return initialLyric; }
    juce::ToggleButton& getTimingStatusLineButton() { return timingStatusLine; }
    juce::ToggleButton& getLineDisplayButton() { return lineDisplay; }
    juce::ComboBox& getScoreEditBackgroundBox() { return scoreEditBackground; }
    juce::ComboBox& getAdjustBackgroundBox() { return adjustBackground; }

private:
    struct Choice;
    const Choice* choiceFor(const juce::ComboBox*) const;
    void fill(juce::ComboBox&);
    void setUpToggle(juce::ToggleButton&, juce::Label&, const char* labelText, bool stored,
                     std::function<void(bool)> write);
    void setUpLabel(juce::Label&, juce::Component& control, const char* text);
    void writeInitialLyric();

    Config& config;

    // Each control followed by its label, in the page's child order.
    juce::ComboBox numericalDisplay;
    juce::Label numericalDisplayLabel;
    juce::ComboBox middleC;
    juce::Label middleCLabel;
    juce::ComboBox pianoKeySound;
    juce::Label pianoKeySoundLabel;
    juce::ToggleButton soundWhenEditing;
    juce::Label soundWhenEditingLabel;
    juce::ToggleButton clickToEnter;
    juce::Label clickToEnterLabel;
    juce::ToggleButton followKeySignature;
    juce::Label followKeySignatureLabel;
    juce::TextEditor initialLyric;
    juce::Label initialLyricLabel;
    juce::ToggleButton timingStatusLine;
    juce::Label timingStatusLineLabel;
    juce::ToggleButton lineDisplay;
    juce::Label lineDisplayLabel;
    juce::ComboBox scoreEditBackground;
    juce::Label scoreEditBackgroundLabel;
    juce::ComboBox adjustBackground;
    juce::Label adjustBackgroundLabel;

    // The combo boxes' items and settings.
    std::vector<std::unique_ptr<Choice>> choices;
    // Each label with its untranslated text, for translating again.
    std::vector<std::pair<juce::Label*, juce::String>> labelTexts;

    JUCE_DECLARE_NON_COPYABLE(EditorViewedContent)
};

// The page in a scrolling view, which owns it.
class EditorPreferenceContent : public juce::Viewport
{
public:
    explicit EditorPreferenceContent(Config& config = Config::getInstance());

    EditorViewedContent& getPage() { return *page; }

private:
    EditorViewedContent* page;
};

// Sends a look-and-feel change to every window on the desktop and all its children, in the desktop's
// order, so that every open editor re-reads its settings. Message thread.
void tellEveryWindowOfLookAndFeelChange();
