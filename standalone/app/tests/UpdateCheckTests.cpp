// The update check through the scripted service and the modal seam's fake, and the installer's
// download through the main component against the loopback https service.
#include "AppStage.h"

#include "editor/testing/PanelStage.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "services/web/Sha256.h"
#include "services/web/testing/LoopbackHttpsService.h"
#include "standalone/app/UpdateCheck.h"
#include "standalone/testing/ScriptedUpdateService.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace
{
using editor_testing::pumpUntil;

const juce::String installerName = "Voxtrel-1.12.3.0.run";

TEST(UpdateVersions, NewerOnlyWhenTheAnnouncedVersionNamesALaterRelease)
{
    const std::pair<const char*, bool> cases[]{
        {"1.12.2.1", false},   {"1.12.3.0", true},  {"1.13", true}, {"1.12.2", false}, {"2", true},
        {"1.12.2.1.1", false}, {"1.11.9.9", false}, {"", false},    {"x.1", false},    {".1.13", false},
    };
    for (const auto& [latest, newer] : cases)
        EXPECT_EQ(isNewerEditorVersion(latest, "1.12.2.1"), newer) << latest;
}

std::vector<juce::String> buttonsOf(const juce::MessageBoxOptions& box)
{
    std::vector<juce::String> buttons;
    for (int i = 0; i < box.getNumButtons(); ++i)
        buttons.push_back(box.getButtonText(i));
    return buttons;
}

// The buttons of a window, in child order.
std::vector<juce::Button*> buttonsIn(juce::Component& window)
{
    std::vector<juce::Button*> found;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            found.push_back(button);
    return found;
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    // A main component over a service of its own: its destruction cancels that service for good.
    std::unique_ptr<MainComponent> makeMain()
    {
        auto next = std::make_unique<ScriptedUpdateService>();
        next->setScript(pending);
        stage.updates = next.get();
        services.push_back(std::move(next));
        return std::make_unique<MainComponent>(&stage.commands, false, stage.services());
    }
    // The service of the main component made last.
    ScriptedUpdateService& service() { return *services.back(); }

    static void waitForAnswer(MainComponent& main)
    {
        pumpUntil([&] { return !main.isCheckingForUpdate(); }, "the update answer");
    }
    // The answers of the next main component's service, and of the last one's from now on.
    void script(std::optional<juce::String> latest, std::optional<InstallerAddress> installer = std::nullopt)
    {
        pending = {};
        pending.latestVersion = std::move(latest);
        pending.installer = std::move(installer);
        if (!services.empty())
            service().setScript(pending);
    }

    // Outlive every main component of the test.
    std::vector<std::unique_ptr<ScriptedUpdateService>> services;
    ScriptedUpdateService::Script pending;
    app_testing::Stage stage;
};

const std::vector<juce::String> yesNoIgnore{"Yes", "No", "Ignore"};
const std::vector<juce::String> yesNo{"Yes", "No"};
const std::vector<juce::String> ok{"OK"};

TEST_F(UpdateCheckTest, EachFormShowsWhatTheAnnouncedVersionAsks)
{
    struct Case
    {
        std::optional<juce::String> latest;
        std::vector<juce::String> automatic; // empty: silent
        std::vector<juce::String> manual;
    };
    const std::vector<Case> cases{
        {"1.12.2.1", {}, ok},
        {"1.12.3.0", yesNoIgnore, yesNo},
        {"1.13", yesNoIgnore, yesNo},
        {"1.12.2", {}, ok},
        {"", {}, ok},
        {"x.1", {}, ok},
        {std::nullopt, {}, ok},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.latest.value_or("(failure)"));
        script(c.latest);
        stage.dialogs.messageBoxes.clear();
        // The start-up check is the automatic form; then the menu's.
        if (!c.automatic.empty())
            stage.dialogs.replyToNextMessageBox(2);
        auto main = makeMain();
        waitForAnswer(*main);
        if (c.automatic.empty())
            EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
        else
        {
            ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
            EXPECT_EQ(buttonsOf(stage.dialogs.messageBoxes[0]), c.automatic);
        }
        stage.dialogs.messageBoxes.clear();
        stage.dialogs.replyToNextMessageBox(0);
        main->checkForUpdate(false);
        waitForAnswer(*main);
        ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
        const auto& box = stage.dialogs.messageBoxes[0];
        EXPECT_EQ(buttonsOf(box), c.manual);
        EXPECT_EQ(box.getTitle(), "Voxtrel");
        EXPECT_EQ(box.getIconType(), juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ(box.getAssociatedComponent(), main.get());
        EXPECT_EQ(box.getMessage(), c.manual == ok ? juce::String("This application is up to date.")
                                                   : juce::String("A new version of the application is available.\n"
                                                                  "Would you like to download it now?"));
    }
    EXPECT_EQ(stage.config->getAppVersionIgnoringUpdate(), "") << "No stores nothing";
}

TEST_F(UpdateCheckTest, IgnoreSilencesThatVersionAndOlderOnesInTheAutomaticFormOnly)
{
    script("1.12.3.0");
    stage.dialogs.replyToNextMessageBox(0); // Ignore
    auto main = makeMain();
    waitForAnswer(*main);
    EXPECT_EQ(stage.config->getAppVersionIgnoringUpdate(), "1.12.3.0");

    struct Case
    {
        const char* latest;
        bool automatic;
        std::vector<juce::String> buttons;
    };
    const Case cases[]{
        {"1.12.3.0", true, {}}, {"1.12.1", true, {}}, {"1.12.4.0", true, yesNoIgnore}, {"1.12.3.0", false, yesNo}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.latest) + (c.automatic ? " automatic" : " manual"));
        script(c.latest);
        stage.dialogs.messageBoxes.clear();
        if (!c.buttons.empty())
            stage.dialogs.replyToNextMessageBox(c.automatic ? 2 : 0);
        main->checkForUpdate(c.automatic);
        waitForAnswer(*main);
        ASSERT_EQ(stage.dialogs.messageBoxes.size(), c.buttons.empty() ? 0u : 1u);
        if (!c.buttons.empty())
        {
            EXPECT_EQ(buttonsOf(stage.dialogs.messageBoxes[0]), c.buttons);
        }
    }
    EXPECT_EQ(stage.config->getAppVersionIgnoringUpdate(), "1.12.3.0");
}

