/*
 * Builds and lays out the panels of one song track and passes events between them, the Singer and
 * the command manager. The toggle buttons hold the view state: a command flips a button, its click
 * handler shows or hides a mark row and lays everything out again, and saving or restoring a view
 * goes through the same toggles. Selections in the main panel choose the property page, and a
 * change of voice resets and refills the recommended ranges shown there and used by the tempo
 * check. Listeners attached in the constructor are detached in the destructor before any panel is
 * destroyed.
 */
#include "standalone/songtrackview/SingerPanelController.h"

#include "document/AllSelectedVoicesMap.h"
#include "editor/properties/DynamicsPropertyContent.h"
#include "editor/properties/EditMeasuresSettingsComponent.h"
#include "editor/properties/KeySignaturePropertyContent.h"
#include "editor/properties/MultipleNotePropertyContent.h"
#include "editor/properties/NotePropertyContent.h"
#include "editor/properties/TempoPropertyContent.h"
#include "editor/properties/TimeSignaturePropertyContent.h"
#include "editor/settings/Config.h"
#include "editor/widgets/Artwork.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/ImportDialogSupport.h"
#include "editor/widgets/PanelCommands.h"
#include "editor/widgets/StatusBarContainer.h"
#include "services/catalogue/CatalogueFolders.h"
#include "services/catalogue/SpeakerDataDownloadManager.h"
#include "services/catalogue/VoiceCatalog.h"

namespace
{

// One toolbar button. The command is the id that applicationCommandInvoked maps back to the same
// button, and stateKey names the property holding its toggle, so renaming a key loses that flag in
// states already saved.
struct ButtonInfo
{
    const char* componentName;
    const char* label; // tooltip label, "Show " or "Hide " before it
    juce::CommandID command;
    const char* icon;
    const char* stateKey;
    int symbolRow; // the main panel's mark row, -1 for a side panel
};

// Rows are found by the numeric value of Button, so their order must follow the enum. If only one
// of them is reordered, icons, commands and saved flags attach to the wrong button.
constexpr std::array<ButtonInfo, SingerPanelController::buttonCount> buttonTable{{
    {"lyric button", "Batch lyric entry", 10, "PanelLyric.svg", "LyricPanel", -1},
    {"global parameter button", "Global Parameter", 13, "PanelGlobalParameter.svg", "GlobalParamPanel", -1},
    {"property button", "Property", 56, "PanelProperty.svg", "PropertyPanel", -1},
    {"tempo button", "Tempo", 14, "PanelTempo.svg", "TempoPanel", 0},
    {"beat button", "Time Signature", 15, "PanelBeat.svg", "BeatPanel", 1},
    {"key button", "Key Signature", 16, "PanelKey.svg", "KeyPanel", 2},
    {"dynamics button", "Dynamics", 54, "PanelDynamics.svg", "DynamicsPanel", 3},
}};

// The order in which the flags are stored and restored.
constexpr std::array<SingerPanelController::Button, SingerPanelController::buttonCount> stateOrder{
    SingerPanelController::tempoButton,
    SingerPanelController::beatButton,
    SingerPanelController::keyButton,
    SingerPanelController::dynamicsButton,
    SingerPanelController::globalParameterButton,
    SingerPanelController::lyricButton,
    SingerPanelController::propertyButton};

const juce::Identifier panelStatusId{"PanelControllerStatus"};
const juce::Identifier mainPanelStatusId{"MainPanelStatus"};

constexpr int recordingFromMidi = 2;
// While editTool has this value, selections open no property page.
constexpr std::int64_t bulkSelectionTool = 1;

} // namespace

