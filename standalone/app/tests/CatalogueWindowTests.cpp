// The voice catalogue as a person meets it in the program's window: started against the loopback web
// service, the voice box of the new project's song track lists the service's singer that is not
// installed, with a Download button that reaches the download manager; started again without the
// service, the same list comes from the kept catalogue. A refused catalogue keeps the kept one.
#include "AppStage.h"

#include "editor/testing/PanelStage.h"
#include "editor/testing/RecordingDownloadManager.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/SpeakerItemComponent.h"
#include "editor/widgets/VoiceItemComponent.h"
#include "services/catalogue/CatalogueService.h"
#include "services/web/testing/LoopbackHttpsService.h"
#include "standalone/app/WebDeployment.h"

#include <algorithm>

namespace
{
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

constexpr const char* kCatalogueRequest = "/api/v1/speakers/HVSinger/";

class CatalogueWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(LoopbackHttpsService::WithApi{}); }
    static void TearDownTestSuite() { service.reset(); }
    void SetUp() override
    {
        service->setScenarios("{}");
        service->clearRequests();
        stage.downloads = &downloads;
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        stage.close();
        client.reset();
    }

    // Opens the window with a signed-in client of the loopback service, or without any.
    void open(bool withService)
    {
        client.reset();
        if (withService)
        {
            WebConfiguration web;
            web.baseUrl = service->address("");
            web.credential = LoopbackHttpsService::credential;
            web.responseKeys = service->responseKeys().joinIntoString(",");
            web.caFile = service->certificate();
            client = std::make_unique<CorvelApiClient>(programApplicationInfo());
            client->setSettings(apiSettingsFor(web, service->apiBase()));
            client->setAccount(LoopbackHttpsService::email, LoopbackHttpsService::password, "personal");
        }
        stage.webClient = client.get();
        auto& window = stage.open();
        stage.waitForSongTracks();
        driver = WindowDriver::forDesktopWindow(window);
        editor_testing::waitForSplash(window);
    }

    SpeakerSelectionBox& voiceBox()
    {
        auto* header = stage.main().getTrackPanel()->getTrackList().getContent().getHeader(0);
        EXPECT_NE(header, nullptr);
        auto* box = header->getVoiceBox();
        EXPECT_NE(box, nullptr);
        return *box;
    }

    // The voice box's list opened with a click, the first speaker's submenu with Down and Right, as a
    // person opens it: the speakers' names in list order and the rows of that submenu.
    struct Opened
    {
        juce::StringArray speakers;
        std::vector<VoiceItemComponent*> firstSpeakersVoices;
    };
    Opened openVoiceList(juce::Component& box)
    {
        Opened opened;
        driver->waitForFocus();
        driver->pointAt(driver->centreOf(box));
        driver->click(driver->centreOf(box));
        EXPECT_TRUE(
            pumpUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, "the voice list"));
        for (auto* row : showing<SpeakerItemComponent>())
            if (row->getItem() != nullptr)
                opened.speakers.add(row->getItem()->text);
        driver->pressKey(juce::KeyPress(juce::KeyPress::downKey));
        driver->pressKey(juce::KeyPress(juce::KeyPress::rightKey));
        // A row sets its buttons when it first paints.
        EXPECT_TRUE(pumpUntil(
            []
            {
                const auto rows = showing<VoiceItemComponent>();
                return !rows.empty() && std::all_of(rows.begin(), rows.end(),
                                                    [](VoiceItemComponent* row)
                                                    {
                                                        return row->getDownloadButton().isVisible() ||
                                                               row->getDeleteButton().isVisible() ||
                                                               row->getWebButton().isVisible();
                                                    });
            },
            "the speaker's versions"));
        opened.firstSpeakersVoices = showing<VoiceItemComponent>();
        return opened;
    }

    template <class T>
    static std::vector<T*> showing()
    {
        std::vector<T*> found;
        editor_testing::findOnDesktop<T>(
            [&](T& row)
            {
                if (row.isShowing())
                    found.push_back(&row);
                return false;
            });
        return found;
    }

    static void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, "the list to close");
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
    app_testing::Stage stage;
    editor_testing::RecordingDownloadManager downloads;
    std::unique_ptr<CorvelApiClient> client;
    std::unique_ptr<WindowDriver> driver;
};