TEST_F(UpdateCheckTest, AManualCheckDuringTheStartUpCheckShowsItsAnswerInTheManualForm)
{
    pending.latestVersion = "1.12.2.1";
    pending.delay = std::chrono::milliseconds(300);
    stage.dialogs.replyToNextMessageBox(0);
    auto main = makeMain();
    main->checkForUpdate(false);
    waitForAnswer(*main);
    EXPECT_EQ(service().getRequestCount(), 1);
    ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(buttonsOf(stage.dialogs.messageBoxes[0]), ok);
}

TEST_F(UpdateCheckTest, YesAsksForTheInstallerAndAnAnswerAfterDestructionTouchesNothing)
{
    script("1.12.3.0");
    stage.dialogs.replyToNextMessageBox(1); // Yes, and the service gives no installer
    auto main = makeMain();
    pumpUntil([&] { return service().getAnswerCount() == 2; }, "the installer address");
    pumpUntil([&] { return !main->isAskingForInstaller(); }, "the installer address to arrive");
    editor_testing::pumpPosted();
    EXPECT_EQ(main->getEditorDownload(), nullptr);
    EXPECT_EQ(main->getDownloadWindow(), nullptr);

    // Answered, but destroyed before the answer is delivered (ASan and TSan watch this): the
    // message loop does not run between the service's answer and the destruction.
    for (int i = 0; i < 3; ++i)
    {
        script("1.12.3.0");
        pending.delay = std::chrono::milliseconds(50);
        auto doomed = makeMain();
        pumpUntil([&] { return service().getRequestCount() == 1; }, "the request");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (service().getAnswerCount() < 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(service().getAnswerCount(), 1);
        doomed.reset();
        editor_testing::pumpPosted();
    }
    EXPECT_EQ(stage.dialogs.messageBoxes.size(), 1u);
}

// The window takes keys while the request is held, and quitting does not wait for the network.
TEST_F(UpdateCheckTest, AHeldRequestOrASilentServerNeitherFreezesNorHoldsUpQuitting)
{
    struct KeyRecorder : juce::KeyListener
    {
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            keys.push_back(key);
            return true;
        }
        std::vector<juce::KeyPress> keys;
    };
    LoopbackHttpsService https;
    enum class Kind
    {
        slowAnswer,
        heldRequest,
        silentTransfer
    };
    for (const auto kind : {Kind::slowAnswer, Kind::heldRequest, Kind::silentTransfer})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        const bool transfer = kind == Kind::silentTransfer;
        ScriptedUpdateService held;
        ScriptedUpdateService::Script script;
        script.latestVersion = "1.12.3.0";
        // Slower than opening the window and a key press take, however slow the build: closing
        // cancels the wait, so the test never waits for it.
        if (kind == Kind::slowAnswer)
            script.delay = std::chrono::seconds(60);
        else if (kind == Kind::heldRequest)
            script.waitForCancel = true;
        else
            script.installer = InstallerAddress{https.silentAddress("/files/" + installerName), {}};
        held.setScript(script);
        stage.updates = &held;
        // The transfer's start-up check answers "1.12.3.0" at once: its box is answered No.
        if (transfer)
            stage.dialogs.replyToNextMessageBox(2);
        auto& window = stage.open();
        // The splash would hold the keys for longer than the slow answer takes.
        if (kind != Kind::slowAnswer)
            editor_testing::waitForSplash(window);
        if (transfer)
        {
            HttpsTransferOptions options;
            options.caFile = https.certificate();
            stage.main().setDownloadFolder(stage.root.getChildFile("downloads"));
            stage.main().setDownloadOptions(options);
            stage.main().startEditorDownload();
            pumpUntil([&] { return stage.main().getEditorDownload() != nullptr; }, "the download");
            EXPECT_NE(stage.main().getDownloadWindow(), nullptr);
        }
        else
        {
            KeyRecorder recorder;
            window.addKeyListener(&recorder);
            const auto driver = editor_testing::WindowDriver::forDesktopWindow(window);
            const juce::KeyPress key('q', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0);
            driver->pressKey(key);
            pumpUntil([&] { return !recorder.keys.empty(); }, "the key press");
            EXPECT_TRUE(stage.main().isCheckingForUpdate());
            window.removeKeyListener(&recorder);
        }
        const auto started = juce::Time::getMillisecondCounterHiRes();
        stage.close();
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
        EXPECT_EQ(stage.dialogs.messageBoxes.size(), transfer ? 1u : 0u);
        stage.dialogs.messageBoxes.clear();
        stage.updates = nullptr;
    }
}