// A null voice list is allowed and counts as empty, and without a folder the one from Config is
// used. The panels are created before any listener is attached, because several of them are
// listeners themselves or are reached from the callbacks.
SingerPanelController::SingerPanelController(Singer& singer_, TransportPositionStatus& playStatus_,
                                             juce::ApplicationCommandManager& commandManager_,
                                             IPlayControl& playControl_, Clipboard& clipboard,
                                             juce::MidiKeyboardState* keyboardState,
                                             const std::vector<SpeakerInformation_V2>* installedVoices_,
                                             SpeakerDataDownloadManager* downloadManager,
                                             std::optional<juce::File> folder)
    : singer(singer_), playStatus(playStatus_), commandManager(commandManager_), playControl(playControl_),
      installedVoices(installedVoices_), downloads(downloadManager),
      voicesFolder(folder ? *folder : Config::getInstance().getSingerVoicesFolder()), selfReference(this)
{
    importDialogs = std::make_unique<ScoreImportDialogs>(*this, false);
    voiceBox = std::make_unique<SpeakerSelectionBox>(this, catalogue(), currentVoice(),
                                                     juce::Font("Arial", 16.0f, juce::Font::plain), voicesFolder);
    voiceBox->setName("voice box");
    controlPanel = std::make_unique<SingerControlPanel>(singer, playStatus, controlPanelStatus, commandManager, this);
    mainPanel = std::make_unique<MainPanel>(singer, playStatus, controlPanelStatus, commandManager, *this, clipboard,
                                            keyboardState);
    spinner = std::make_unique<LoadingSpinnerComponent>();
    adjustToolBar = std::make_unique<AdjustToolBar>(controlPanelStatus, commandManager);
    simplifiedAdjustToolBar = std::make_unique<SimplifiedAdjustToolBar>(controlPanelStatus, commandManager);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = std::make_unique<AbstractPanelController::IconButton>(buttonTable[i].componentName);
    lyricEditor = std::make_unique<LyricEditorComponent>(singer.GetScore().GetNoteTrack().GetNumEvents(),
                                                         singer.GetLyricLanguage());
    globalParameterPanel = std::make_unique<GlobalParameterPanel>(singer);
    propertyPanel = std::make_unique<ObjectPropertyPanel>();

    addAndMakeVisible(*voiceBox);
    addAndMakeVisible(*controlPanel);
    // Needs the main panel, created above. A voice the catalogue does not know leaves the ranges
    // untouched.
    applyCatalogueRecommendations(singer.GetVoiceInformation());
    addAndMakeVisible(*mainPanel);
    addChildComponent(*spinner);
    spinner->setAlwaysOnTop(true);
    // A check may have begun before this controller listens for it, so the first visibility comes
    // from the singer and not from voiceCheckStarted.
    spinner->setVisible(singer.IsVoiceHashCheckRunning());

    controlPanelStatus.addQuantizationListener(controlPanel.get());
    singer.AddVoiceListener(this);
    singer.GetScore().addChangeListener(controlPanel.get());
    controlPanel->onTempoChanged = [this](const juce::ValueTree& mark) { checkTempoAgainstVoiceRange(mark); };
    commandManager.addListener(this);
    singer.GetScore().addChangeListener(this);
    // The singer may have no undo manager, so the destructor makes the same test.
    if (auto* undo = singer.GetUndoManager())
        undo->addChangeListener(this);

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = *buttons[i];
        button.setIcon(Artwork::getData(buttonTable[i].icon).toString());
        addAndMakeVisible(button);
        const auto which = static_cast<Button>(i);
        button.onClick = [this, which] { buttonToggled(which); };
    }
    // Set without notification, so buttonToggled does not run and the main panel's rows are not
    // touched here.
    for (auto which : {tempoButton, keyButton, dynamicsButton})
        getButton(which).setToggleState(true, juce::dontSendNotification);
    getButton(tempoButton).setConnectedEdges(juce::Button::ConnectedOnRight);
    getButton(beatButton).setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    getButton(keyButton).setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    getButton(dynamicsButton).setConnectedEdges(juce::Button::ConnectedOnLeft);

    addAndMakeVisible(*adjustToolBar);
    addChildComponent(*simplifiedAdjustToolBar);
    addChildComponent(*lyricEditor);
    lyricEditor->onUpdate = [this](const juce::StringArray& lyrics)
    { mainPanel->getNoteLabelSequence().applyBatchLyrics(lyrics); };
    mainPanel->getNoteLabelSequence().addSelectionListener(this);
    mainPanel->getSymbolPanel().addListener(this);
    addChildComponent(*globalParameterPanel);
    globalParameterPanel->updateContent(singer.GetEmotionList());
    addChildComponent(*propertyPanel);

    updateEditability();
    // Called directly for what it does besides reacting to a new look: it fills the button
    // tooltips and reads the auto-scroll setting.
    lookAndFeelChanged();
    // Until the controller sits in a window there is no status bar to tell why the track is silent.
    voiceErrorPending = !singer.IsReady();
}

// Takes the construction apart in stages: first the timer and the dialog, which could still call
// in, then the listeners, then the panels. The listeners must go while controlPanel and mainPanel
// exist, since the calls pass the one and go through the other.
SingerPanelController::~SingerPanelController()
{
    stopTimer();
    // Its close handler finds the controller gone and does nothing.
    importDialogs->closeOpenDialog();
    mainPanel->getSymbolPanel().removeListener(this);
    mainPanel->getNoteLabelSequence().removeSelectionListener(this);
    if (auto* undo = singer.GetUndoManager())
        undo->removeChangeListener(this);
    singer.GetScore().removeChangeListener(this);
    commandManager.removeListener(this);
    singer.GetScore().removeChangeListener(controlPanel.get());
    singer.RemoveVoiceListener(this);
    controlPanelStatus.removeQuantizationListener(controlPanel.get());
    // Goes before mainPanel because a property page's onBeforeChange calls into it.
    propertyPanel.reset();
    globalParameterPanel.reset();
    lyricEditor.reset();
    tuningPitchContent.reset();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        it->reset();
    simplifiedAdjustToolBar.reset();
    adjustToolBar.reset();
    spinner.reset();
    mainPanel.reset();
    controlPanel.reset();
    voiceBox.reset();
}

