// The catalogue from the web service: fetched through the signed request frame, kept as
// "voice_catalogue.json" only when the service signed it, and listed from that copy and the installed
// voices when the service cannot be reached.
#include "services/catalogue/CatalogueService.h"

#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/CatalogueFolders.h"
#include "services/catalogue/VoiceCatalog.h"
#include "services/web/CorvelApiClient.h"
#include "services/web/testing/LoopbackHttpsService.h"

#include <gtest/gtest.h>

namespace
{

// CatalogueService is run against a local HTTPS service that the whole suite shares, with a new
// client for the fetches and new folders for each test. fetch writes the signed reply into the
// settings folder, and loadSpeakers later joins that copy with the voices installed on disk.
// listed() boils the result down to one line of text per voice, so a test can compare the complete
// list in order. Scenarios set on the service make it misbehave, and the tests then expect both
// the result code and an untouched copy. Scenarios and recorded requests outlive a test, which is
// why SetUp clears them.
class CatalogueServiceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(LoopbackHttpsService::WithApi{}); }
    static void TearDownTestSuite() { service.reset(); }

    void SetUp() override
    {
        service->setScenarios("{}");
        service->clearRequests();
        // Creates the parents too. The settings folder is left out on purpose of the setup: a
        // first fetch has to work without it.
        ASSERT_TRUE(voices.createDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }

    static std::unique_ptr<CorvelApiClient> client()
    {
        // Address, credential, response keys and certificate all come from the running service, so
        // its replies can be checked against keys that belong to it.
        auto made = std::make_unique<CorvelApiClient>(
            CorvelApiClient::ApplicationInfo{"1.12.2.1", "Voxtrel", "instrument", "Linux", 0, 0});
        CorvelApiSettings values;
        values.baseAddress = service->apiBase();
        values.credential = LoopbackHttpsService::credential;
        // The parser takes one comma-separated text, so the service's list is joined first. The
        // result is dereferenced at once, which relies on the service handing out well-formed
        // keys.
        values.responseKeys = *CorvelApiSettings::parseResponseKeys(service->responseKeys().joinIntoString(","));
        values.caFile = service->certificate();
        made->setSettings(values);
        made->setAccount(LoopbackHttpsService::email, LoopbackHttpsService::password, "personal");
        return made;
    }

    juce::File cache() const { return settings.getChildFile(CatalogueService::cacheFileName); }

    std::vector<juce::String> listed() const
    {
        std::vector<juce::String> rows;
        // The installed voices are read from disk on each call, so a voice installed between two
        // calls shows up in the second.
        for (const auto& speaker : CatalogueService::loadSpeakers(settings, VoiceFolders::forSingers(voices)))
            for (const auto& voice : speaker.voices)
                rows.push_back(speaker.name + " " + voice.name + " " + voice.version + " " +
                               (voice.isInstalled(1)     ? "installed"
                                : voice.isInstallable(1) ? "downloadable"
                                                         : "refused"));
        return rows;
    }

    // Empty until SetUpTestSuite fills it; the fixture object is made anew for each test, but this
    // one service stays.
    static inline std::unique_ptr<LoopbackHttpsService> service;
    // Must stay above settings and voices: members are initialised in the order of declaration,
    // and both paths are built from root.
    juce::File root = TemporaryFolder().getChildFile("voxtrel-catalogue-service-" + juce::Uuid().toString());
    juce::File settings = root.getChildFile("settings");
    juce::File voices = root.getChildFile("voices").getChildFile("Singer");
};

// The two records that would climb out are still listed, as refused, so the list shows what the
// service sent without offering it for download.
const std::vector<juce::String> kServiceRows{"Loopback Aoi LoopbackAoi.voice 1.0.0 downloadable",
                                             "Loopback Evil ../x.voice 1 refused",
                                             "Loopback Evil x.voice ../../.. refused"};

} // namespace