// What a person sees of the fetched catalogue, each time the window opens.
void expectServiceSingerOffered(const juce::StringArray& speakers, const std::vector<VoiceItemComponent*>& rows)
{
    // The service's order first; the hostile entry is listed, the installed default voice follows.
    ASSERT_GE(speakers.size(), 3) << speakers.joinIntoString(", ");
    EXPECT_EQ(speakers[0], "Loopback Aoi");
    EXPECT_EQ(speakers[1], "Loopback Evil");
    ASSERT_EQ(rows.size(), 1u);
    const auto& voice = rows[0]->getVoice();
    EXPECT_EQ(voice.name, "LoopbackAoi.voice");
    EXPECT_EQ(voice.version, "1.0.0");
    EXPECT_FALSE(voice.isInstalled(1));
    EXPECT_TRUE(rows[0]->getDownloadButton().isVisible());
    EXPECT_FALSE(rows[0]->getDeleteButton().isVisible());
}

} // namespace

TEST_F(CatalogueWindowTest, TheServicesSingerIsOfferedForDownloadAndAnOfflineStartOffersItFromTheKeptCatalogue)
{
    open(true);
    ASSERT_TRUE(pumpUntil([&] { return stage.main().getCataloguesApplied() == 1; }, "the catalogue"));
    EXPECT_EQ(stage.main().getLastCatalogueCode(), CorvelApiClient::success);
    EXPECT_EQ(service->countRequests(kCatalogueRequest), 1);
    EXPECT_TRUE(stage.settingsFile(CatalogueService::cacheFileName).existsAsFile());

    {
        const auto opened = openVoiceList(voiceBox());
        expectServiceSingerOffered(opened.speakers, opened.firstSpeakersVoices);
        // The Download button reaches the download manager with the catalogue's record.
        ASSERT_EQ(opened.firstSpeakersVoices.size(), 1u);
        auto& button = opened.firstSpeakersVoices[0]->getDownloadButton();
        auto menu = WindowDriver::forDesktopWindow(*button.getTopLevelComponent());
        menu->pointAt(menu->centreOf(button));
        menu->click(menu->centreOf(button));
        ASSERT_TRUE(pumpUntil([&] { return !downloads.voiceRequests.empty(); }, "the download request"));
        EXPECT_EQ(downloads.voiceRequests[0].name, "LoopbackAoi.voice");
        EXPECT_EQ(downloads.voiceRequests[0].hash, "0123456789abcdef");
        closeMenus();
    }
    // Only the safe singer's picture is asked for; the hostile address is never requested.
    for (const auto& [address, speaker] : downloads.speakerFileRequests)
        EXPECT_EQ(speaker, "Loopback Aoi") << address.toString(false);
    EXPECT_FALSE(downloads.speakerFileRequests.empty());
    stage.close();

    // Started again without the service: the kept catalogue, asked for nothing.
    downloads.voiceRequests.clear();
    open(false);
    EXPECT_EQ(stage.main().getCataloguesApplied(), 0);
    const auto opened = openVoiceList(voiceBox());
    expectServiceSingerOffered(opened.speakers, opened.firstSpeakersVoices);
    closeMenus();
    EXPECT_EQ(service->countRequests(kCatalogueRequest), 1);
}

TEST_F(CatalogueWindowTest, ABadlySignedCatalogueIsRefusedAndTheKeptOneStays)
{
    // A kept catalogue of one singer.
    const auto kept = stage.settingsFile(CatalogueService::cacheFileName);
    ASSERT_TRUE(kept.getParentDirectory().createDirectory());
    const juce::String keptText =
        R"([{"voices": {"speaker": {"name": "Kept Singer"}, "type": {"id": 1}, "language": {"name": "ja_JP"},
             "voicefiles": [{"name": "Kept.voice", "version": "2.0.0", "hash": "ab"}]}}])";
    ASSERT_TRUE(kept.replaceWithText(keptText, false, false, "\n"));

    for (const char* mode : {"badsig", "nosig", "altered"})
    {
        SCOPED_TRACE(mode);
        service->setScenarios(juce::String(R"({"speakers": {"mode": ")") + mode + R"("}})");
        open(true);
        ASSERT_TRUE(pumpUntil([&] { return !stage.main().isFetchingCatalogue(); }, "the refused catalogue"));
        EXPECT_NE(stage.main().getLastCatalogueCode(), CorvelApiClient::success);
        EXPECT_EQ(stage.main().getCataloguesApplied(), 0);
        EXPECT_EQ(kept.loadFileAsString(), keptText);
        const auto& speakers = stage.main().getVoiceCatalog().getSpeakers();
        ASSERT_FALSE(speakers.empty());
        EXPECT_EQ(speakers[0].name, "Kept Singer");
        stage.close();
    }
}