class EditorDownloadTest : public UpdateCheckTest
{
protected:
    static void SetUpTestSuite() { https = std::make_unique<LoopbackHttpsService>(); }
    static void TearDownTestSuite() { https.reset(); }

    void SetUp() override
    {
        script(std::nullopt);
        main = makeMain();
        waitForAnswer(*main);
        folder = stage.root.getChildFile("Documents/Halvern/Voxtrel");
        main->setDownloadFolder(folder);
        main->setDownloadOptions(trusting());
    }
    void TearDown() override { main.reset(); }

    static HttpsTransferOptions trusting()
    {
        HttpsTransferOptions options;
        options.caFile = https->certificate();
        return options;
    }

    // Starts the download of `path` as a "Yes" does, and waits until it runs; with `starts` false
    // (an address the program refuses), until the answer has reached the program. The answer
    // reaches the message thread after the service returns, so a request seen is not yet an answer.
    void download(const juce::String& path, const juce::String& sha256 = {}, bool starts = true)
    {
        const int before = service().getAnswerCount();
        revealedBefore = stage.dialogs.revealed.size();
        script("1.12.3.0", InstallerAddress{https->address(path), sha256});
        main->startEditorDownload();
        pumpUntil([&] { return service().getAnswerCount() > before; }, "the installer address");
        if (starts)
            pumpUntil([&] { return started(); }, "the download's start");
        else
        {
            pumpUntil([&] { return !main->isAskingForInstaller(); }, "the installer address to arrive");
            editor_testing::pumpPosted();
        }
    }
    // The download runs or has ended as a download ends (a slow machine can handle the answer, a
    // short download and its end in one turn of the message loop): a reveal counts only once this
    // download has started, not one left from the download before.
    bool started() const
    {
        return main->getEditorDownload() != nullptr || main->getStatusBar()->getMessage().first == 1 ||
               stage.dialogs.revealed.size() > revealedBefore;
    }
    void waitUntilDone()
    {
        pumpUntil([&] { return main->getEditorDownload() == nullptr; }, "the download's end",
                  juce::RelativeTime::seconds(30));
    }
    // Every name under the documents folder, hidden ones included, with each file's text.
    std::map<juce::String, juce::String> everything() const
    {
        const auto documents = stage.root.getChildFile("Documents");
        std::map<juce::String, juce::String> found;
        for (const auto& entry :
             juce::RangedDirectoryIterator(documents, true, "*", juce::File::findFilesAndDirectories))
            found[entry.getFile().getRelativePathFrom(documents)] =
                entry.isDirectory() ? juce::String("/") : entry.getFile().loadFileAsString();
        return found;
    }
    void placeUsersFile(const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText(text));
    }

    static inline std::unique_ptr<LoopbackHttpsService> https;
    std::unique_ptr<MainComponent> main;
    juce::File folder;
    size_t revealedBefore = 0;
};