// Runs after the toggle has changed. A side button only alters the layout, which resized() reads
// from the toggles; a mark button also shows or hides its row and announces a view change. The
// tooltip is renewed because it starts with "Show" or "Hide".
void SingerPanelController::buttonToggled(Button which)
{
    const auto& info = buttonTable[static_cast<size_t>(which)];
    if (info.symbolRow >= 0)
        mainPanel->setSymbolRowVisible(info.symbolRow, getButton(which).getToggleState());
    setButtonTooltip(which);
    resized();
    if (info.symbolRow >= 0)
        viewChanged();
}

void SingerPanelController::setButtonTooltip(Button which)
{
    const auto& info = buttonTable[static_cast<size_t>(which)];
    getButton(which).updateTooltip(info.label, info.command, commandManager);
}

void SingerPanelController::refreshButtonTooltips()
{
    for (auto which :
         {lyricButton, globalParameterButton, propertyButton, tempoButton, beatButton, keyButton, dynamicsButton})
        setButtonTooltip(which);
}

void SingerPanelController::restorePanelState(const juce::ValueTree& editorState)
{
    controlPanel->restoreState(editorState);
    adjustToolBar->restoreState(editorState);
    auto flags = editorState.getChildWithName(panelStatusId);
    // A state without the controller's own node may carry the same keys under this second name.
    if (!flags.isValid())
        flags = editorState.getChildWithName(mainPanelStatusId);
    // Only values held as a bool count; a missing key leaves its button as it is. The synchronous
    // notification runs buttonToggled for each flag that changes, so the layout is already settled
    // when the main panel restores its view below.
    if (flags.isValid())
        for (auto which : stateOrder)
            if (const auto& value = flags[buttonTable[static_cast<size_t>(which)].stateKey]; value.isBool())
                getButton(which).setToggleState(static_cast<bool>(value), juce::sendNotificationSync);
    // After the side panels have given the main panel its width, or its scroll would shift.
    mainPanel->restoreViewState(editorState);
}

void SingerPanelController::savePanelState(juce::ValueTree& editorState) const
{
    controlPanel->saveState(editorState);
    adjustToolBar->saveState(editorState);
    mainPanel->saveViewState(editorState);
    // The old flags are dropped before new ones are appended, because getChildWithName finds the
    // first match and a leftover node would win over the new one.
    if (auto old = editorState.getChildWithName(panelStatusId); old.isValid())
        editorState.removeChild(old, nullptr);
    juce::ValueTree flags(panelStatusId);
    for (auto which : stateOrder)
        flags.setProperty(buttonTable[static_cast<size_t>(which)].stateKey,
                          buttons[static_cast<size_t>(which)]->getToggleState(), nullptr);
    editorState.appendChild(flags, nullptr);
}

// A number outside 0 to 5 gives false even if editTool holds the same number.
bool SingerPanelController::isEditTool(int tool) const
{
    return tool >= 0 && tool <= 5 && controlPanelStatus.editTool == tool;
}

// Editing is locked only while the transport records from MIDI; plain playback leaves it open. The
// state is read afresh on each call, so a late or repeated call still applies what holds now.
void SingerPanelController::updateEditability()
{
    const bool editable = playStatus.GetSnapshot().playingState != recordingFromMidi;
    controlPanel->updateTempoEditability();
    if (auto* page = propertyPanel->getContent())
    {
        page->setEnabled(editable);
        for (auto* child : page->getChildren())
            child->setEnabled(editable);
    }
    mainPanel->setEditable(editable);
    voiceBox->setEnabled(editable);
}

void SingerPanelController::playPositionRequested(double seconds)
{
    playControl.SetPlayPosition(Seconds{seconds});
}

void SingerPanelController::viewChanged()
{
    if (onViewChanged)
        onViewChanged();
}

void SingerPanelController::lookAndFeelChanged()
{
    refreshButtonTooltips();
    autoScroll = Config::getInstance().getNeedAutoScroll();
}