TEST_F(CatalogueServiceTest, ASignedCatalogueIsKeptAndListedOffline)
{
    // With no copy and nothing installed, the list is empty and not an error.
    EXPECT_TRUE(listed().empty());
    ASSERT_EQ(CatalogueService::fetch(*client(), settings), CorvelApiClient::success);
    EXPECT_EQ(service->countRequests("/api/v1/speakers/HVSinger/"), 1);
    ASSERT_TRUE(cache().existsAsFile());
    EXPECT_EQ(listed(), kServiceRows);

    // A record the service gave in full: its ranges, texts and expressions.
    const auto speakers = CatalogueService::loadSpeakers(settings, VoiceFolders::forSingers(voices));
    // Stops the test before the indexing below if the list came back empty.
    ASSERT_FALSE(speakers.empty());
    EXPECT_EQ(speakers[0].noteRange, juce::Range<int>(48, 72));
    EXPECT_EQ(speakers[0].voices[0].emotions.size(), 2u);
    EXPECT_EQ(speakers[0].voices[0].specialSymbols[0].symbols, juce::StringArray("br"));
    EXPECT_FALSE(CatalogueFolders::speakerPictureFile(speakers[1], voices).has_value());

    // Installed voices the service does not list join the list; nothing was made for the hostile names.
    auto record = InstallVoice(voices, "Local.voice", "2.0", "local voice bytes");
    // The list takes the speaker's name from the record beside the voice, so the changed record
    // has to be written back before listing.
    record.setProperty("CharacterName", "Local", nullptr);
    ASSERT_TRUE(voices.getChildFile("Local/2.0/VoiceInformation.xml").replaceWithText(record.toXmlString()));
    auto rows = kServiceRows;
    // Added at the end, because installed voices come after those of the service.
    rows.push_back("Local Local.voice 2.0 installed");
    EXPECT_EQ(listed(), rows);
    EXPECT_FALSE(root.getChildFile("x.voice").exists());
    EXPECT_FALSE(voices.getChildFile("x").exists());
}

TEST_F(CatalogueServiceTest, AnythingButASignedArrayKeepsTheFormerCopy)
{
    // A good copy has to exist first; without it, "kept" could not be told from "nothing written".
    ASSERT_EQ(CatalogueService::fetch(*client(), settings), CorvelApiClient::success);
    const auto kept = cache().loadFileAsString();
    // The first four fail the signature check, whatever their body says. A cut-off body is a read
    // failure and a 500 a status failure. The last three bring text that is no usable array: an
    // object, although it is valid JSON, an unfinished array, and one nested too deep.
    const struct
    {
        const char* scenario;
        int code;
    } cases[]{
        {R"({"speakers": {"mode": "nosig"}})", CorvelApiClient::notAuthentic},
        {R"({"speakers": {"mode": "badsig"}})", CorvelApiClient::notAuthentic},
        {R"({"speakers": {"mode": "otherchallenge"}})", CorvelApiClient::notAuthentic},
        {R"({"speakers": {"mode": "altered"}})", CorvelApiClient::notAuthentic},
        {R"({"speakers": {"mode": "truncated"}})", CorvelApiClient::readFailed},
        {R"({"speakers": {"mode": "status", "status": 500}})", CorvelApiClient::badStatus},
        {R"({"speakers": {"mode": "body", "body": "{\"voices\": 1}"}})", CorvelApiClient::notJson},
        {R"({"speakers": {"mode": "body", "body": "[1,"}})", CorvelApiClient::notJson},
        {R"({"speakers": {"mode": "deep"}})", CorvelApiClient::notJson},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scenario);
        service->setScenarios(c.scenario);
        EXPECT_EQ(CatalogueService::fetch(*client(), settings), c.code);
        // The whole text is compared, so even a partly written reply would be noticed.
        EXPECT_EQ(cache().loadFileAsString(), kept);
        EXPECT_EQ(listed(), kServiceRows);
    }
    // A client that cannot sign requests sends nothing and keeps the copy too.
    service->clearRequests();
    // No settings and no account are given. The exact code is left open; what counts is that it is
    // not success and that the request count stays at zero.
    CorvelApiClient unconfigured;
    EXPECT_NE(CatalogueService::fetch(unconfigured, settings), CorvelApiClient::success);
    EXPECT_EQ(service->countRequests("/api/v1/speakers/HVSinger/"), 0);
    EXPECT_EQ(cache().loadFileAsString(), kept);
}

TEST_F(CatalogueServiceTest, AnUnreadableCopyListsTheInstalledVoicesOnly)
{
    // With one installed voice the expected list is not empty, so a bad copy that wiped out the
    // whole list would be caught.
    auto record = InstallVoice(voices, "Local.voice", "2.0", "local voice bytes");
    record.setProperty("CharacterName", "Local", nullptr);
    ASSERT_TRUE(voices.getChildFile("Local/2.0/VoiceInformation.xml").replaceWithText(record.toXmlString()));
    // No fetch runs here to make the folder, and the texts below are written into it directly.
    ASSERT_TRUE(settings.createDirectory());
    for (const char* text : {"", "{}", "[", "not json",
                             "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                             "[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                             "]]]]]]]]]]]]]"})
    {
        ASSERT_TRUE(cache().replaceWithText(text));
        // readCache gives no value for these texts, which keeps an unreadable copy apart from a
        // readable one that lists nothing.
        EXPECT_FALSE(CatalogueService::readCache(settings).has_value()) << text;
        EXPECT_EQ(listed(), std::vector<juce::String>{"Local Local.voice 2.0 installed"}) << text;
    }
}