TEST_F(EditorDownloadTest, TheInstallerArrivesWholeBehindItsWindowAndIsRevealedOnce)
{
    const auto body = LoopbackHttpsService::body(3 << 20);
    for (const char* route : {"/slow/", "/nolength/"})
    {
        SCOPED_TRACE(route);
        stage.dialogs.revealed.clear();
        // Slow enough (about 2.4 s) that the window is still there when the test looks, also
        // under ThreadSanitizer, where one turn of the message loop can take a few tenths.
        download(juce::String(route) + installerName + "?size=3145728&delay=50",
                 Sha256::ofBytes(body.getData(), body.getSize()));
        auto* window = main->getDownloadWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isCurrentlyModal());
        EXPECT_EQ(window->getName(), "Voxtrel");
        const auto buttons = buttonsIn(*window);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->getButtonText(), "Cancel");
        if (juce::String(route) == "/slow/")
            editor_testing::saveScreenshot(window->createComponentSnapshot(window->getLocalBounds()));
        waitUntilDone();
        EXPECT_EQ(main->getDownloadWindow(), nullptr);
        const auto file = folder.getChildFile(installerName);
        ASSERT_EQ(stage.dialogs.revealed, std::vector<juce::File>{file});
        juce::MemoryBlock arrived;
        ASSERT_TRUE(file.loadFileAsData(arrived));
        EXPECT_TRUE(arrived == body);
        struct stat status
        {
        };
        ASSERT_EQ(::stat(file.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_EQ(status.st_mode & 0111, 0u);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
        ASSERT_TRUE(file.deleteFile());
    }

    // A taken name: the next number, and the user's file stays as it was.
    placeUsersFile(installerName, "the user's own file");
    stage.dialogs.revealed.clear();
    download("/files/" + installerName + "?size=5000");
    waitUntilDone();
    EXPECT_EQ(stage.dialogs.revealed, std::vector<juce::File>{folder.getChildFile("Voxtrel-1.12.3.0 (2).run")});
    EXPECT_EQ(folder.getChildFile(installerName).loadFileAsString(), "the user's own file");
}

