#pragma once
// The content of the program's main window: it owns the audio device and the audio controller, the
// look-and-feel, the recent files and the visible panels (track panel, divider, editor panel, status
// bar). It is the device's audio source and forwards each block to the controller, and it applies
// the controller's notifications to the panels on the message thread.
//
// Message thread, apart from the audio source's three overrides (audio thread).

#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/MidiImportSettingComponent.h"
#include "editor/widgets/StatusBar.h"
#include "editor/widgets/StatusBarContainer.h"
#include "services/catalogue/VoiceCatalog.h"
#include "services/diagnostics/SentryWrapper.h"
#include "services/web/CorvelApiClient.h"
#include "standalone/app/ControlPanel.h"
#include "standalone/app/EditorPanel.h"
#include "standalone/app/ExportSettingComponents.h"
#include "standalone/app/ExportWAVProcess.h"
#include "standalone/app/InstallerDownload.h"
#include "standalone/app/PreferenceComponent.h"
#include "standalone/app/UpdateCheck.h"
#include "standalone/app/UpdateService.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/trackview/ProjectFileDropTarget.h"
#include "standalone/trackview/TrackPanel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <optional>

class Config;
class DialogService;
namespace hvsynthesisdata
{
class HVSynthesisDataManager;
}

// What the main component is given instead of reaching for the process's own services, so that tests
// pass fakes. Null members are taken as the program's own: Config::getInstance(), DialogService::get(),
// a service that fails every request, no download manager. An empty voices folder is the settings'
// song-voice folder.
struct MainServices
{
    Config* config = nullptr;
    DialogService* dialogs = nullptr;
    UpdateService* updates = nullptr;
    // Null: no news (no web service is configured).
    std::shared_ptr<NewsSource> news;
    // The web-service client, null when no web service is configured; outlives the component.
    CorvelApiClient* webClient = nullptr;
    SpeakerDataDownloadManager* downloads = nullptr;
    juce::File voicesFolder;
    // Adds device types to the manager before the device opens (tests add their own).
    std::function<void(juce::AudioDeviceManager&)> addDeviceTypes;
};

