#include "standalone/app/MainComponent.h"

#include "standalone/app/AtomicFileWriter.h"

#include "editor/settings/Config.h"
#include "editor/settings/Translations.h"
#include "editor/widgets/DialogService.h"
#include "services/catalogue/CatalogueService.h"
#include "services/reporting/HttpsEnvelopeTransport.h"
#include "standalone/songtrackview/SingerEditor.h"

namespace
{

constexpr int kRecentFileCount = 10;

// One tooltip window for every holder in the process.
std::shared_ptr<juce::TooltipWindow> sharedTooltipWindow()
{
    static std::weak_ptr<juce::TooltipWindow> shared;
    if (auto existing = shared.lock())
        return existing;
    auto created = std::make_shared<juce::TooltipWindow>();
    shared = created;
    return created;
}

SingerEditor* shownSingerEditor(EditorPanel* panel)
{
    return panel != nullptr ? dynamic_cast<SingerEditor*>(panel->getCurrentEditor()) : nullptr;
}

} // namespace

MainComponent::MainComponent(juce::ApplicationCommandManager* commands, bool startNewProject, const MainServices& given)
    : services(given), commandManager(commands), lookAndFeel(config().getColorMode() == 0), recentFiles()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The song tracks' editor and the settings they read come from here, above their library.
    InstallSingerEditorHooks();
    lastCommandTime = juce::Time::currentTimeMillis();
    tooltipWindow = sharedTooltipWindow();
    recentFiles.setMaxNumberOfItems(kRecentFileCount);

    if (config().getSendReport())
    {
        // Without a deployment's DSN the wrapper keeps the log only and never connects.
        constexpr auto deliverable = CrashReportDeliverable::standalone;
        SentryWrapper::Setup setup;
        setup.deliverable = deliverable;
        setup.transport = std::make_shared<HttpsEnvelopeTransport>();
        sentry = std::make_unique<SentryWrapper>(
            config().getCrashReportDsn(deliverable), CrashReportSettings::releaseOf(deliverable),
            config().getReporterFolder().getFullPathName(), config().getGenerateLogFile(),
            config().getDeliverableDocumentsFolder().getFullPathName(), std::move(setup));
        sentryPointer = sentry.get();
    }

    // The last catalogue the service signed, with the installed voices it does not list: an offline
    // start offers the same voices.
    const auto voiceFolders = VoiceFolders::forSingers(
        services.voicesFolder != juce::File() ? services.voicesFolder : config().getSingerVoicesFolder());
    catalog = std::make_unique<VoiceCatalog>(
        voiceFolders, CatalogueService::loadSpeakers(config().getSettingsFolder(), voiceFolders));
    catalog->setReport(&sentryPointer);
    controller = std::make_unique<AudioController>(deviceManager, commandManager, &sentryPointer, catalog.get(),
                                                   services.downloads, this);
    controller->addPlayControlListener(this);
    controller->GetGraph().addChangeListener(this);
    controller->GetUndoManager().addChangeListener(this);
    controller->addChangeListener(this);
    deviceManager.addChangeListener(this);

    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    ApplyDisplayLanguage(config().getDisplayLanguage());

    controlPanel.emplace(*controller, commandManager, config(),
                         services.news != nullptr ? services.news : std::make_shared<EmptyNewsSource>());
    addAndMakeVisible(*controlPanel);
    trackPanel.emplace(*controller, *controller, commandManager, catalog->getSpeakers(), services.downloads);
    addAndMakeVisible(*trackPanel);
    editorPanel.emplace();
    addAndMakeVisible(*editorPanel);

    controller->SetTrackRemovalCallback(
        [safe = juce::Component::SafePointer<MainComponent>(this)](const AudioController::Node::Ptr& node)
        {
            if (auto* self = safe.getComponent())
                self->processorRemoved(node);
        });

    statusBar.emplace();
    addAndMakeVisible(*statusBar);
    addAndMakeVisible(divider);

    layout.setItemLayout(0, 44, -0.99, -0.25);
    layout.setItemLayout(1, 3, 3, 3);
    // At the default 960 x 720 the track list keeps room for two whole tracks above the editor.
    layout.setItemLayout(2, 400, -0.99, 480);

    openAudioDevice();
    if (startNewProject)
        controller->NewProject();
    // The answer comes from a worker; the window is up long before.
    checkForUpdate(true);

    setSize(960, 720);
    currentPath = {};
    solutionTree = CreateSolutionTree();
    markSaved();
    startTimer(kTitleTimer, kTitlePeriodMs);

    const auto lines = juce::StringArray::fromLines(config().getRecentFiles());
    for (int i = juce::jmin(lines.size(), kRecentFileCount) - 1; i >= 0; --i)
        if (lines[i].isNotEmpty())
            recentFiles.addFile(juce::File(lines[i]));
}

