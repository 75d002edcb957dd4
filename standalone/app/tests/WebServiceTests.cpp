// The program's update check, installer download and news over the web-service client, against the
// loopback service's "/api/v1" routes.
#include "AppStage.h"

#include "services/web/testing/LoopbackHttpsService.h"
#include "standalone/app/CorvelUpdateService.h"
#include "standalone/app/NewsSource.h"
#include "standalone/app/WebDeployment.h"

#include <future>

namespace
{
using editor_testing::pumpUntil;

// gtest runs SetUpTestSuite once for each suite, so the tests of this class and those of
// UpdateCheckServiceTest each get a service of their own, held in turn by the same static pointer.
class WebServiceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(LoopbackHttpsService::WithApi{}); }
    static void TearDownTestSuite() { service.reset(); }
    void SetUp() override
    {
        // Back to the default answers and to a count of zero, as the tests of a suite share the
        // service and compare exact request counts.
        service->setScenarios("{}");
        service->clearRequests();
    }

    // Built anew at each call from the running service, so it may be called only between
    // SetUpTestSuite and TearDownTestSuite.
    static WebConfiguration deployment()
    {
        WebConfiguration web;
        web.baseUrl = service->address("");
        web.credential = LoopbackHttpsService::credential;
        web.responseKeys = service->responseKeys().joinIntoString(",");
        web.caFile = service->certificate();
        return web;
    }
    static std::unique_ptr<CorvelApiClient> signedInClient()
    {
        auto client = std::make_unique<CorvelApiClient>(programApplicationInfo());
        client->setSettings(apiSettingsFor(deployment(), service->apiBase()));
        client->setAccount(LoopbackHttpsService::email, LoopbackHttpsService::password, "personal");
        return client;
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
};

class UpdateCheckServiceTest : public WebServiceTest
{
protected:
    void SetUp() override
    {
        // Comes first: the main component made below asks for the latest version at once, and that
        // request must meet the default answers and be counted after the clearing.
        WebServiceTest::SetUp();
        client = signedInClient();
        updates = std::make_unique<CorvelUpdateService>(*client);
        // A raw pointer, set before stage.services() hands the services to the main component; the
        // fixture keeps the ownership.
        stage.updates = updates.get();
        // The start-up check's offer is answered No; the test then asks as the menu does.
        stage.dialogs.replyToNextMessageBox(2);
        main = std::make_unique<MainComponent>(&stage.commands, false, stage.services());
        // A manual check made during the start-up check would share its request: the first test
        // would then count one request for the latest version, not two.
        pumpUntil([&] { return !main->isCheckingForUpdate(); }, "the start-up check");
        folder = stage.root.getChildFile("Documents/Halvern/Voxtrel");
        // Set in time because the start-up offer was declined, so no download has begun. The
        // folder lies under the stage's root, away from the real documents.
        main->setDownloadFolder(folder);
        HttpsTransferOptions options;
        options.caFile = service->certificate();
        main->setDownloadOptions(options);
    }
    void TearDown() override
    {
        // Users go before what they use: the main component, then the update service it asks, then
        // the client that service was built on.
        main.reset();
        updates.reset();
        client.reset();
    }

    // Answers the manual check's offer with Yes and waits until the download has ended.
    void checkAndDownload()
    {
        // Drops the start-up check's box, so that the single box expected below is the manual one.
        stage.dialogs.messageBoxes.clear();
        // In the manual form's two buttons 1 is Yes and 0 is No.
        stage.dialogs.replyToNextMessageBox(1);
        main->checkForUpdate(false);
        pumpUntil([&] { return !main->isCheckingForUpdate(); }, "the manual check");
        ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
        EXPECT_EQ(stage.dialogs.messageBoxes[0].getMessage(),
                  "A new version of the application is available.\nWould you like to download it now?");
        ASSERT_TRUE(pumpUntil([&] { return service->countRequests("/api/v1/editors/HVSinger/1.12.3/download/") > 0; },
                              "the installer address"));
        pumpUntil(
            [&]
            {
                // No download is also the state before one starts, hence the second condition: a
                // success shows as a revealed file, a failure as a status message whose first is
                // 1.
                return main->getEditorDownload() == nullptr &&
                       (!stage.dialogs.revealed.empty() || main->getStatusBar()->getMessage().first == 1);
            },
            "the download's end", juce::RelativeTime::seconds(30));
    }

    std::unique_ptr<CorvelApiClient> client;
    std::unique_ptr<CorvelUpdateService> updates;
    app_testing::Stage stage;
    std::unique_ptr<MainComponent> main;
    juce::File folder;
};
} // namespace

