// The main component's help actions, its preference dialog and the update check with the installer's
// download.
#include "standalone/app/MainComponent.h"

#include "editor/settings/Config.h"
#include "editor/shell/SystemInfoComponent.h"
#include "editor/shell/VersionInfoContent.h"
#include "editor/widgets/DialogService.h"
#include "standalone/app/HelpActions.h"
#include "voxtrel/BuildConstants.h"

#include <thread>

namespace
{
// The download is polled, not pushed: at 150 ms downloadTimerTick runs between six and seven times
// a second, so the end of a transfer is noticed up to one tick late.
constexpr int kDownloadTickMilliseconds = 150;
} // namespace

void MainComponent::ViewManual()
{
    JUCE_ASSERT_MESSAGE_THREAD
    HelpActions::viewManual(config(), dialogs());
}

void MainComponent::ViewTermsOfUse()
{
    JUCE_ASSERT_MESSAGE_THREAD
    HelpActions::viewTermsOfUse(config(), dialogs());
}

void MainComponent::ShowVersionInformation()
{
    // The pointer is kept so that shutDownHelp can delete the dialog if it is still open then.
    JUCE_ASSERT_MESSAGE_THREAD
    helpDialog = showVersionInfoDialog(this, config().getDocsFolder());
}

void MainComponent::ShowSystemInformation()
{
    JUCE_ASSERT_MESSAGE_THREAD
    helpDialog = showSystemInfoDialog(getTopLevelComponent(), {}, {}, true);
}

void MainComponent::ShowPreferenceDialog()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The shown component is never replaced under its dialog.
    if (preferenceDialog != nullptr)
    {
        // At most one preference dialog exists. A repeated request only brings it forward, which
        // also keeps the component it shows alive.
        preferenceDialog->toFront(true);
        return;
    }
    // The preference component takes the command manager by reference, so nothing is shown until
    // the manager and its key mappings exist.
    if (commandManager == nullptr || commandManager->getKeyMappings() == nullptr)
        return;
    // Any earlier component is destroyed here. That is possible only because the check above has
    // shown that no dialog is using it any more.
    preferenceComponent = std::make_unique<PreferenceComponent>(*this, deviceManager, *commandManager, config());
    juce::DialogWindow::LaunchOptions options;
    // The dialog does not own its content. The component stays with this object after the dialog
    // closes, until the next opening or shutDownHelp, and must outlive the window.
    options.content.setNonOwned(preferenceComponent.get());
    options.dialogTitle = TRANS("Preference");
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;
    preferenceDialog = options.launchAsync();
}

// Starts a version request, or joins the one already running. If the user asks while an automatic
// check is under way, no second request is sent. The flag set here turns the pending answer into a
// manual one, so the user gets the reply meant for a direct question.
void MainComponent::checkForUpdate(bool automatic)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!automatic)
        checkAnswersManually = true;
    if (checkRunning)
        return;
    checkRunning = true;
    latestVersion = {};
    // The worker is created on first use and shared with startEditorDownload. Without a configured
    // update service it is given the fallback object instead, so the calls below need no null
    // check.
    if (updateWorker == nullptr)
        updateWorker =
            std::make_unique<UpdateWorker>(services.updates != nullptr ? *services.updates : unconfiguredUpdates);
    updateWorker->fetchLatestVersion(
        [safe = juce::Component::SafePointer<MainComponent>(this), automatic](std::optional<juce::String> latest)
        {
            // The answer may arrive after this component has gone, so the safe pointer is checked
            // before anything is touched.
            if (auto* self = safe.getComponent())
                self->showUpdateAnswer(latest, automatic);
        });
}

// Ends the running check and shows its result. The form is worked out before the flags are
// cleared: automatic = true with checkAnswersManually = true gives automaticForm = false, so a
// check the user joined offers no Ignore button.
void MainComponent::showUpdateAnswer(const std::optional<juce::String>& latest, bool automatic)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool automaticForm = automatic && !checkAnswersManually;
    checkRunning = false;
    checkAnswersManually = false;
    latestVersion = latest.value_or(juce::String());

    // The ignored version is passed on for an automatic check only. A manual check passes an empty
    // string, so an earlier Ignore does not take part in its decision.
    const auto answer = decideUpdateAnswer(latest, voxtrel::build::editorVersion, automaticForm,
                                           automaticForm ? config().getAppVersionIgnoringUpdate() : juce::String());
    if (answer == UpdateAnswer::silent)
        return;
    auto options = juce::MessageBoxOptions()
                       .withIconType(juce::MessageBoxIconType::InfoIcon)
                       .withTitle(voxtrel::build::productName)
                       .withAssociatedComponent(this);
    if (answer == UpdateAnswer::upToDate)
    {
        dialogs().showMessageBox(options.withMessage(TRANS("This application is up to date.")).withButton(TRANS("OK")),
                                 {});
        return;
    }
    options = options
                  .withMessage(TRANS("A new version of the application is available.\n"
                                     "Would you like to download it now?"))
                  .withButton(TRANS("Yes"))
                  .withButton(TRANS("No"));
    if (automaticForm)
        options = options.withButton(TRANS("Ignore"));
    // The box reports Yes as 1; with three buttons No as 2 and Ignore as 0, with two No as 0.
    dialogs().showMessageBox(
        options,
        [safe = juce::Component::SafePointer<MainComponent>(this), automaticForm, version = latestVersion](int button)
        {
            auto* self = safe.getComponent();
            if (self == nullptr)
                return;
            if (button == 1)
                self->startEditorDownload();
            else if (automaticForm && button == 0)
                self->config().setAppVersionIgnoringUpdate(version);
        });
}