MainComponent::~MainComponent()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopExportForDestruction();
    shutDownHelp();
    config().setRecentFiles(recentFiles.getAllFilenames().joinIntoString("\n"));
    stopTimer(kFastForwardTimer);
    stopTimer(kRewindTimer);

    if (editorPanel)
    {
        bool changed = false;
        editorPanel->showProcessorEditor(nullptr, changed);
    }
    if (auto* merge = mergeDialog.getComponent())
    {
        merge->exitModalState(0);
        delete merge;
    }
    endImportDialog();

    if (controller != nullptr)
    {
        controller->removePlayControlListener(this);
        controller->GetGraph().removeChangeListener(this);
        controller->GetUndoManager().removeChangeListener(this);
        controller->removeChangeListener(this);
        controller->SetTrackRemovalCallback({});
    }
    deviceManager.removeChangeListener(this);

    storeDeviceState();
    shutdownAudio();

    // No panel may outlive the controller it draws.
    controlPanel.reset();
    editorPanel.reset();
    trackPanel.reset();
    statusBar.reset();
    controller.reset();
    sentryPointer = nullptr;
    sentry.reset();
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

Config& MainComponent::config() const
{
    return services.config != nullptr ? *services.config : Config::getInstance();
}

void MainComponent::openAudioDevice()
{
    std::unique_ptr<juce::XmlElement> state;
    const auto file = config().getSettingsFolder().getChildFile("device_settings.xml");
    if (file.existsAsFile())
        state = juce::parseXML(file);
    if (services.addDeviceTypes)
    {
        deviceManager.getAvailableDeviceTypes();
        services.addDeviceTypes(deviceManager);
    }
    // A device that fails to open leaves the program silent; Play says so on the status bar.
    setAudioChannels(0, 2, state.get());
}

void MainComponent::storeDeviceState()
{
    auto state = deviceManager.createStateXml();
    if (state == nullptr)
        return;
    const auto folder = config().getSettingsFolder();
    if (folder == juce::File() || !folder.createDirectory())
        return;
    AtomicFileWriter::writeText(folder.getChildFile("device_settings.xml"), state->toString());
}

void MainComponent::ApplyDisplayLanguage(const juce::String& code)
{
    setDisplayLanguage(code);
}

void MainComponent::lookAndFeelChanged()
{
    ApplyDisplayLanguage(config().getDisplayLanguage());
    const bool dark = config().getColorMode() == 0;
    if (lookAndFeel.isDarkMode() != dark)
        lookAndFeel.setDarkMode(dark);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(19));
}

void MainComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    int y = 0;
    int available = h;
    if (controlPanel)
    {
        const int panelHeight = juce::jmin(h, 40);
        controlPanel->setBounds(0, 0, w, panelHeight);
        y = panelHeight;
        available = h - panelHeight;
    }
    if (statusBar)
    {
        const int barHeight = juce::jmin(available, static_cast<int>(juce::Font(15.0f).getHeight() * 1.5f));
        statusBar->setBounds(0, y + available - barHeight, w, barHeight);
        available -= barHeight;
    }
    if (trackPanel && editorPanel)
    {
        juce::Component* items[] = {&*trackPanel, &divider, &*editorPanel};
        layout.layOutComponents(items, 3, 0, y, w, available, true, true);
        const int bottom = y + available;
        if (editorPanel->getBottom() < bottom)
            editorPanel->setSize(w, bottom - editorPanel->getY());
    }
}

DialogService& MainComponent::dialogs() const
{
    return services.dialogs != nullptr ? *services.dialogs : DialogService::get();
}

void MainComponent::showStatusMessage(int level, const juce::String& text)
{
    if (statusBar)
        statusBar->showMessage(level, text);
}

void MainComponent::handleCommandMessage(int commandId)
{
    if (commandId != kTrackUnfrozenMessage)
        return;
    if (trackPanel)
        trackPanel->refreshTracks(false);
    showStatusMessage(3, TRANS("Track was unlocked."));
}

void MainComponent::ControllerCommand(int commandId)
{
    postCommandMessage(commandId);
}

void MainComponent::ShowNotice(const Notice& notice)
{
    const auto icon = notice.icon == Notice::Icon::Warning ? juce::MessageBoxIconType::WarningIcon
                                                           : juce::MessageBoxIconType::InfoIcon;
    dialogs().showMessageBox(juce::MessageBoxOptions()
                                 .withIconType(icon)
                                 .withTitle(notice.title)
                                 .withMessage(notice.message)
                                 .withButton(notice.button),
                             nullptr);
}

bool MainComponent::ReturnsToStartOnStop() const
{
    return config().getReturnToStartPosition();
}

void MainComponent::voiceDownloadFinished(const juce::String& voiceName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    showStatusMessage(3, TRANS("Voice downloaded : ") + voiceName);
    juce::PopupMenu::dismissAllActiveMenus();
}

void MainComponent::speakerFileDownloadFinished()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::PopupMenu::dismissAllActiveMenus();
}

void MainComponent::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    if (controller != nullptr)
        controller->PrepareToPlay(samplesPerBlockExpected, sampleRate);
}

void MainComponent::releaseResources()
{
    if (controller != nullptr)
        controller->GetGraph().releaseResources();
}