// Child widths are capped with jmin by the space that is left, so a window that is too small
// shrinks them to nothing instead of making them negative. At 1024 by 576 the left column is 100
// wide, with the voice box at y 8 and 58 high and the control panel filling the 510 pixels below
// it.
void SingerPanelController::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    spinner->setBounds(0, 0, w, h);

    const int left = juce::jmin(w, 100);
    const int top = juce::jmin(h, 8);
    const int boxHeight = juce::jmin(h - top, 58);
    voiceBox->setBounds(0, top, left, boxHeight);
    controlPanel->setBounds(0, top + boxHeight, left, h - top - boxHeight);

    const int strip = juce::jmin(h, 34);
    const int buttonY = juce::jmin(strip, 8);
    const int buttonHeight = strip - buttonY;
    int right = w - left;
    // free is the strip width not yet given out, and x moves left from a 13 pixel margin. At width
    // 1024 free starts at 911 and x at 1011; three buttons of 26 leave 833 and put x at 933, which
    // freeEnd remembers.
    int free = right - juce::jmin(right, 13);
    int x = w - juce::jmin(right, 13);
    for (auto which : {propertyButton, lyricButton, globalParameterButton})
    {
        const int bw = juce::jmin(free, 26);
        x -= bw;
        free -= bw;
        getButton(which).setBounds(x, buttonY, bw, buttonHeight);
    }
    [[maybe_unused]] const int freeEnd = x;
    // The second group grows from the left into the same free space. Four buttons take 104, so x
    // becomes 204 and free 729; their sum is again 933, as the assertion below demands.
    x = left;
    for (auto which : {tempoButton, beatButton, keyButton, dynamicsButton})
    {
        const int bw = juce::jmin(free, 26);
        getButton(which).setBounds(x, buttonY, bw, buttonHeight);
        x += bw;
        free -= bw;
    }

    const int tabs = adjustToolBar->getNumTabs();
    // The full toolbar needs more than 50 pixels a tab plus 10, so four tabs need more than 210.
    // It then gets up to 100 a tab, while the simplified one gets at most 126. The chosen bar is
    // centred in the gap: 400 pixels in a gap of 729 that begins at 204 start at x 368.
    const bool full = 50 * tabs + 10 < free;
    adjustToolBar->setVisible(full);
    simplifiedAdjustToolBar->setVisible(!full);
    const int barWidth = full ? juce::jmin(100 * tabs, free) : juce::jmin(free, 126);
    const int barY = buttonY + (buttonHeight - 26) / 2;
    juce::Component& bar = full ? static_cast<juce::Component&>(*adjustToolBar) : *simplifiedAdjustToolBar;
    bar.setBounds(x + (free - barWidth) / 2, barY, barWidth, 26);
    jassert(x + free == freeEnd);

    const int below = h - strip;
    int shown = 0;
    for (auto which : {lyricButton, globalParameterButton, propertyButton})
        shown += getButton(which).getToggleState() ? 1 : 0;
    // Handled apart because the other branch divides the height by the number of panels shown.
    if (shown == 0)
    {
        lyricEditor->setVisible(false);
        globalParameterPanel->setVisible(false);
        propertyPanel->setVisible(false);
    }
    else
    {
        const int column = juce::jmin(right, 270);
        // Narrows the main panel, which gets what remains of right at the end: 924 less a column
        // of 270 leaves 654.
        right -= column;
        int y = strip;
        int remaining = below;
        const std::pair<Button, juce::Component*> sidePanels[]{{globalParameterButton, globalParameterPanel.get()},
                                                               {lyricButton, lyricEditor.get()},
                                                               {propertyButton, propertyPanel.get()}};
        for (const auto& [which, panel] : sidePanels)
        {
            const bool on = getButton(which).getToggleState();
            panel->setVisible(on);
            if (!on)
                continue;
            // Visible panels share the height equally, rounded down. With 542 pixels below the
            // strip, three panels get 180 each and 2 pixels at the bottom stay unused.
            const int ph = juce::jmin(remaining, below / shown);
            panel->setBounds(w - column, y, column, ph);
            y += ph;
            remaining -= ph;
        }
    }
    mainPanel->setBounds(left, strip, right, below);
}

void SingerPanelController::handleCommandMessage(int commandId)
{
    switch (commandId)
    {
    case playPositionCommand:
        // Position commands that arrive while the timer runs are absorbed by it, so a burst of
        // them costs one refresh per interval.
        if (!isTimerRunning())
            startTimer(playPositionIntervalMs);
        break;
    // Starting or stopping a recording changes what may be edited, so the lock is worked out again
    // here.
    case transportCommand:
        updateEditability();
        repaint();
        break;
    case synthesisFailedCommand:
        report(1, juce::translate("Failed to synthesize."));
        break;
    default:
        break;
    }
}

void SingerPanelController::timerCallback()
{
    // Makes the timer fire once per start. The next position command can then start it again, and
    // refreshes end when the commands do.
    stopTimer();
    ++positionUpdates;
    controlPanel->refreshTempoAndBeat();
    mainPanel->updatePlayPosition(autoScroll);
    repaint();
}

void SingerPanelController::report(int level, const juce::String& text)
{
    StatusBarContainer::report(*this, level, text);
}

// Starts at the parent and climbs, so it gives null as long as the controller is not inside such a
// container.
static StatusBarContainer* findContainer(juce::Component& from)
{
    for (auto* c = from.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* container = dynamic_cast<StatusBarContainer*>(c))
            return container;
    return nullptr;
}

void SingerPanelController::parentHierarchyChanged()
{
    reportVoiceErrorOnce();
}

// Runs at each change of the parent hierarchy and keeps the error pending until a status bar can
// be found. The flag is cleared before anything is shown, so moving the controller to another
// parent later does not repeat the message.
void SingerPanelController::reportVoiceErrorOnce()
{
    if (!voiceErrorPending)
        return;
    auto* container = findContainer(*this);
    if (container == nullptr)
        return;
    voiceErrorPending = false;
    // A voice that became usable meanwhile leaves nothing to explain.
    if (const auto text = singer.GetLastError(); !singer.IsReady() && text.isNotEmpty())
        container->showStatusMessage(1, text);
}