TEST_F(EditorDownloadTest, AFailedOrRefusedDownloadLeavesTheFolderRevealsNothingAndSaysSo)
{
    placeUsersFile(installerName, "the user's own file");
    const auto before = everything();
    const auto body = LoopbackHttpsService::body(5000);
    struct Case
    {
        const char* name;
        juce::String path;
        juce::String sha256;
        bool starts; // a refused address starts nothing and says nothing
    };
    const std::vector<Case> cases{
        {"404", "/status/404", {}, true},
        {"cut short", "/short/" + installerName + "?size=200000&sent=100000", {}, true},
        {"beyond its length", "/long/" + installerName + "?size=100000&sent=200000", {}, true},
        {"wrong digest", "/files/" + installerName + "?size=5001", Sha256::ofBytes(body.getData(), 5000), true},
        {"redirect to http", "/tohttp/files/" + installerName, {}, true},
        {"dot dot", "/files/..", {}, false},
        {"encoded dot dot", "/files/%2E%2E", {}, false},
        {"encoded slash", "/files/a%2Fb", {}, false},
        {"backslash", "/files/a\\b", {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        main->getStatusBar()->showMessage(3, {});
        download(c.path, c.sha256, c.starts);
        EXPECT_EQ(started(), c.starts);
        waitUntilDone();
        EXPECT_TRUE(stage.dialogs.revealed.empty());
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(main->getStatusBar()->getMessage(),
                  c.starts ? std::make_pair(1, juce::String("Failed to download the update."))
                           : std::make_pair(3, juce::String()));
    }

    // Beyond the cap, and a certificate the client does not trust.
    auto lowCap = trusting();
    lowCap.maxBytes = 50000;
    auto untrusting = trusting();
    untrusting.caFile = https->otherCertificate();
    for (const auto& options : {lowCap, untrusting})
    {
        main->setDownloadOptions(options);
        download("/nolength/" + installerName + "?size=60000");
        waitUntilDone();
        EXPECT_TRUE(stage.dialogs.revealed.empty());
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(main->getStatusBar()->getMessage().first, 1);
    }
    // An http address from the service.
    main->setDownloadOptions(trusting());
    script("1.12.3.0", InstallerAddress{https->address("/files/" + installerName).replace("https:", "http:"), {}});
    main->startEditorDownload();
    pumpUntil([&] { return !main->isAskingForInstaller(); }, "the installer address to arrive");
    editor_testing::pumpPosted();
    EXPECT_EQ(main->getEditorDownload(), nullptr);
    EXPECT_EQ(everything(), before);
}

TEST_F(EditorDownloadTest, CancelOrASecondYesLeavesOnlyWhatTheUserKeeps)
{
    placeUsersFile(installerName, "the user's own file");
    const auto before = everything();
    download("/slow/" + installerName + "?size=3145728&delay=50");
    pumpUntil([&] { return main->getEditorDownload()->getDownloadedBytes() >= (1 << 16); }, "half a download");
    auto* window = main->getDownloadWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(buttonsIn(*window).size(), 1u);
    buttonsIn(*window)[0]->triggerClick();
    pumpUntil([&] { return main->getEditorDownload() == nullptr; }, "the cancelled download");
    EXPECT_EQ(main->getDownloadWindow(), nullptr);
    EXPECT_EQ(everything(), before);
    // Anything the cancelled download had left to post has run.
    editor_testing::pumpPosted();
    EXPECT_TRUE(stage.dialogs.revealed.empty());

    // A second Yes stops the first: its window closes and its partial file goes.
    download("/slow/first.run?size=3145728&delay=50");
    auto* first = main->getDownloadWindow();
    pumpUntil([&] { return main->getEditorDownload()->getDownloadedBytes() > 0; }, "the first download");
    const juce::Component::SafePointer<juce::AlertWindow> firstWindow(first);
    download("/files/second.run?size=5000");
    waitUntilDone();
    pumpUntil([&] { return firstWindow == nullptr; }, "the first window gone");
    auto after = everything();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.count("Halvern/Voxtrel/second.run"), 1u);
    EXPECT_EQ(stage.dialogs.revealed, std::vector<juce::File>{folder.getChildFile("second.run")});
}

} // namespace
