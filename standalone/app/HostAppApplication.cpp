#include "standalone/app/HostAppApplication.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConfigDocumentSettings.h"
#include "editor/widgets/Artwork.h"
#include "standalone/app/CorvelUpdateService.h"
#include "standalone/app/DefaultVoiceInstaller.h"
#include "standalone/app/MainComponent.h"
#include "standalone/app/ScriptedDialogService.h"
#include "standalone/app/UpdateService.h"
#include "standalone/app/WebDeployment.h"

HostAppApplication::~HostAppApplication() = default;

juce::String HostAppApplication::ParseCommandLine(const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens(commandLine, " ", "\"");
    tokens.removeEmptyStrings(false);
    if (tokens.isEmpty())
        return {};
    auto path = tokens[0];
    if (path.length() >= 2 && path.startsWithChar('"') && path.endsWithChar('"'))
        path = path.substring(1, path.length() - 1);
    return path;
}

juce::Image HostAppApplication::LoadSplashImage()
{
    const auto data = Artwork::getData("splash.png");
    return juce::ImageFileFormat::loadFrom(data.getData(), data.getSize());
}

void HostAppApplication::initialise(const juce::String& commandLine)
{
    // The program's settings live in the "Host" folder, before anything reads them.
    FolderLayout::fixSettingsWord(SettingsWord::host);
    auto& config = Config::getInstance();
    instanceLock = std::make_unique<InstanceLock>(config.getSettingsFolder().getChildFile(".instance.lock"));
    if (!instanceLock->isHeld())
    {
        // Already running for this user: that one stays as it is, and this start ends quietly.
        setApplicationReturnValue(0);
        quit();
        return;
    }

    // Without it, an event read by another call's round trip waits for the next one to arrive.
    windowEventPump = std::make_unique<QueuedWindowEventPump>();

    const auto image = LoadSplashImage();
    if (image.isValid())
    {
        splash = new juce::SplashScreen("Welcome to Voxtrel!", image, false);
    }

    ConfigDocumentSettings::installForProcess();
    DefaultVoiceInstaller::install(DefaultVoiceInstaller::installationVoicesFolder(), config.getSingerVoicesFolder(),
                                   DefaultVoiceInstaller::defaultVoiceVersion());

    const auto path = ParseCommandLine(commandLine);
    commandManager.registerAllCommandsForTarget(this);

    MainServices services;
    // Without a base address nothing is requested; without response keys only the news is fetched.
    const auto& web = WebConfiguration::process();
    if (web.baseUrl.isNotEmpty())
    {
        webClient = std::make_unique<CorvelApiClient>(programApplicationInfo());
        webClient->setSettings(apiSettingsFor(web, config.getApiBaseUrl()));
        const auto account = WebAccount::takeFromEnvironment();
        if (account.isComplete())
            webClient->setAccount(account.email, account.password, account.type);
        updateService = std::make_unique<CorvelUpdateService>(*webClient);
        services.news = std::make_shared<ServiceNewsSource>(config.getApiBaseUrl(), newsOptionsFor(web));
        services.webClient = webClient.get();
    }
    else
    {
        updateService = std::make_unique<UnconfiguredUpdateService>();
    }
#if VOXTREL_TEST_HOOKS
    // A test that runs the program answers its questions from a file.
    const auto answers = juce::SystemStats::getEnvironmentVariable("VOXTREL_TEST_ANSWERS", {});
    if (answers.isNotEmpty())
    {
        scriptedDialogs = std::make_unique<ScriptedDialogService>(juce::File(answers));
        dialogScope = std::make_unique<DialogService::Scope>(*scriptedDialogs);
        services.dialogs = scriptedDialogs.get();
    }
#endif
    services.updates = updateService.get();
    mainWindow = std::make_unique<MainWindow>(getApplicationName(), path, &commandManager, services);
    mainWindow->menuItemsChanged();
    // The installer comes from the service's own deployment: a private one names its certificates.
    if (auto* main = mainWindow->getMainComponent(); main != nullptr && web.caFile != juce::File())
    {
        HttpsTransferOptions downloads;
        downloads.caFile = web.caFile;
        main->setDownloadOptions(downloads);
    }
    // Checked every 50 ms, so it goes once the message loop runs.
    if (splash != nullptr)
        splash->deleteAfterDelay(juce::RelativeTime::seconds(0), false);
    mainWindow->loadKeyMappings();
    // A test that runs the program (in any build) names the file that says the window takes input.
    const auto ready = juce::SystemStats::getEnvironmentVariable("VOXTREL_TEST_READY", {});
    if (ready.isNotEmpty() && juce::File::isAbsolutePath(ready))
        readinessReport = std::make_unique<ReadinessReport>(*mainWindow, juce::File(ready));
}

void HostAppApplication::shutdown()
{
    readinessReport.reset();
    windowEventPump.reset();
    commandManager.clearCommands();
    mainWindow.reset();
    updateService.reset();
    webClient.reset();
    dialogScope.reset();
    scriptedDialogs.reset();
    instanceLock.reset();
}

void HostAppApplication::systemRequestedQuit()
{
    auto* main = mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr;
    if (main == nullptr)
    {
        quit();
        return;
    }
    // Quits only once the project may go: no changes, No, or Yes and written.
    main->ConfirmSave([] { juce::JUCEApplicationBase::quit(); });
}