// Components belong to the message thread, so the update is posted there whatever thread reports
// the check. The lambda holds a copy of selfReference instead of this; if the controller is
// deleted before delivery, getComponent() returns null and nothing happens.
void SingerPanelController::voiceCheckStarted()
{
    juce::MessageManager::callAsync(
        [self = selfReference]
        {
            if (auto* controller = self.getComponent())
            {
                controller->spinner->setVisible(true);
                controller->repaint();
            }
        });
}

// Posted like the start of the check, so the two updates run in the order in which they were
// reported. On success only the spinner disappears; a failure also empties the voice box and the
// emotion list.
void SingerPanelController::voiceCheckFinished(bool ok)
{
    juce::MessageManager::callAsync(
        [self = selfReference, ok]
        {
            auto* controller = self.getComponent();
            if (controller == nullptr)
                return;
            controller->spinner->setVisible(false);
            if (!ok)
            {
                controller->voiceBox->setSelectedVoice(std::nullopt);
                controller->globalParameterPanel->updateContent(juce::ValueTree());
                controller->report(1, juce::translate("Failed to load selected voice."));
            }
            controller->repaint();
        });
}

// Works in two passes, a reset and then a refill from the catalogue. The reset cannot be left out:
// applyCatalogueRecommendations returns without changing anything when the new voice is not
// listed, and the old voice's ranges would stay on screen.
void SingerPanelController::voiceChanged(const juce::ValueTree& voiceInformation, const juce::ValueTree& emotionList)
{
    // The previous voice's recommendations no longer hold.
    mainPanel->getPianoKeys().setRecommendedRange(0, 0);
    mainPanel->getPianoKeys().repaint();
    mainPanel->getBackground().setRecommendedRange(0, 0);
    mainPanel->getBackground().repaint();
    mainPanel->getSymbolPanel().setRecommendedTempoRange(0, 0);
    // Equal bounds stand for no recommendation, and checkTempoAgainstVoiceRange then gives no
    // warning.
    tempoLower = tempoUpper = 0;
    specialSymbols.clear();
    mainPanel->getNoteLabelSequence().setSpecialSymbols({});
    mainPanel->getNoteLabelSequence().updateNoteLabels();
    applyCatalogueRecommendations(voiceInformation);
    voiceBox->setSelectedVoice(findVoiceInformation(voiceInformation, catalogue()));
    lyricEditor->setSplitMode(singer.GetLyricLanguage());
    globalParameterPanel->updateContent(emotionList);
}

// Finds the speaker entry that holds the voice and copies its ranges to the piano keys, the
// background and the symbol panel. The tempo bounds and special symbols are also kept in members,
// because the tempo check and the property pages need them later.
void SingerPanelController::applyCatalogueRecommendations(const juce::ValueTree& voiceInformation)
{
    if (installedVoices == nullptr)
        return;
    const auto voice = findVoiceInformation(voiceInformation, *installedVoices);
    if (!voice)
        return;
    for (const auto& speaker : *installedVoices)
        for (const auto& candidate : speaker.voices)
        {
            if (!(candidate == *voice))
                continue;
            mainPanel->getPianoKeys().setRecommendedRange(speaker.noteRange.getStart(), speaker.noteRange.getEnd());
            mainPanel->getPianoKeys().repaint();
            mainPanel->getBackground().setRecommendedRange(speaker.noteRange.getStart(), speaker.noteRange.getEnd());
            mainPanel->getBackground().repaint();
            mainPanel->getSymbolPanel().setRecommendedTempoRange(speaker.tempoRange.getStart(),
                                                                 speaker.tempoRange.getEnd());
            tempoLower = speaker.tempoRange.getStart();
            tempoUpper = speaker.tempoRange.getEnd();
            mainPanel->getNoteLabelSequence().setSpecialSymbols(candidate.specialSymbols);
            mainPanel->getNoteLabelSequence().updateNoteLabels();
            specialSymbols = candidate.specialSymbols;
        }
}

void SingerPanelController::emotionListChanged(const juce::ValueTree& emotionList)
{
    globalParameterPanel->updateContent(emotionList);
}

const std::vector<SpeakerInformation_V2>& SingerPanelController::catalogue() const
{
    // The static list lets the method return a reference even when there is no catalogue.
    static const std::vector<SpeakerInformation_V2> none;
    return installedVoices != nullptr ? *installedVoices : none;
}

std::optional<VoiceInformation_V2> SingerPanelController::currentVoice() const
{
    return findVoiceInformation(singer.GetVoiceInformation(), catalogue());
}

