#pragma once
// The content of the program's main window: it owns the audio device and the audio controller, the
// look-and-feel, the recent files and the visible panels (track panel, divider, editor panel, status
// bar). It is the device's audio source and forwards each block to the controller, and it applies
// the controller's notifications to the panels on the message thread.
//
// Message thread, apart from the audio source's three overrides (audio thread).

#include "editor/shell/widgets/LookAndFeel_HV.h"
#include "editor/shell/widgets/StatusBar.h"
#include "editor/shell/widgets/StatusBarContainer.h"
#include "services/catalogue/VoiceCatalog.h"
#include "services/diagnostics/SentryWrapper.h"
#include "standalone/app/EditorPanel.h"
#include "standalone/app/ExportSettingComponents.h"
#include "standalone/app/ExportWAVProcess.h"
#include "standalone/app/UpdateService.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/trackview/TrackPanel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <optional>

class Config;
class DialogService;

// What the main component is given instead of reaching for the process's own services, so that tests
// pass fakes. Null members are taken as the program's own: Config::getInstance(), DialogService::get(),
// a service that fails every request, no download manager. An empty voices folder is the settings'
// song-voice folder.
struct MainServices
{
    Config* config = nullptr;
    DialogService* dialogs = nullptr;
    UpdateService* updates = nullptr;
    SpeakerDataDownloadManager* downloads = nullptr;
    juce::File voicesFolder;
    // Adds device types to the manager before the device opens (tests add their own).
    std::function<void(juce::AudioDeviceManager&)> addDeviceTypes;
};

class MainComponent : public juce::AudioAppComponent,
                      public PlayControlListener,
                      public StatusBarContainer,
                      public juce::ChangeListener,
                      public ControllerOwner
{
public:
    static constexpr int kTrackUnfrozenMessage = ControllerOwner::kTrackUnfrozen;

    // Message thread.
    MainComponent(juce::ApplicationCommandManager* commandManager, bool startNewProject,
                  const MainServices& services = {});
    ~MainComponent() override;

    // Message thread. Every id counts as performed; the host's own commands come later.
    bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info);
    bool IsPlaying() const;
    // The shown song editor's edit mode or tool equals the value.
    bool IsEditMode(int mode) const;
    bool IsEditTool(int tool) const;
    // "(New Project)", or the solution's file name without extension, then " - " and the name.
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

    // Message thread: the translation of a "display_language" code.
    static void ApplyDisplayLanguage(const juce::String& code);

    // --- Project files: New Project, Open, Save, Save As (MainComponentProject.cpp) ---
    // Message thread. Carries out 8193-8196.
    void performProjectCommand(juce::CommandID commandId);
    // --- end of project files ---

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
    // --- end of help ---

private:
    // --- Own commands and timers (MainComponentCommands.cpp) ---
    // Message thread. Every command but the project ones.
    void performOwnCommand(const juce::ApplicationCommandTarget::InvocationInfo& info);
    // --- end of own commands ---

    Config& config() const;
    void showSelectedTrackEditor();
    void processorRemoved(const AudioController::Node::Ptr& node);
    void openAudioDevice();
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