TEST_F(UpdateCheckServiceTest, TheServiceOffersItsLatestEditorAndTheInstallerArrivesWhole)
{
    checkAndDownload();
    const auto file = folder.getChildFile("Voxtrel-1.12.3.run");
    ASSERT_EQ(stage.dialogs.revealed, std::vector<juce::File>{file});
    juce::MemoryBlock arrived;
    ASSERT_TRUE(file.loadFileAsData(arrived));
    EXPECT_TRUE(arrived == LoopbackHttpsService::body(200000));
    EXPECT_EQ(service->countRequests("/api/v1/editors/HVSinger/latest/linux/"), 2) << "the start-up and manual checks";
}

TEST_F(UpdateCheckServiceTest, ADamagedInstallerLeavesTheFolderAsItWas)
{
    const auto origin = service->address("");
    struct Case
    {
        const char* name;
        juce::String address;
    };
    const juce::String wrong = juce::String::repeatedString("ab", 32);
    // The first address announces 200000 bytes and sends 1000; the second sends them all, so only
    // the digest can give it away.
    for (const auto& c :
         {Case{"short body", origin + "/short/Voxtrel-1.12.3.run?size=200000&sent=1000&sha256=" + wrong},
          Case{"wrong digest", origin + "/files/Voxtrel-1.12.3.run?size=200000&sha256=" + wrong}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.createDirectory());
        // The user's file stands in the folder before each download, so that the checks below can
        // tell an untouched folder from an emptied one.
        ASSERT_TRUE(folder.getChildFile("notes.txt").replaceWithText("the user's own file"));
        // The address goes into the JSON text unescaped, so a case's address must hold no quote or
        // backslash.
        service->setScenarios(R"({"editor": {"mode": "body", "body": ")" + c.address + R"("}})");
        stage.dialogs.revealed.clear();
        checkAndDownload();
        EXPECT_TRUE(stage.dialogs.revealed.empty());
        EXPECT_EQ(main->getStatusBar()->getMessage().first, 1);
        // Hidden files are left out here, which leaves the user's file alone. The count below
        // includes them, so a hidden partial file would make it 2.
        const auto left =
            folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*");
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0].getFileName(), "notes.txt");
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file";
    }
}

TEST(UpdateCheckService, TheDigestComesFromTheSignedAddressesQuery)
{
    const auto digest = juce::String::repeatedString("0a", 32);
    // A digest counts only as 64 hex digits and comes back in lower case, wherever it stands in
    // the query. One digit fewer (63), a "g" among the digits or no sha256 at all gives an empty
    // string.
    const std::pair<juce::String, juce::String> cases[]{
        {"https://h/a.run?sha256=" + digest, digest},
        {"https://h/a.run?size=1&sha256=" + digest.toUpperCase(), digest},
        {"https://h/a.run?sha256=" + digest.dropLastCharacters(1), ""},
        {"https://h/a.run?sha256=" + digest.replace("a", "g"), ""},
        {"https://h/a.run", ""},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(CorvelUpdateService::digestOf(address), expected) << address;
}

TEST_F(WebServiceTest, NewsSourceBringsTheServicesEntriesAndGivesUpWhenCancelled)
{
    ServiceNewsSource source(service->apiBase(), newsOptionsFor(deployment()));
    const auto list = source.fetchNews();
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].getTitle("en"), "Maintenance");

    service->setScenarios(R"({"news": {"mode": "silent", "seconds": 30}})");
    // Forgets the first fetch's request, which would otherwise end the wait below at once and make
    // the final count 2.
    service->clearRequests();
    auto options = newsOptionsFor(deployment());
    // Ten minutes, so that the client's own time limit cannot be what ends the held fetch.
    options.totalTimeoutMilliseconds = 600000;
    ServiceNewsSource held(service->apiBase(), options);
    // fetchNews blocks until it has its result, so it runs on another thread while this one
    // cancels.
    auto answer = std::async(std::launch::async, [&] { return held.fetchNews(); });
    // Cancels only once the request has reached the service; a cancel before that would not show
    // that a fetch under way is given up.
    while (service->countRequests("/api/v1/news/") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held.cancel();
    EXPECT_TRUE(answer.get().entries.empty());
    // The cancel is final for this source: a later fetch returns an empty list without a request,
    // so the count stays at 1.
    EXPECT_TRUE(held.fetchNews().entries.empty());
    EXPECT_EQ(service->countRequests("/api/v1/news/"), 1) << "nothing is asked after the cancel";
}