// A kind of 0 accepts speakers of every type, any other value only those of that type. The pointer
// leads into the catalogue's vector, so it must not be kept across a change of the list.
const SpeakerInformation_V2* SingerPanelController::findSpeakerOf(const VoiceInformation_V2& voice, int kind) const
{
    for (const auto& speaker : catalogue())
        if (kind == 0 || speaker.type == kind)
            for (const auto& candidate : speaker.voices)
                if (candidate == voice)
                    return &speaker;
    return nullptr;
}

void SingerPanelController::catalogueChanged()
{
    // Loads nothing: the track keeps its voice, now named from the new list.
    voiceBox->setSelectedVoice(currentVoice());
    voiceBox->setSpeakerList(catalogue());
    applyCatalogueRecommendations(singer.GetVoiceInformation());
}

// A request is dropped when there is no download manager, when the voice is not in the catalogue
// or when it is already being downloaded, so asking twice starts one download.
void SingerPanelController::downloadVoice(const VoiceInformation_V2& voice)
{
    if (downloads == nullptr || findSpeakerOf(voice, 0) == nullptr || downloads->isDownloading(voice))
        return;
    downloads->downloadVoice(voice);
}

// Accepts only voices of speakers of type 1. An unlisted voice is refused silently, while one that
// is not installed or does not load is reported in the status bar.
bool SingerPanelController::selectVoice(const VoiceInformation_V2& voice)
{
    const auto* speaker = findSpeakerOf(voice, 1);
    if (speaker == nullptr)
        return false;
    const auto name = speaker->name;
    if (!voice.isInstalled(1))
    {
        report(1, TRANS("Not Selectable: ") + name);
        return false;
    }
    const auto tree = createVoiceTree(voice, name, speaker->language);
    // The box follows only after the load has succeeded, so a failed attempt does not move its
    // selection from here.
    if (isValidVoiceTree(tree) && singer.LoadVoice(tree))
    {
        voiceBox->setSelectedVoice(voice);
        return true;
    }
    report(1, TRANS("Failed to load voice: ") + name);
    return false;
}

bool SingerPanelController::isVoiceDownloading(const VoiceInformation_V2& voice)
{
    return downloads != nullptr && downloads->isDownloading(voice);
}

int SingerPanelController::getDownloadProgress(const VoiceInformation_V2& voice)
{
    return downloads != nullptr ? downloads->getDownloadProgress(voice) : 0;
}

void SingerPanelController::downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker)
{
    // The speaker's last voice stands for the whole speaker when asking whether a download is
    // running. The test for an empty list must come first, because back() on an empty vector is
    // undefined.
    if (downloads == nullptr || (!speaker.voices.empty() && downloads->isDownloading(speaker.voices.back())))
        return;
    downloads->downloadSpeakerFile(address, speaker);
}

// Refuses to delete the voice this track uses, a voice whose folder or file cannot be resolved
// inside the voices folder, and one whose file appears in the shared map of selected voices. Each
// refusal is silent and leaves the disk untouched.
void SingerPanelController::deleteVoice(const VoiceInformation_V2& voice)
{
    if (const auto own = currentVoice(); own && *own == voice)
        return;
    // Only a folder inside the voices folder, whatever the record's names say.
    const auto folder = CatalogueFolders::voiceFolder(voice, voicesFolder);
    const auto file = CatalogueFolders::voiceFile(voice, voicesFolder);
    if (!folder || !file)
        return;
    for (const auto& [id, path] : getSelectedVoices())
        if (path == file->getFullPathName())
            return;
    // Links inside are removed as links, never followed.
    if (folder->deleteRecursively(false))
        report(3, TRANS("Voice files have been deleted."));
    else
        report(1, TRANS("Error in deleting voice files."));
    // Runs after a failure as well, since a recursive deletion that fails may already have removed
    // some of the files.
    voiceBox->updateSpeakerList(catalogue());
}

std::map<juce::Uuid, juce::String> SingerPanelController::getSelectedVoices()
{
    const auto entries = AllSelectedVoicesMap::GetSharedInstance()->GetAll();
    return {entries.begin(), entries.end()};
}

void SingerPanelController::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    getAllSongEditorCommands(commands);
}

void SingerPanelController::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    getSongEditorCommandInfo(commandID, result);
}

// The work is done in applicationCommandInvoked, where the command manager announces each
// invocation to its listeners. Returning true tells it that the command was handled here.
bool SingerPanelController::perform(const juce::ApplicationCommandTarget::InvocationInfo&)
{
    return true;
}

// The synchronous notification triggers the button's onClick, so a command ends in buttonToggled
// just as a mouse click does.
void SingerPanelController::toggle(Button which)
{
    auto& button = getButton(which);
    button.setToggleState(!button.getToggleState(), juce::sendNotificationSync);
}

