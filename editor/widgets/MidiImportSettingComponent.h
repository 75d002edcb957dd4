#pragma once
// The content of the "MIDI Import Setting" dialog: a MIDI file's tracks with their note counts and
// note ranges (one to pick, or several in the multiple-tracks mode), whether and to which length note
// positions are quantized, and whether the file's tempo and time signatures come along. The caller
// owns the window and reads the choice back after it has closed, so the content outlives its window.
// The dialog ends with 1 for "Import" and 0 for "Cancel".
//
// The plug-in builds use the constructor with the file alone: one track at a time, no tempo box. A
// list longer than the display allows scrolls; with no track ticked "Import" is disabled.
// Message thread; reads "need_to_quantize" and "diplay_middle_c" when constructed.

#include "editor/widgets/ImportDialogSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiImportSettingComponent : public juce::Component
{
public:
    static constexpr int radioGroupId = 12288;

    // The standalone program's dialog, with the tempo box.
    MidiImportSettingComponent(const juce::MidiFile& file, bool multipleTracksMode);
    // The plug-in builds' dialog: single-track mode, no tempo box.
    explicit MidiImportSettingComponent(const juce::MidiFile& file);
    ~MidiImportSettingComponent() override;

    std::function<void()> onImport;
    std::function<void()> onCancel;

    // 0-based, in track order.
    juce::Array<int> getSelectedTrackIndices() const;
    // The selected length in clocks (960 a quarter note).
    int getQuantizeLength() const;
    bool shouldAutoQuantize() const { return autoQuantizeBox.getToggleState(); }
    // False only when the box is shown and unticked.
    bool shouldLoadTempoAndTimeSignature() const;

    void fillLaunchOptions(juce::DialogWindow::LaunchOptions& options, const juce::String& title,
                           juce::Component* centreAround);

    // "(12note(s), C3 - G4)": the note-ons of velocity above 0 and their lowest and highest pitch, named
    // with middle C (pitch 60) in octave 4 - middleC.
    static juce::String describeTrack(const juce::MidiMessageSequence& track, int middleC);
    static juce::String pitchName(int pitch, int middleC);

    int getNumTrackButtons() const { return trackButtons.size(); }
    juce::ToggleButton& getTrackButton(int k) { return *trackButtons[k]; }
    juce::ToggleButton& getAutoQuantizeBox() { return autoQuantizeBox; }
    juce::ComboBox& getQuantizeList() { return quantizeList; }
    juce::ToggleButton& getTempoBox() { return tempoBox; }
    juce::TextButton& getImportButton() { return importButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    juce::Viewport& getTrackViewport() { return list.getViewport(); }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    MidiImportSettingComponent(const juce::MidiFile& file, bool multipleTracksMode, bool tempoBoxEnabled);
    void updateImportButton();

    juce::OwnedArray<juce::ToggleButton> trackButtons;
    juce::ToggleButton autoQuantizeBox;
    juce::ComboBox quantizeList{"Quantize"};
    juce::ToggleButton tempoBox;
    juce::TextButton importButton, cancelButton;
    juce::MidiFile file;
    const bool multipleTracksMode;
    const bool tempoBoxEnabled;
    ImportDialogSupport::ButtonList list;
    // How much shorter than the list's full height the dialog had to be.
    int overflow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiImportSettingComponent)
};
