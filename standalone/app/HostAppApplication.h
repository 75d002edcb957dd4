#pragma once
// The program's application object: the splash, the command line, the one command manager, the main
// window, the per-user instance lock and the default voice on a fresh machine.
//
// Message thread, every method.

#include "editor/widgets/DialogService.h"
#include "editor/widgets/QueuedWindowEventPump.h"
#include "standalone/app/InstanceLock.h"
#include "standalone/app/MainWindow.h"
#include "standalone/app/ReadinessReport.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "services/web/CorvelApiClient.h"
#include "standalone/app/UpdateService.h"

class HostAppApplication : public juce::JUCEApplication
{
public:
    HostAppApplication() = default;
    ~HostAppApplication() override;

    // The first token of the command line, quotes of a quoted token removed.
    static juce::String ParseCommandLine(const juce::String& commandLine);
    // The embedded splash picture.
    static juce::Image LoadSplashImage();

    const juce::String getApplicationName() override { return "Voxtrel"; }
    const juce::String getApplicationVersion() override { return "1.12.2.1"; }
    // JUCE's own single-instance lock is one file for the whole machine; ours is per user.
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override;

    juce::ApplicationCommandManager& getCommandManager() { return commandManager; }
    MainWindow* getMainWindow() const { return mainWindow.get(); }

private:
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<QueuedWindowEventPump> windowEventPump;
    // Before the update service, which uses it.
    std::unique_ptr<CorvelApiClient> webClient;
    std::unique_ptr<UpdateService> updateService;
    std::unique_ptr<DialogService> scriptedDialogs;
    std::unique_ptr<DialogService::Scope> dialogScope;
    std::unique_ptr<MainWindow> mainWindow;
    // Only when a test that runs the program asks: tells it when the window takes input.
    std::unique_ptr<ReadinessReport> readinessReport;
    juce::SplashScreen* splash = nullptr;
    juce::ApplicationCommandManager commandManager;
};