void SingerPanelController::applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    switch (info.commandID)
    {
    case 10:
        toggle(lyricButton);
        return;
    case 12:
        // Opens the panel and never closes it, unlike command 56. If the panel is already open,
        // the toggle does not change and no click is sent.
        getButton(propertyButton).setToggleState(true, juce::sendNotificationSync);
        return;
    case 13:
        toggle(globalParameterButton);
        return;
    case 14:
        toggle(tempoButton);
        return;
    case 15:
        toggle(beatButton);
        return;
    case 16:
        toggle(keyButton);
        return;
    case 25:
        insertMeasure();
        return;
    case 26:
        openInsertMeasuresDialog();
        return;
    case 54:
        toggle(dynamicsButton);
        return;
    case 55:
        openTuningPitchDialog();
        return;
    case 56:
        toggle(propertyButton);
        return;
    default:
        break;
    }
    // Ids not handled above go to the common panel command code, which reaches this track's
    // toolbar, selection and view notification through these three callbacks.
    PanelCommandHooks hooks;
    hooks.setSelectedTool = [this](int tool) { controlPanel->getEditToolBar().setSelectedTool(tool); };
    hooks.clearSelection = [this](int tool) { mainPanel->clearSelection(tool); };
    hooks.panelsChanged = [this] { viewChanged(); };
    performPanelCommand(info.commandID, controlPanelStatus, mainPanel->getStatus(), hooks);
}

void SingerPanelController::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto& score = singer.GetScore();
    if (source == &score)
    {
        if (score.HasNotesInFirstMeasure())
            report(2, juce::translate("The notes in the first bar will not play. Please make changes."));
        // With notes selected, the lyric panel counts from the first of them, as
        // selectedNotesChanged has set it. Writing the full count here would undo that after each
        // edit.
        if (const auto* selection = mainPanel->getNoteLabelSequence().getSelection();
            selection != nullptr && selection->size() > 0)
            return;
        lyricEditor->setStartInfo(score.GetNoteTrack().GetNumEvents(), false);
        lyricEditor->repaint();
        return;
    }
    if (source == singer.GetUndoManager())
    {
        viewChanged();
        // An edit, undo or redo can change which commands are available, so the command manager is
        // told to query them again.
        commandManager.commandStatusChanged();
    }
}

// Takes a page just made with new, or null to clear the panel, and hands it to the property panel
// without keeping a pointer. The callback is set first so that the page's very first edit already
// has the selection remembered.
void SingerPanelController::showPropertyPage(AbstractPropertyContent* page)
{
    if (page != nullptr)
        page->onBeforeChange = [this] { mainPanel->rememberSelection(); };
    propertyPanel->setContent(page);
}

void SingerPanelController::selectedNotesChanged(std::vector<juce::ValueTree> notes, std::vector<int> indices,
                                                 int smallestIndex)
{
    // The bulk tool clears the property page but still lets the lyric count below be updated,
    // which is why the method does not return at once.
    const bool bulk = controlPanelStatus.editTool == bulkSelectionTool;
    if (bulk)
        propertyPanel->setContent(nullptr);
    const int noteCount = singer.GetScore().GetNoteTrack().GetNumEvents();
    // The lyric panel gets the number of notes from the first selected one to the end of the
    // track. With 20 notes and a smallest index of 5 that is 15; with nothing selected it is all
    // 20.
    if (notes.empty())
        lyricEditor->setStartInfo(noteCount, false);
    else
        lyricEditor->setStartInfo(noteCount - smallestIndex, true);
    lyricEditor->repaint();
    if (bulk)
        return;
    if (notes.empty())
    {
        // A selected mark keeps its page.
        if (!mainPanel->getSymbolPanel().hasSelection())
            propertyPanel->setContent(nullptr);
        return;
    }
    // The single-note page needs the note's index too, so a lone note without one goes to the page
    // for several notes.
    if (notes.size() == 1 && !indices.empty())
        showPropertyPage(new NotePropertyContent(&singer, notes.front(), indices.front(), specialSymbols));
    else
        showPropertyPage(new MultipleNotePropertyContent(singer, notes, indices, specialSymbols));
}

void SingerPanelController::musicalSymbolSelectionChanged(std::vector<juce::ValueTree> marks, std::vector<int> indexes)
{
    if (controlPanelStatus.editTool == bulkSelectionTool)
        return;
    if (marks.size() == 1 && indexes.size() == 1)
    {
        const auto& mark = marks.front();
        const int index = indexes.front();
        // Stays null for a mark of any other type, and showPropertyPage then clears the panel.
        AbstractPropertyContent* page = nullptr;
        if (mark.hasType("Sound"))
            page = new TempoPropertyContent(&singer, mark, index, tempoLower, tempoUpper);
        else if (mark.hasType("Time"))
            page = new TimeSignaturePropertyContent(&singer, mark, index);
        else if (mark.hasType("Key"))
            page = new KeySignaturePropertyContent(&singer, mark, index);
        else if (mark.hasType("Dynamics"))
            page = new DynamicsPropertyContent(&singer, mark, index);
        showPropertyPage(page);
        return;
    }
    // Selected notes keep their page when the marks are deselected.
    const auto* selection = mainPanel->getNoteLabelSequence().getSelection();
    const bool notesSelected = selection != nullptr && selection->size() > 0;
    // Several selected marks have no page in common, so they clear the panel even while notes are
    // selected.
    if (!marks.empty() || !notesSelected)
        propertyPanel->setContent(nullptr);
}