void MainComponent::getNextAudioBlock(const juce::AudioSourceChannelInfo& bufferToFill)
{
    if (bufferToFill.buffer == nullptr)
        return;
    bufferToFill.clearActiveBufferRegion();
    // An export renders the graph itself while it is non-real-time; the controller checks again under
    // its lock, since an export may begin between here and there.
    if (controller == nullptr || controller->GetGraph().isNonRealtime())
        return;
    controller->GetNextAudioBlock(bufferToFill, true);
}

void MainComponent::PlayPositionChanged(Seconds position)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controlPanel)
        controlPanel->setTime(position.value);
    if (trackPanel)
        trackPanel->setPlayPosition(position.value);
}

void MainComponent::LoopStateChanged(bool looping)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controlPanel)
        controlPanel->setLoopState(looping);
    UpdateTitle();
}

void MainComponent::PlayStateChanged(bool playing)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controlPanel)
        controlPanel->setPlayingState(playing);
    // Without a device the transport still runs, on a timer, so that the clock and the editors follow;
    // the status bar says why nothing sounds.
    if (playing && deviceManager.getCurrentAudioDevice() == nullptr && !exportRendering)
    {
        showStatusMessage(2, TRANS("No audio device is open.") + " (" + TRANS("Preference") + " > " + TRANS("Audio") +
                                 ")");
        silentTransportTick = juce::Time::getMillisecondCounterHiRes();
        startTimer(kSilentTransportTimer, kSilentTransportPeriodMs);
    }
    else if (!playing)
    {
        stopTimer(kSilentTransportTimer);
    }
}

void MainComponent::showSelectedTrackEditor()
{
    if (!editorPanel || controller == nullptr)
        return;
    if (auto* editor = shownSingerEditor(getEditorPanel()))
        editor->saveViewState(lastEditorState);

    AudioController::Node* node = nullptr;
    const auto& records = controller->GetTrackRecords();
    const auto& nodes = controller->GetTrackNodes();
    for (size_t i = 0; i < records.size() && i < nodes.size(); ++i)
        if (records[i].selected)
        {
            if (records[i].type == TrackRecord::SongTrack)
                node = nodes[i].get();
            break;
        }
    bool changed = false;
    editorPanel->showProcessorEditor(node, changed);
    if (changed)
        if (auto* editor = shownSingerEditor(getEditorPanel()))
            editor->restoreViewState(lastEditorState);
}

void MainComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr)
        return;
    showSelectedTrackEditor();
    if (trackPanel)
    {
        if (source == &controller->GetGraph() || source == &controller->GetUndoManager())
            trackPanel->refreshTracks(true);
        else if (source == controller.get())
            trackPanel->refreshTracks(false);
    }
    // Undo and redo buttons and menu items follow the history.
    if (source == &controller->GetUndoManager() && commandManager != nullptr)
        commandManager->commandStatusChanged();
    UpdateTitle();
    repaint();
}

void MainComponent::processorRemoved(const AudioController::Node::Ptr& node)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!editorPanel || node == nullptr || editorPanel->getCurrentNode() != node.get())
        return;
    if (auto* editor = shownSingerEditor(getEditorPanel()))
        editor->saveViewState(lastEditorState);
    bool changed = false;
    editorPanel->showProcessorEditor(nullptr, changed);
}

bool MainComponent::perform(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The same command again within 10 ms (a key and its menu item, say) counts once. A release is
    // never dropped, nor compared with: a quick tap of Fast Forward must still stop its timer.
    const auto now = juce::Time::currentTimeMillis();
    const bool release = IsKeyRelease(info);
    // A clock set back does not hold the command off until it has caught up.
    if (!release && info.commandID == lastCommandId && now >= lastCommandTime && now - lastCommandTime < 10)
        return true;
    switch (info.commandID)
    {
    case 8193:
    case 8194:
    case 8195:
    case 8196:
        performProjectCommand(info.commandID);
        break;
    default:
        performOwnCommand(info);
        break;
    }
    if (!release)
    {
        lastCommandId = info.commandID;
        lastCommandTime = now;
    }
    return true;
}

bool MainComponent::IsPlaying() const
{
    return controller != nullptr && controller->IsPlaying();
}

bool MainComponent::IsEditMode(int mode) const
{
    auto* editor = shownSingerEditor(editorPanel ? const_cast<EditorPanel*>(&*editorPanel) : nullptr);
    return editor != nullptr && editor->getPanelController().getControlPanelStatus().GetMainDisplayPanel() == mode;
}

bool MainComponent::IsEditTool(int tool) const
{
    auto* editor = shownSingerEditor(editorPanel ? const_cast<EditorPanel*>(&*editorPanel) : nullptr);
    return editor != nullptr && editor->getPanelController().isEditTool(tool);
}

juce::String MainComponent::MakeTitle(const juce::String& applicationName) const
{
    const auto name =
        currentPath.isEmpty() ? juce::String("(New Project)") : juce::File(currentPath).getFileNameWithoutExtension();
    return (HasUnsavedChanges() ? "*" : "") + name + " - " + applicationName;
}
