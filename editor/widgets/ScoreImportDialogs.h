#pragma once
// The two import dialogs a song track's editor and its lane run for a dropped or chosen score: a ZQX
// project's song unit, or a MIDI file's track with its grid, each launched asynchronously over the
// owner's top-level component and handed to the owner's loader when it closes. It also holds the
// owner's one open dialog (any of its dialogs), asks the tempo-and-marks question and tells of a
// replaced voice. The contents and the ZQX reader stay until replaced, so a choice can still be read
// after its window closed. Every reply and close handler holds a weak reference to this object, which
// its owner keeps as a member: once the owner is gone they do nothing. Destroying it closes an open
// dialog with 0. Message thread only.

#include "data/HVSynthesisDataManager.h"
#include "editor/widgets/MidiImportSettingComponent.h"
#include "editor/widgets/ZQXImportSettingComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ScoreImportDialogs
{
public:
    // What the MIDI dialog's "Import" hands the loader.
    struct MidiLoad
    {
        const juce::MidiMessageSequence* track = nullptr;
        const juce::MidiMessageSequence& tempo;
        const juce::MidiMessageSequence& timeSignatures;
        short timeFormat = 0;
        double grid = 40.0;
        bool skipTempo = false;
        bool adjustBackgroundAndLyrics = false;
        juce::String initialLyric;
    };
    // Each returns false when the track refused the data.
    using ZqxLoader = std::function<bool(hvsynthesisdata::HVSingerData& data, bool loadTempoAndMarks)>;
    using MidiLoader = std::function<bool(const MidiLoad& load)>;

    // Messages go to `owner`'s status bar. `translateEverything`: every message is translated (the
    // lane); otherwise only those the editor translates.
    ScoreImportDialogs(juce::Component& owner, bool translateEverything);
    ~ScoreImportDialogs();

    // The text after the last "." of the file name, without the dot; empty when there is none.
    static juce::String extensionOf(const juce::String& path);
    // Only regular files are read: a folder, a FIFO or a device counts as missing.
    static bool isRegularFile(const juce::File& file);

    // False, with a status message, when the project cannot be read or has no song unit.
    bool openZqxFile(const juce::File& file, ZqxLoader loader);
    void zqxImportDialogClosed(int result);
    // False, with a status message, when the file cannot be opened, is of type 2 or has no track.
    bool openMidiFile(const juce::File& file, MidiLoader loader);
    void midiImportDialogClosed(int result);

    // Launches any of the owner's dialogs as its one open dialog; `closed` gets the modal result.
    void launch(juce::DialogWindow::LaunchOptions& options, std::function<void(int)> closed);
    juce::DialogWindow* getOpenDialog() const { return openDialog.getComponent(); }
    // Ends the open dialog with 0 (its handler then runs later, asynchronously).
    void closeOpenDialog();

    // The Yes (1) / No (2) / Cancel (0) question "Load tempo, time signature, and key signature?".
    void askTempoAndMarks(const juce::String& title, std::function<void(int answer)> answered);
    // The information box about voices that were replaced.
    void showVoiceReplacedNotice();

    ZQXImportSettingComponent* getZqxContent() const { return zqxContent.get(); }
    MidiImportSettingComponent* getMidiContent() const { return midiContent.get(); }
    hvsynthesisdata::HVSynthesisDataManager* getZqxData() const { return zqxData.get(); }

private:
    void report(const juce::String& key, bool translatedByEditor);

    juce::Component& owner;
    const bool translateEverything;
    juce::Component::SafePointer<juce::DialogWindow> openDialog;
    std::unique_ptr<hvsynthesisdata::HVSynthesisDataManager> zqxData;
    std::unique_ptr<ZQXImportSettingComponent> zqxContent;
    ZqxLoader zqxLoader;
    std::unique_ptr<MidiImportSettingComponent> midiContent;
    MidiLoader midiLoader;
    // The copies the MIDI close handler loads from.
    juce::MidiFile midiFile;
    juce::MidiMessageSequence midiTempo, midiTimeSignatures;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ScoreImportDialogs)
    JUCE_DECLARE_NON_COPYABLE(ScoreImportDialogs)
};
