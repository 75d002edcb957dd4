#pragma once
// Everything a song track is edited with, laid out in its editor: the control column at the left (the
// voice box over the catalogue, installed voices or not, above the control panel), a tool strip along
// the top (tempo, beat, key and dynamics toggles, the adjust tool bar, and the global parameter, lyric
// and property toggles), the main panel, and up to three side panels at the right. It keeps which
// panels are shown in the editor state ("PanelControllerStatus"), follows the processor's notices (play
// position at most every 40 ms, transport changes, synthesis failures) and covers itself with a spinner
// while a voice loads. It is the editor's target for the song-editor commands and acts on them as their
// listener; it shows the property page of the selected notes or mark, and runs the Insert Measure(s)
// and Tuning Pitch edits, with at most one dialog open.
//
// Message thread, except the voice notices, which it posts there.

#include "standalone/audio/IPlayControl.h"
#include "standalone/songtrackview/SingerControlPanel.h"

#include "document/Clipboard.h"
#include "document/ControlPanelStatus.h"
#include "document/Singer.h"
#include "document/TransportPositionStatus.h"
#include "editor/curves/AdjustToolBar.h"
#include "editor/curves/SimplifiedAdjustToolBar.h"
#include "editor/pianoroll/NoteLabelSelection.h"
#include "editor/properties/AbstractPropertyContent.h"
#include "editor/properties/GlobalParameterPanel.h"
#include "editor/properties/LyricEditorComponent.h"
#include "editor/properties/MusicalSymbolPanel.h"
#include "editor/properties/ObjectPropertyPanel.h"
#include "editor/properties/TuningPitchContent.h"
#include "editor/shell/MainPanel.h"
#include "editor/widgets/AbstractPanelController.h"
#include "editor/widgets/ISpeakerControl.h"
#include "editor/widgets/LoadingSpinnerComponent.h"
#include "editor/widgets/ScoreImportDialogs.h"
#include "editor/widgets/SpeakerSelectionBox.h"
#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class SpeakerDataDownloadManager;

class SingerPanelController : public juce::Component,
                              public AbstractPanelController,
                              public juce::ApplicationCommandTarget,
                              public juce::ApplicationCommandManagerListener,
                              public juce::ChangeListener,
                              public juce::FileDragAndDropTarget,
                              public juce::Timer,
                              public HVSingerWrapper::VoiceListener,
                              public NoteLabelSelection::Listener,
                              public MusicalSymbolPanel::Listener,
                              public ISpeakerControl
{
public:
    // The processor's notices.
    static constexpr int playPositionCommand = 1;
    static constexpr int transportCommand = 5;
    static constexpr int synthesisFailedCommand = 12;
    static constexpr int playPositionIntervalMs = 40;

    // The seven tool buttons, in member order.
    enum Button
    {
        lyricButton,
        globalParameterButton,
        propertyButton,
        tempoButton,
        beatButton,
        keyButton,
        dynamicsButton,
        buttonCount
    };

    // Nothing is owned; all must outlive the controller. `keyboardState` goes to the main panel;
    // `installedVoices` (may be null), the program's catalogue, is what the voice box lists and gives the
    // current voice's recommended ranges and symbols; its owner calls catalogueChanged when it replaces
    // it. `downloads` (may be null: nothing is downloaded) takes the box's downloads. `voicesFolder`:
    // the settings' singer voices folder unless given.
    SingerPanelController(Singer& singer, TransportPositionStatus& playStatus,
                          juce::ApplicationCommandManager& commandManager, IPlayControl& playControl,
                          Clipboard& clipboard, juce::MidiKeyboardState* keyboardState,
                          const std::vector<SpeakerInformation_V2>* installedVoices = nullptr,
                          SpeakerDataDownloadManager* downloads = nullptr,
                          std::optional<juce::File> voicesFolder = std::nullopt);
    ~SingerPanelController() override;

    // Called by viewChanged when set.
    std::function<void()> onViewChanged;

    // The catalogue was replaced: the voice box lists it and the current voice's recommendations are
    // read from it again.
    void catalogueChanged();

    void restorePanelState(const juce::ValueTree& editorState);
    void savePanelState(juce::ValueTree& editorState) const;
    bool isEditTool(int tool) const;
    // Refuses edits while the track records from MIDI (transport state 2); the tempo edits only while
    // stopped.
    void updateEditability();
    void refreshButtonTooltips();

    void playPositionRequested(double seconds) override;
    void viewChanged() override;

    // The control panel's tempo-changed callback: a notice when the edited tempo leaves the voice's
    // recommended range.
    void checkTempoAgainstVoiceRange(const juce::ValueTree& tempoMark);

    // The dialog-driven edits (ignored unless the transport is stopped) and their close handlers.
    void insertMeasure();
    void openInsertMeasuresDialog();
    void openTuningPitchDialog();
    void insertMeasuresDialogClosed(int result);
    void tuningPitchDialogClosed(int result);
    // The one dialog window this controller has open, null when none.
    juce::DialogWindow* getOpenDialog() const { return importDialogs->getOpenDialog(); }

    // A dropped score or track file loads into this track, its kind chosen by its extension (any
    // case). Only the first file counts; anything but a regular file is ignored.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    // Each true once its question or dialog is up; the load itself follows the answer. False, with
    // nothing changed, for a file that is missing or unreadable or has nothing to load.
    bool loadProjectFile(const juce::String& path);
    bool loadMusicXmlFile(const juce::String& path);
    bool openZqxFile(const juce::String& path);
    bool openMidiFile(const juce::String& path);
    void zqxImportDialogClosed(int result);
    void midiImportDialogClosed(int result);
    ScoreImportDialogs& getImportDialogs() { return *importDialogs; }
    // The processor's import of a stored track state as one undo step; set by the editor. Without it
    // a dropped track file is refused.
    std::function<bool(const juce::ValueTree& state, bool keepSharedMarks, bool& voiceReplaced)> importState;
    TuningPitchContent* getTuningPitchContent() const { return tuningPitchContent.get(); }

    // Command target of the editor for every song-editor command. The reactions run in the
    // manager's listeners (this controller and the main panel), so perform does nothing.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    void applicationCommandListChanged() override {}
    // The score's and the track's undo manager's changes.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void selectedNotesChanged(std::vector<juce::ValueTree> notes, std::vector<int> indices, int smallestIndex) override;
    void musicalSymbolSelectionChanged(std::vector<juce::ValueTree> marks, std::vector<int> indexes) override;

    // Play-position updates done so far (each coalesces the notices of one 40 ms interval).
    int getPositionUpdateCount() const { return positionUpdates; }

    AbstractPanelController::IconButton& getButton(Button which) { return *buttons[static_cast<size_t>(which)]; }
    SingerControlPanel& getControlPanel() { return *controlPanel; }
    SpeakerSelectionBox& getVoiceBox() { return *voiceBox; }
    MainPanel& getMainPanel() { return *mainPanel; }
    LoadingSpinnerComponent& getSpinner() { return *spinner; }
    AdjustToolBar& getAdjustToolBar() { return *adjustToolBar; }
    SimplifiedAdjustToolBar& getSimplifiedAdjustToolBar() { return *simplifiedAdjustToolBar; }
    LyricEditorComponent& getLyricEditor() { return *lyricEditor; }
    GlobalParameterPanel& getGlobalParameterPanel() { return *globalParameterPanel; }
    ObjectPropertyPanel& getPropertyPanel() { return *propertyPanel; }
    ControlPanelStatus& getControlPanelStatus() { return controlPanelStatus; }

    void lookAndFeelChanged() override;
    void resized() override;
    void handleCommandMessage(int commandId) override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

    // Any thread (posted to the message thread, dropped once the controller is gone).
    void voiceCheckStarted() override;
    void voiceCheckFinished(bool ok) override;
    // Message thread.
    void voiceChanged(const juce::ValueTree& voiceInformation, const juce::ValueTree& emotionList) override;
    void emotionListChanged(const juce::ValueTree& emotionList) override;

    // The voice box's operations. Message thread.
    void downloadVoice(const VoiceInformation_V2& voice) override;
    bool selectVoice(const VoiceInformation_V2& voice) override;
    bool isVoiceDownloading(const VoiceInformation_V2& voice) override;
    int getDownloadProgress(const VoiceInformation_V2& voice) override;
    void downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker) override;
    void deleteVoice(const VoiceInformation_V2& voice) override;
    std::map<juce::Uuid, juce::String> getSelectedVoices() override;