class MainComponent : public juce::AudioAppComponent,
                      public PlayControlListener,
                      public StatusBarContainer,
                      public juce::ChangeListener,
                      public ControllerOwner,
                      public juce::MultiTimer,
                      public ProjectFileDropTarget
{
public:
    static constexpr int kTrackUnfrozenMessage = ControllerOwner::kTrackUnfrozen;

    // Message thread.
    MainComponent(juce::ApplicationCommandManager* commandManager, bool startNewProject,
                  const MainServices& services = {});
    ~MainComponent() override;

    // Message thread. Every id counts as performed. A key-down or other invocation that repeats the
    // last one's command within 10 ms is dropped; a key release never is, so a held key always stops.
    bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info);
    bool IsPlaying() const;
    // The shown song editor's edit mode or tool equals the value.
    bool IsEditMode(int mode) const;
    bool IsEditTool(int tool) const;
    // "(New Project)", or the solution's file name without extension, then " - " and the name; a
    // leading "*" while there are unsaved changes.
    juce::String MakeTitle(const juce::String& applicationName) const;

    // Message thread: the download manager's two notices.
    void voiceDownloadFinished(const juce::String& voiceName);
    void speakerFileDownloadFinished();

    // Message thread. Null only after destruction began.
    AudioController* getController() const { return controller.get(); }
    TrackPanel* getTrackPanel() { return trackPanel ? &*trackPanel : nullptr; }
    EditorPanel* getEditorPanel() { return editorPanel ? &*editorPanel : nullptr; }
    StatusBar* getStatusBar() { return statusBar ? &*statusBar : nullptr; }
    const juce::ValueTree& getLastEditorState() const { return lastEditorState; }
    juce::RecentlyOpenedFilesList& getRecentFiles() { return recentFiles; }
    juce::UndoManager* getUndoManager() const { return controller ? &controller->GetUndoManager() : nullptr; }
    SentryWrapper* getSentry() const { return sentry.get(); }

    // Any thread (the status bar takes messages from any thread).
    void showStatusMessage(int level, const juce::String& text) override;

    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage(int commandId) override;

    // Audio thread (the source player calls them when the device starts, runs and stops).
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& bufferToFill) override;

    // Message thread: the controller reports at most every 20 ms with the latest position.
    void PlayPositionChanged(Seconds position) override;
    void LoopStateChanged(bool looping) override;
    void PlayStateChanged(bool playing) override;

    // Message thread.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void ControllerCommand(int commandId) override;
    // Message thread: the controller's notices go to the modal seam; stopping follows the setting
    // "return_to_start_position".
    void ShowNotice(const Notice& notice) override;
    bool ReturnsToStartOnStop() const override;

    // Message thread: the translation of a "display_language" code.
    static void ApplyDisplayLanguage(const juce::String& code);

    // --- Project files: New Project, Open, Save, Save As (MainComponentProject.cpp) ---
    // Message thread, all of them. Carries out 8193-8196: Save, Save As, and New Project and Open
    // once ConfirmSave lets them.
    void performProjectCommand(juce::CommandID commandId);
    // A new "HVSolution" tree of the project as it stands, paths relative to the current file's folder.
    juce::ValueTree CreateSolutionTree();
    // Opens a ".hvsln" file. A damaged file is refused on the status bar and changes nothing; the
    // project state changes only when the controller loads the file (at once, or after the merge
    // dialog's OK).
    void OpenSolution(const juce::String& path);
    // The Open chooser, then OpenSolution.
    void ShowOpenDialog();
    // Saves to the current file, or (Save As, or no file yet) to a chosen one. `done` gets whether the
    // project is now in its file: false for a cancelled chooser or a failed write, which change
    // nothing.
    void SaveSolution(bool saveAs, std::function<void(bool written)> done = {});
    void StartNewProject();
    // Runs `goOn` only when the project may be replaced: no unsaved changes, No, or Yes and written.
    // While a question of these operations is open, a further request asks nothing and does nothing.
    void ConfirmSave(std::function<void()> goOn);
    // The undo position differs from the one of the last save, open or new project, or so does a stored
    // value that is no undo step (a track's mute, solo or freeze, the loop, the track view's zoom).
    bool HasUnsavedChanges() const;
    void UpdateTitle();
    const juce::String& getCurrentPath() const { return currentPath; }
    const juce::ValueTree& getSolutionTree() const { return solutionTree; }
    // The open merge dialog's window, or null.
    juce::DialogWindow* getMergeDialog() const { return mergeDialog.getComponent(); }
    bool isProjectQuestionOpen() const { return projectQuestionOpen || mergeDialog != nullptr; }
    // --- end of project files ---

    // --- Import (MainComponentImport.cpp) ---
    // Message thread. The File menu's Import: a chooser over the five kinds, then the kind's entry point.
    void ImportFile();
    // Message thread. One entry point per kind, given the file's full path; each asks what its kind needs
    // and ends silently on a file that does not read. The first four also take the lanes' drops.
    void ImportSynthesisDataFile(const juce::String& path);
    void ImportMusicXMLFile(const juce::String& path);
    void ImportMIDIFile(const juce::String& path);
    void ImportTrackDataFile(const juce::String& path);
    void ImportMobileProjectFile(const juce::String& path);
    // Message thread. A file dropped on the lanes: the entry point of a score or project extension
    // (compared exactly); false, with nothing done, for any other file, a folder or a missing file.
    bool ImportDroppedFile(const juce::File& file) override;
    // Message thread. Which song unit's marks a related-product import takes: asks when the units'
    // marks differ, then imports.
    void ChooseMarksTrack(std::shared_ptr<hvsynthesisdata::HVSynthesisDataManager> manager, const juce::File& folder);
    // The text after the file name's last ".", or empty.
    static juce::String ImportExtensionOf(const juce::String& path);
    // Message thread. The import dialog now shown (MIDI settings or marks), and the last MIDI settings.
    juce::DialogWindow* getImportDialog() const { return importDialog.getComponent(); }
    MidiImportSettingComponent* getMidiImportSetting() const { return midiImportSetting.get(); }
    // --- end of import ---

    // --- Export (MainComponentExport.cpp) ---
    // Message thread. The six dialog commands show their setting dialog and write in its result
    // handler; ZQX and MIDI ask for the file through the chooser and write in its answer. Every file
    // goes whole or not at all. A command whose dialog is still open, or a WAV export while one
    // renders, does nothing.
    void ExportAudioMixdown();
    void ExportZQX();
    void ExportMIDI();
    void ExportMobileProject();
    void ExportTrackData();
    void ExportZQXT();
    void ExportMusicXML();
    void ExportWAVPerTrack();
    // Message thread: the setting contents of the last dialogs and the running render (tests answer
    // them); null when there is none.
    WavExportSettingComponent* getMixdownExportSetting() const { return mixdownExportSetting.get(); }
    WavPerTrackExportSettingComponent* getPerTrackExportSetting() const { return perTrackExportSetting.get(); }
    MobileFileExportSettingComponent* getMobileExportSetting() const { return mobileExportSetting.get(); }
    TrackDataExportSettingComponent* getTrackDataExportSetting() const { return trackDataExportSetting.get(); }
    ExportWAVProcess* getExportProcess() const { return exportProcess.get(); }
    bool isExportRendering() const { return exportRendering; }
    // Message thread: the project's end in seconds, the latest end of any track.
    double GetProjectLength() const;
    // --- end of export ---

    // --- Help, preferences and the update check (MainComponentHelp.cpp) ---
    // Message thread: one tick of the update download's progress (timer 3).
    void downloadTimerTick();
    // Message thread. The four help actions: the two web documents open in the browser only when the
    // site's address is https; the two windows are modal, launched without waiting.
    void ViewManual();
    void ViewTermsOfUse();
    void ShowSystemInformation();
    void ShowVersionInformation();
    // Message thread: the help window launched last, null once it closed.
    juce::DialogWindow* getHelpDialog() const { return helpDialog.getComponent(); }
    // Message thread. A new PreferenceComponent in a dialog; while a dialog shows the previous one,
    // that dialog is brought to the front instead.
    void ShowPreferenceDialog();
    PreferenceComponent* getPreferenceComponent() const { return preferenceComponent.get(); }
    juce::DialogWindow* getPreferenceDialog() const { return preferenceDialog.getComponent(); }
    // Message thread. Asks the update service on a worker; the answer's box appears when it arrives.
    // A manual check while one runs shows that check's answer in the manual form.
    void checkForUpdate(bool automatic);
    bool isCheckingForUpdate() const { return checkRunning; }
    // Message thread: stops a running download, then asks for the installer's address and downloads it.
    void startEditorDownload();
    // Message thread: the running download and its window, for the tests.
    InstallerDownload* getEditorDownload() const { return editorDownload.get(); }
    juce::AlertWindow* getDownloadWindow() const { return downloadWindow.getComponent(); }
    // Message thread: where the installer goes, and the transfer's options (tests trust their own
    // certificate and lower the cap).
    void setDownloadFolder(const juce::File& folder) { downloadFolder = folder; }
    void setDownloadOptions(const HttpsTransferOptions& options) { downloadOptions = options; }
    // --- end of help ---

    // --- Menus (ApplicationMenus.cpp) ---
    // Message thread. The File, Edit, Transport or Help menu as the project now stands; any other
    // index gives an empty menu.
    juce::PopupMenu buildMenu(int menuIndex);
    // Message thread. Open Recent's entry `index`: a missing file leaves the list with a failure
    // message; otherwise the solution opens once ConfirmSave lets it.
    void OpenRecentFile(int index);
    // --- end of menus ---

    // --- Control panel (ControlPanel.cpp) ---
    // Message thread. Null only after destruction began.
    ControlPanel* getControlPanel() { return controlPanel ? &*controlPanel : nullptr; }
    // --- end of control panel ---

