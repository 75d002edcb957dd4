#pragma once
// The stage of the program's in-process tests: settings over a fresh folder, the default voice as the
// build installed it, a fake modal seam and the test device type, and the main window built on them.
// Message thread.

#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/Pump.h"
#include "editor/widgets/QueuedWindowEventPump.h"
#include "standalone/app/MainComponent.h"
#include "standalone/app/MainWindow.h"
#include "standalone/testing/ControllerTracks.h"
#include "standalone/testing/TestAudioDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace app_testing
{

class Stage
{
public:
    Stage() : root(TemporaryFolder().getChildFile("voxtrel-app-" + juce::Uuid().toString()))
    {
        root.createDirectory();
        config = std::make_unique<Config>(root.getChildFile("settings"), root.getChildFile("old"));
        config->setDisplayLanguage("en");
        config->setSendReport(false);
    }
    ~Stage()
    {
        window.reset();
        root.deleteRecursively();
    }

    MainServices services()
    {
        MainServices s;
        s.config = config.get();
        s.dialogs = &dialogs;
        s.updates = updates;
        s.webClient = webClient;
        s.downloads = downloads;
        s.voicesFolder = InstalledVoicesFolder();
        s.clock = clock;
        s.addDeviceTypes = [this](juce::AudioDeviceManager& manager)
        {
            if (withTestDevice)
                AddTestDeviceType(manager, TestAudioDevice::Pacing::FreeRunning);
        };
        return s;
    }

    MainWindow& open(const juce::String& commandLinePath = {})
    {
        window = std::make_unique<MainWindow>("Voxtrel", commandLinePath, &commands, services());
        window->loadKeyMappings();
        return *window;
    }
    void close()
    {
        window.reset();
        commands.clearCommands();
    }

    MainComponent& main() { return *window->getMainComponent(); }
    AudioController& controller() { return *main().getController(); }
    juce::ApplicationCommandInfo info(juce::CommandID id)
    {
        juce::ApplicationCommandInfo result(id);
        window->getCommandInfo(id, result);
        return result;
    }
    // Every song track has applied its state and holds its voice.
    void waitForSongTracks(juce::RelativeTime limit = juce::RelativeTime::seconds(120))
    {
        ASSERT_TRUE(editor_testing::pumpUntil([this] { return SongTracksSettled(controller()); },
                                              "every song track's voice", limit));
    }
    juce::File settingsFile(const char* name) const { return config->getSettingsFolder().getChildFile(name); }

    juce::File root;
    DefaultVoiceFolders folders;
    std::unique_ptr<Config> config;
    editor_testing::FakeDialogService dialogs;
    DialogService::Scope dialogScope{dialogs};
    juce::ApplicationCommandManager commands;
    bool withTestDevice = false;
    // The update service the program asks (none: the unconfigured one).
    UpdateService* updates = nullptr;
    // The web client (none: no service) and the download manager the program is given.
    CorvelApiClient* webClient = nullptr;
    SpeakerDataDownloadManager* downloads = nullptr;
    // The main component's clock (none: the system's); it outlives the window.
    WidgetClock* clock = nullptr;
    // As the program runs it: without it, the window's first configure events can wait in the display
    // queue until a later test's menu opens, and a configure event closes an open menu.
    QueuedWindowEventPump windowEvents;
    std::unique_ptr<MainWindow> window;
};

} // namespace app_testing