private:
    void buttonToggled(Button which);
    void setButtonTooltip(Button which);
    void report(int level, const juce::String& text);
    void reportVoiceErrorOnce();
    void toggle(Button which);
    void setEditTool(int tool);
    void stepTab(bool forward);
    bool isStopped() const;
    int playPositionClock() const;
    void launchDialog(juce::DialogWindow::LaunchOptions& options,
                      std::function<void(SingerPanelController&, int)> closed);
    void showPropertyPage(AbstractPropertyContent* page);
    void applyCatalogueRecommendations(const juce::ValueTree& voiceInformation);
    std::optional<VoiceInformation_V2> currentVoice() const;
    const SpeakerInformation_V2* findSpeakerOf(const VoiceInformation_V2& voice, int kind) const;
    const std::vector<SpeakerInformation_V2>& catalogue() const;

    Singer& singer;
    TransportPositionStatus& playStatus;
    juce::ApplicationCommandManager& commandManager;
    IPlayControl& playControl;
    const std::vector<SpeakerInformation_V2>* installedVoices;
    SpeakerDataDownloadManager* downloads;
    juce::File voicesFolder;
    std::unique_ptr<SpeakerSelectionBox> voiceBox;
    ControlPanelStatus controlPanelStatus;
    std::unique_ptr<SingerControlPanel> controlPanel;
    std::unique_ptr<MainPanel> mainPanel;
    std::unique_ptr<LoadingSpinnerComponent> spinner;
    std::unique_ptr<AdjustToolBar> adjustToolBar;
    std::unique_ptr<SimplifiedAdjustToolBar> simplifiedAdjustToolBar;
    std::array<std::unique_ptr<AbstractPanelController::IconButton>, buttonCount> buttons;
    std::unique_ptr<LyricEditorComponent> lyricEditor;
    std::unique_ptr<GlobalParameterPanel> globalParameterPanel;
    std::unique_ptr<ObjectPropertyPanel> propertyPanel;
    // Holds the one open dialog of every kind; closes it first when the controller goes.
    std::unique_ptr<ScoreImportDialogs> importDialogs;
    std::unique_ptr<TuningPitchContent> tuningPitchContent;
    // The clock the open Insert Measures dialog inserts at, taken when the command ran.
    int insertMeasuresClock = 0;
    // The current voice's recommended tempo range (equal bounds: none) and special symbols.
    int tempoLower = 0;
    int tempoUpper = 0;
    std::vector<SpecialSymbolInformation> specialSymbols;
    // Made here on the message thread, copied by the voice notices from whichever thread they come.
    const juce::Component::SafePointer<SingerPanelController> selfReference;
    bool autoScroll = true;
    bool voiceErrorPending = false;
    int positionUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SingerPanelController)
};