// Begins a new download after ending any earlier one. The raised generation number marks callbacks
// of the earlier download as outdated: if that one was 1, this one is 2, and a late address or
// window result carrying 1 is ignored.
void MainComponent::startEditorDownload()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopEditorDownload();
    const int generation = ++downloadGeneration;
    askingForInstaller = true;
    if (updateWorker == nullptr)
        updateWorker =
            std::make_unique<UpdateWorker>(services.updates != nullptr ? *services.updates : unconfiguredUpdates);
    updateWorker->fetchInstallerAddress(
        [safe = juce::Component::SafePointer<MainComponent>(this), generation](std::optional<InstallerAddress> found)
        {
            if (auto* self = safe.getComponent())
                self->installerAddressArrived(found, generation);
        });
}

// Turns the found address into a running transfer with a progress window and a timer. On each
// early return no window has been opened and no timer started.
void MainComponent::installerAddressArrived(const std::optional<InstallerAddress>& installer, int generation)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A later Yes replaced this download; an address that cannot be downloaded shows nothing.
    if (generation != downloadGeneration)
        return;
    // Cleared only after the generation check, because an outdated answer must not end the waiting
    // state of the newer request.
    askingForInstaller = false;
    if (!installer)
        return;
    // A folder set on this component takes precedence over the user's documents folder. If both
    // are empty there is nowhere to save, and the download is not started.
    const auto folder = downloadFolder != juce::File() ? downloadFolder : config().getUserDocumentsFolder();
    if (folder == juce::File())
        return;
    editorDownload = InstallerDownload::start(*installer, folder, downloadOptions);
    if (editorDownload == nullptr)
        return;

    // Without an announced length the bar moves without an end (a value outside 0 to 1).
    downloadProgress = -1.0;
    auto* window =
        new juce::AlertWindow(voxtrel::build::productName, "Downloading...", juce::MessageBoxIconType::NoIcon, nullptr);
    // The progress bar keeps a reference to downloadProgress and reads it as it repaints, so the
    // member must outlive the window. The timer only has to change the value.
    window->addProgressBarComponent(downloadProgress);
    window->addButton(TRANS("Cancel"), 0);
    downloadWindow = window;
    // The final true makes the window delete itself once dismissed, which is why downloadWindow
    // only observes it. Cancel gives 0; finishDownloadWindow closes it with -1, so a normal finish
    // is not taken for a cancel.
    window->enterModalState(false,
                            juce::ModalCallbackFunction::create(
                                [safe = juce::Component::SafePointer<MainComponent>(this), generation](int result)
                                {
                                    auto* self = safe.getComponent();
                                    if (result != 0 || self == nullptr || generation != self->downloadGeneration)
                                        return;
                                    // Only the download's own temporary file goes.
                                    self->downloadWindow = nullptr;
                                    self->stopEditorDownload();
                                }),
                            true);
    startTimer(kDownloadTimer, kDownloadTickMilliseconds);
}

// Closes the progress window if there is one, and does nothing otherwise, so both the timer and a
// restart can call it at any stage.
void MainComponent::finishDownloadWindow()
{
    if (auto* window = downloadWindow.getComponent())
        window->exitModalState(-1);
    downloadWindow = nullptr;
}

void MainComponent::stopEditorDownload()
{
    stopTimer(kDownloadTimer);
    finishDownloadWindow();
    // The download's destructor stops it and removes its temporary file.
    editorDownload.reset();
}

// Updates the progress bar while the transfer runs and settles the outcome once it has finished. A
// missing download is treated like a finished one, so a leftover tick just stops the timer.
void MainComponent::downloadTimerTick()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (editorDownload == nullptr || editorDownload->isFinished())
    {
        stopTimer(kDownloadTimer);
        finishDownloadWindow();
        // Ownership moves to a local variable, so the member is already empty while the file is
        // revealed or the failure is shown. The download object is destroyed at the end of this
        // block. Any state other than complete or failed ends without a message.
        if (const auto finished = std::move(editorDownload))
        {
            if (finished->getState() == InstallerDownload::State::complete)
                dialogs().revealFile(finished->getTargetFile());
            else if (finished->getState() == InstallerDownload::State::failed)
                showStatusMessage(1, TRANS("Failed to download the update."));
        }
        return;
    }
    // With 200 bytes announced and 50 received the bar is set to 0.25. A length of 0 or less keeps
    // it at -1, the moving bar without an end.
    const auto length = editorDownload->getContentLength();
    downloadProgress =
        length > 0 ? static_cast<double>(editorDownload->getDownloadedBytes()) / static_cast<double>(length) : -1.0;
}

// Takes down the dialogs and background work before the component goes. Raising the generation
// first makes a cancel callback fired by deleting the progress window return without acting.
void MainComponent::shutDownHelp()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++downloadGeneration;
    stopTimer(kDownloadTimer);
    delete downloadWindow.getComponent();
    delete helpDialog.getComponent();
    // The dialog goes before the component it shows, because it holds that component without
    // owning it.
    delete preferenceDialog.getComponent();
    preferenceComponent.reset();

    // Both the request and the transfer are told first, then each is waited for within one bound.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(UpdateWorker::shutdownWaitMilliseconds);
    if (editorDownload != nullptr)
        editorDownload->cancel();
    updateWorker.reset();
    if (editorDownload != nullptr)
    {
        while (!editorDownload->isFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A transfer that ignores its cancel is left to its own time-outs rather than waited for.
        if (editorDownload->isFinished())
            editorDownload.reset();
        else
            (void)editorDownload.release();
    }
}