// Only warns; the tempo itself stays as it was entered.
void SingerPanelController::checkTempoAgainstVoiceRange(const juce::ValueTree& tempoMark)
{
    // The default rounding mode rounds halves to even.
    const auto tempo = static_cast<long long>(std::nearbyint(static_cast<double>(tempoMark["Tempo"])));
    // Both bounds count as inside. With a range of 80 to 120, a tempo of 120.5 rounds to 120 and
    // passes, while 121.5 rounds to 122 and is reported.
    if (tempoLower == tempoUpper || (tempo >= tempoLower && tempo <= tempoUpper))
        return;
    // The numbers are filled in after translation, so each translated text must keep the markers
    // XXX and YYY.
    report(2, juce::translate("The tempo changed is outside the recommended tempo range for the currently "
                              "selected voice library. (XXX - YYY BPM)")
                  .replace("XXX", juce::String(tempoLower))
                  .replace("YYY", juce::String(tempoUpper)));
}

bool SingerPanelController::isStopped() const
{
    return playStatus.GetSnapshot().playingState == TransportPositionStatus::kStopped;
}

int SingerPanelController::playPositionClock() const
{
    const auto snapshot = playStatus.GetSnapshot();
    // A position without a time counts as the start of the score. The tempo track does the
    // conversion because the clocks in a second depend on the tempo marks.
    const double seconds = snapshot.position.getTimeInSeconds().orFallback(0.0);
    return singer.GetScore().GetTempoTrack().SecondsToClock(Seconds{seconds}).value;
}

void SingerPanelController::launchDialog(juce::DialogWindow::LaunchOptions& options,
                                         std::function<void(SingerPanelController&, int)> closed)
{
    // The dialogs object dies with the controller, so its handlers never outlive it.
    importDialogs->launch(options, [this, closed](int result) { closed(*this, result); });
}

// Does nothing unless the transport is stopped; the measure goes in at the current play position.
void SingerPanelController::insertMeasure()
{
    if (!isStopped())
        return;
    // A refusal shows nothing here; the wrapper leaves its breadcrumb.
    singer.InsertMeasures(playPositionClock(), 1);
}

void SingerPanelController::openInsertMeasuresDialog()
{
    if (!isStopped())
        return;
    // The position is fixed when the dialog opens, so moving the play position while it is open
    // does not move the place of insertion.
    insertMeasuresClock = playPositionClock();
    auto content = std::make_unique<EditMeasuresSettingsComponent>(juce::translate("Insert"));
    juce::DialogWindow::LaunchOptions options;
    ImportDialogSupport::fillLaunchOptions(options, juce::translate("Insert Measures"), *content,
                                           getTopLevelComponent());
    // Ownership passes to the options only after they have been filled from the content, because
    // release() leaves the pointer null.
    options.content.setOwned(content.release());
    launchDialog(options, [](SingerPanelController& c, int result) { c.insertMeasuresDialogClosed(result); });
}

void SingerPanelController::insertMeasuresDialogClosed(int result)
{
    // The dialog's result is itself the number of measures: 3 inserts three, and anything below 1
    // inserts nothing.
    if (result < 1)
        return;
    if (!singer.InsertMeasures(insertMeasuresClock, result))
        report(1, "Failed to insert measures.");
}

void SingerPanelController::openTuningPitchDialog()
{
    // The singer keeps the tuning as the natural logarithm of its ratio to 440 Hz, so 0 stands for
    // 440 and about 0.004535 for 442. Rounding to a tenth of a hertz hides the small error of
    // going through the logarithm and back.
    const double hz = std::round(std::exp(singer.GetTuningPitch()) * 440.0 * 10.0) / 10.0;
    // Stays a member instead of passing to the options, because the close handler still has to
    // read the frequency from it.
    tuningPitchContent = std::make_unique<TuningPitchContent>(hz);
    juce::DialogWindow::LaunchOptions options;
    ImportDialogSupport::fillLaunchOptions(options, juce::translate("Tuning Pitch"), *tuningPitchContent,
                                           getTopLevelComponent());
    launchDialog(options, [](SingerPanelController& c, int result) { c.tuningPitchDialogClosed(result); });
}

void SingerPanelController::tuningPitchDialogClosed(int result)
{
    // Only a result of 1 applies the new pitch; any other way of closing leaves the singer's
    // tuning alone.
    if (result != 1 || tuningPitchContent == nullptr)
        return;
    // The inverse of the conversion made on opening: 440 gives 0 and 432 gives about -0.01835. The
    // logarithm needs a frequency above zero.
    singer.ChangeTuningPitch(std::log(tuningPitchContent->getFrequency() / 440.0));
}