private:
    // --- Own commands and timers (MainComponentCommands.cpp) ---
public:
    // Fast Forward and Rewind move the stopped transport while their key is held; the update
    // download's progress is polled by the third.
    static constexpr int kFastForwardTimer = 1;
    static constexpr int kRewindTimer = 2;
    static constexpr int kDownloadTimer = 3;
    // Without an audio device, the transport's clock while it plays.
    static constexpr int kSilentTransportTimer = 4;
    static constexpr int kSilentTransportPeriodMs = 20;
    // The title's unsaved mark follows changes that no notification reports (the loop range, the zoom).
    static constexpr int kTitleTimer = 5;
    static constexpr int kTitlePeriodMs = 250;
    static constexpr int kWindPeriodMs = 2;
    // The release of a key whose command wants both key-down and key-up calls.
    static bool IsKeyRelease(const juce::ApplicationCommandTarget::InvocationInfo& info);
    // Message thread.
    void timerCallback(int timerID) override;

private:
    // Message thread. Every command but the project ones.
    void performOwnCommand(const juce::ApplicationCommandTarget::InvocationInfo& info);
    // The graph suspended, then every song track primed for the next block.
    void undoOrRedo(bool redo);
    // The selected events of every lane.
    void deleteSelectedEvents();
    // --- end of own commands ---

    Config& config() const;
    // The modal seam the component was given, else the process's own.
    DialogService& dialogs() const;
    // Message thread. A save chooser in "default_chooser_dir"; the chosen file, given its extension, has
    // its folder stored and goes to `write`, which writes it whole or not at all.
    void exportThroughSaveChooser(const juce::String& title, const juce::String& patterns,
                                  std::function<juce::File(const juce::File&)> withExtension,
                                  std::function<bool(MainComponent&, const juce::File&)> write);
    void showSelectedTrackEditor();
    void processorRemoved(const AudioController::Node::Ptr& node);
    void openAudioDevice();
    // Message thread: one tick of the transport without a device (timer 4).
    void advanceSilentTransport();
    double silentTransportTick = 0.0;
    void storeDeviceState();

    // Panels first, so that they go after the controller; the destructor body removes them before.
    std::optional<TrackPanel> trackPanel;
    std::optional<EditorPanel> editorPanel;
    std::optional<StatusBar> statusBar;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar divider{&layout, 1, false};

    MainServices services;
    std::unique_ptr<SentryWrapper> sentry;
    SentryWrapper* sentryPointer = nullptr;
    std::unique_ptr<VoiceCatalog> catalog;
    std::unique_ptr<AudioController> controller;
    juce::ApplicationCommandManager* commandManager;
    juce::String currentPath;
    std::int64_t savedMarker = 0;
    juce::ValueTree solutionTree;
    LookAndFeel_HV lookAndFeel;
    juce::CommandID lastCommandId = 0;
    std::int64_t lastCommandTime = 0;
    juce::ValueTree lastEditorState{"LastEditorState"};
    std::shared_ptr<juce::TooltipWindow> tooltipWindow;
    juce::RecentlyOpenedFilesList recentFiles;

    // --- Help, preferences and the update check (MainComponentHelp.cpp) ---
    void showUpdateAnswer(const std::optional<juce::String>& latest, bool automatic);
    void installerAddressArrived(const std::optional<InstallerAddress>& installer, int generation);
    void stopEditorDownload();
    void finishDownloadWindow();
    // The destructor's part: no window, timer or thread of these outlives the component.
    void shutDownHelp();
    juce::Component::SafePointer<juce::DialogWindow> helpDialog;
    std::unique_ptr<PreferenceComponent> preferenceComponent;
    juce::Component::SafePointer<juce::DialogWindow> preferenceDialog;
    UnconfiguredUpdateService unconfiguredUpdates;
    std::unique_ptr<UpdateWorker> updateWorker;
    bool checkRunning = false;
    bool checkAnswersManually = false;
    juce::String latestVersion;
    juce::File downloadFolder;
    HttpsTransferOptions downloadOptions;
    std::unique_ptr<InstallerDownload> editorDownload;
    // Counts the downloads started, so that an address that arrives for a replaced one is dropped.
    int downloadGeneration = 0;
    juce::Component::SafePointer<juce::AlertWindow> downloadWindow;
    double downloadProgress = 0.0;
    // --- end of help ---
    // Control panel: after the controller it drives, so it goes first; the destructor body removes it
    // before the controller all the same.
    std::optional<ControlPanel> controlPanel;
    // Project files (MainComponentProject.cpp).
    struct PendingOpen;
    void refuseOpen(const juce::File& file);
    void checkSolutionVersion(std::shared_ptr<PendingOpen> pending);
    void loadOpenedSolution(std::shared_ptr<PendingOpen> pending);
    void loadSolutionWithMarksTrack(std::shared_ptr<PendingOpen> pending, int result);
    void finishOpeningSolution(const PendingOpen& pending, int marksTrack);
    void writeSolution(const juce::File& target, bool chosen, const std::function<void(bool)>& done);
    void markSaved();
    // The stored values that are no undo step, as one text to compare.
    juce::String storedStateDigest() const;
    juce::String savedStoredState;
    // The undo position at the last save, open or new project: how many transactions could be
    // undone, with the last one's time stamp (`savedMarker`, 0 for none).
    int savedUndoCount = 0;
    bool projectQuestionOpen = false;
    juce::Component::SafePointer<juce::DialogWindow> mergeDialog;

    // --- Import (MainComponentImport.cpp) ---
    // Yes or no question: `proceed` with skip false; No: with skip true; Cancel: not at all.
    void askToLoadImportMarks(const juce::String& title, std::function<void(bool skip)> proceed);
    // Runs an import; into an untouched new project its tracks replace the empty default ones (in the
    // import's undo step), and the first song track it brought is selected and shown.
    void importTracks(const std::function<void()>& import);
    // No file, no unsaved change, and only the new project's empty song and audio tracks.
    bool isUntouchedNewProject() const;
    // Selects the first song track from `first` on and shows its editor; false when there is none.
    bool selectFirstSongTrack(int first = 0);
    // Save As; `import` runs once the project has a file.
    void saveBeforeImport(std::function<void()> import);
    void launchImportDialog(juce::DialogWindow::LaunchOptions& options, std::function<void(int)> closed);
    // Ends a shown import dialog with 0; a settings component it shows goes with its window.
    void endImportDialog();
    void midiImportDialogClosed(int result, const juce::MidiFile& file);
    juce::Component::SafePointer<juce::DialogWindow> importDialog;
    std::unique_ptr<MidiImportSettingComponent> midiImportSetting;
    // --- end of import ---
    // --- Export ---
    struct ProjectRows;
    ProjectRows collectSongRows() const;
    void stopPlaybackForExport();
    void launchExportDialog(juce::Component& content,
                            const std::function<void(juce::Component&, juce::DialogWindow::LaunchOptions&)>& fill,
                            std::function<void(int)> handler);
    void exportOneTrack(const juce::StringArray& extensions, int kind);
    void writeOneTrack(int kind, int track, const juce::String& path);
    void startWavExport(bool perTrack, double loopStart, double loopEnd);
    void beginRender(const ExportWAVSettings& settings);
    void finishRender();
    void stopExportForDestruction();
    // A save or export that could not write `target` (kept as it was): a warning box and the status
    // bar name it.
    void reportWriteFailure(const juce::File& target);
    std::unique_ptr<WavExportSettingComponent> mixdownExportSetting;
    std::unique_ptr<WavPerTrackExportSettingComponent> perTrackExportSetting;
    std::unique_ptr<MobileFileExportSettingComponent> mobileExportSetting;
    std::unique_ptr<TrackDataExportSettingComponent> trackDataExportSetting;
    std::vector<int> songRowTracks;
    std::vector<std::pair<int, int>> mobileAudioRows;
    std::unique_ptr<HostAudioPlayHead> exportPlayHead;
    std::unique_ptr<ExportWAVProcess> exportProcess;
    bool exportRendering = false;
    // --- end of export ---

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
