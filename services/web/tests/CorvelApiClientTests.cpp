// The web-service client against the loopback service's "/api/v1" routes: what it sends, which replies
// it accepts, and what it refuses before sending anything.
#include "services/web/CorvelApiClient.h"
#include "services/web/testing/LoopbackHttpsService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
class CorvelApiClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(LoopbackHttpsService::WithApi{}); }
    static void TearDownTestSuite() { service.reset(); }

    void SetUp() override
    {
        service->setScenarios("{}");
        service->clearRequests();
    }

    static CorvelApiClient::ApplicationInfo programInfo()
    {
        return {"1.12.2.1", "Voxtrel", "instrument", "Linux", 0, 0};
    }

    static CorvelApiSettings settings()
    {
        CorvelApiSettings values;
        values.baseAddress = service->apiBase();
        values.credential = LoopbackHttpsService::credential;
        values.responseKeys = *CorvelApiSettings::parseResponseKeys(service->responseKeys().joinIntoString(","));
        values.caFile = service->certificate();
        return values;
    }

    static std::unique_ptr<CorvelApiClient> client(const CorvelApiClient::ApplicationInfo& info = programInfo(),
                                                   const CorvelApiSettings& values = settings(), bool account = true)
    {
        auto made = std::make_unique<CorvelApiClient>(info);
        made->setSettings(values);
        if (account)
            made->setAccount(LoopbackHttpsService::email, LoopbackHttpsService::password, "personal");
        return made;
    }

    static juce::StringArray headerLines(const juce::var& entry)
    {
        juce::StringArray lines;
        if (const auto* array = entry["headers"].getArray())
            for (const auto& line : *array)
                lines.add(line.toString());
        return lines;
    }

    // The lines of `entry` from the first that starts with `first`, as many as `count`.
    static juce::StringArray linesFrom(const juce::var& entry, const juce::String& first, int count)
    {
        const auto lines = headerLines(entry);
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(first))
            {
                juce::StringArray run;
                for (int j = i; j < juce::jmin(lines.size(), i + count); ++j)
                    run.add(lines[j]);
                return run;
            }
        return {};
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
};

constexpr const char* tokenPath = "/api/v1/auth/token/";
constexpr const char* refreshPath = "/api/v1/auth/token/refresh/";
constexpr const char* verifyPath = "/api/v1/auth/token/verify/";
constexpr const char* latestPath = "/api/v1/editors/HVSinger/latest/linux/";
constexpr const char* editorPath = "/api/v1/editors/HVSinger/1.12.3/download/";
} // namespace

TEST_F(CorvelApiClientTest, SignInSendsItsBodyInKeyOrderAndItsHeaderLinesInOrder)
{
    struct Case
    {
        CorvelApiClient::ApplicationInfo info;
        const char* body;
    };
    const Case cases[] = {
        {programInfo(), R"({"email":"singer@example.invalid","password":"correct horse 7","version":"1.12.2.1",)"
                        R"("host":"Voxtrel","plugin_type":"instrument","os":1,"type":"personal"})"},
        {{"1.12.2.1", "", "", "Linux", 0, 3},
         R"({"email":"singer@example.invalid","password":"correct horse 7",)"
         R"("version":"1.12.2.1","os":1,"type":"personal"})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        service->clearRequests();
        auto api = client(c.info);
        EXPECT_EQ(api->requestToken(), CorvelApiClient::success);
        EXPECT_TRUE(api->hasTokens());
        const auto requests = service->requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0]["method"].toString(), "POST");
        EXPECT_EQ(requests[0]["path"].toString(), tokenPath);
        EXPECT_EQ(requests[0]["body"].toString(), c.body);
        const auto lines = linesFrom(requests[0], "Authorization:", 3);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], "Authorization: Basic YWJjZGVmOkdoNyFrTDIjbU45cQ==");
        EXPECT_EQ(lines[1], "Content-Type:application/json");
        EXPECT_TRUE(lines[2].startsWith("HV-Auth: ")) << lines[2];
        EXPECT_EQ(lines[2].length(), 9 + 44);
    }
}

TEST_F(CorvelApiClientTest, AcceptsOnlyRepliesSignedForThisRequest)
{
    struct Case
    {
        const char* scenario;
        int code;
    };
    for (const auto& c :
         {Case{R"({"mode": "nosig"})", CorvelApiClient::notAuthentic},
          Case{R"({"mode": "garbledsig"})", CorvelApiClient::notAuthentic},
          Case{R"({"mode": "badsig"})", CorvelApiClient::notAuthentic},
          Case{R"({"mode": "altered"})", CorvelApiClient::notAuthentic},
          Case{R"({"mode": "otherchallenge"})", CorvelApiClient::notAuthentic},
          Case{R"({"key": 2})", CorvelApiClient::success}, Case{R"({"key": 4})", CorvelApiClient::success}})
    {
        SCOPED_TRACE(c.scenario);
        service->setScenarios(juce::String(R"({"token": )") + c.scenario + "}");
        auto api = client();
        EXPECT_EQ(api->requestToken(), c.code);
        EXPECT_EQ(api->hasTokens(), c.code == CorvelApiClient::success);
    }
}

TEST_F(CorvelApiClientTest, TokenRequestFailuresKeepTheTokensAndReportTheStatus)
{
    auto api = client();
    service->setScenarios(R"({"token": {"mode": "body", "body": "{\"access\":\"a\",\"refresh\":\"r\"}"}})");
    EXPECT_EQ(api->requestToken(), CorvelApiClient::missingKey);
    EXPECT_FALSE(api->hasTokens());

    service->setScenarios(R"({"token": {"mode": "status", "status": 401}})");
    EXPECT_EQ(api->requestToken(), CorvelApiClient::badStatus);
    EXPECT_EQ(api->getLastError(), "401");
    service->setScenarios("{}");
    EXPECT_EQ(api->requestToken(), CorvelApiClient::success);
    EXPECT_EQ(api->getLastError(), "");

    service->setScenarios(R"({"refresh": {"mode": "status", "status": 403}})");
    EXPECT_FALSE(api->refreshToken());
    EXPECT_EQ(api->getLastError(), "403");
    EXPECT_TRUE(api->hasTokens());
}

TEST_F(CorvelApiClientTest, VerifyWithoutARefreshTokenSendsNothing)
{
    auto api = client();
    service->setScenarios(
        R"({"token": {"mode": "body", "body": "{\"access\":\"a\",\"refresh\":\"\",\"user_info\":{}}"}})");
    ASSERT_EQ(api->requestToken(), CorvelApiClient::success);
    service->clearRequests();
    EXPECT_FALSE(api->verifyToken());
    EXPECT_EQ(service->requests().size(), 0);
}

TEST_F(CorvelApiClientTest, EnsureSignedInTriesVerifyThenRefreshThenSignIn)
{
    struct Case
    {
        const char* scenarios;
        bool signedIn;
        int verifies, refreshes, signIns;
    };
    for (const auto& c :
         {Case{"{}", true, 1, 0, 0}, Case{R"({"verify": {"status": 401}})", true, 1, 1, 0},
          Case{R"({"verify": {"status": 401}, "refresh": {"mode": "status", "status": 401}})", true, 1, 1, 1},
          Case{R"({"verify": {"status": 401}, "refresh": {"mode": "status", "status": 401},
                                   "token": {"mode": "status", "status": 401}})",
               false, 1, 1, 1}})
    {
        SCOPED_TRACE(c.scenarios);
        service->setScenarios("{}");
        auto api = client();
        ASSERT_EQ(api->requestToken(), CorvelApiClient::success);
        service->setScenarios(c.scenarios);
        service->clearRequests();
        EXPECT_EQ(api->ensureSignedIn(), c.signedIn);
        EXPECT_EQ(service->countRequests(verifyPath), c.verifies);
        EXPECT_EQ(service->countRequests(refreshPath), c.refreshes);
        EXPECT_EQ(service->countRequests(tokenPath), c.signIns);
    }
}

TEST_F(CorvelApiClientTest, TransportFailuresGiveTheirCodesWithinTheDeadlines)
{
    struct Case
    {
        const char* name;
        juce::String base;
        const char* scenario;
        int code;
    };
    const juce::String closedPort = "https://127.0.0.1:1/api/v1";
    const Case cases[] = {
        {"closed port", closedPort, "{}", CorvelApiClient::noConnection},
        {"silent port", service->silentAddress("/api/v1"), "{}", CorvelApiClient::noConnection},
        {"body cut short", service->apiBase(), R"({"mode": "truncated"})", CorvelApiClient::readFailed},
        {"5 MiB", service->apiBase(), R"({"mode": "big"})", CorvelApiClient::readFailed},
        {"service holds the reply", service->apiBase(), R"({"mode": "silent", "seconds": 30})",
         CorvelApiClient::noConnection},
        {"slow bytes", service->apiBase(), R"({"mode": "slow", "delay": 0.5})", CorvelApiClient::readFailed},
        {"not JSON", service->apiBase(), R"({"mode": "body", "body": "not json"})", CorvelApiClient::notJson},
        {"deep JSON", service->apiBase(), R"({"mode": "deep"})", CorvelApiClient::notJson},
        {"chunked", service->apiBase(), R"({"mode": "chunked"})", CorvelApiClient::success},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        service->setScenarios(juce::String(R"({"token": )") + c.scenario + "}");
        auto values = settings();
        values.baseAddress = c.base;
        // Short deadlines only where they are what the case shows.
        const juce::String name(c.name);
        if (name == "silent port")
            values.connectTimeoutMilliseconds = 1000;
        if (name == "service holds the reply" || name == "slow bytes")
            values.totalTimeoutMilliseconds = 2000;
        auto api = client(programInfo(), values);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(api->requestToken(), c.code);
        // A hang guard far above the deadlines.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
}

TEST_F(CorvelApiClientTest, RefusesBeforeAnyRequest)
{
    struct Case
    {
        const char* name;
        std::function<void(CorvelApiSettings&)> adjust;
        bool account;
        std::function<bool(CorvelApiClient&)> attempt;
    };
    const auto signedGet = [](CorvelApiClient& api)
    { return api.signedRequest("GET", {"voices"}, true).code == CorvelApiClient::success; };
    const auto keep = [](CorvelApiSettings&) {};
    const Case cases[] = {
        {"an http base", [](CorvelApiSettings& s) { s.baseAddress = s.baseAddress.replace("https:", "http:"); }, true,
         [](CorvelApiClient& api) { return api.requestToken() == CorvelApiClient::success; }},
        {"a dot-dot segment", keep, true,
         [](CorvelApiClient& api) { return !api.getDownloadUrl("voicefiles", "..", "1.0").isEmpty(); }},
        {"a dot segment", keep, true,
         [](CorvelApiClient& api) { return !api.getDownloadUrl("voicefiles", "a", ".").isEmpty(); }},
        {"an empty segment", keep, true,
         [](CorvelApiClient& api) { return !api.getDownloadUrl("voicefiles", "", "1.0").isEmpty(); }},
        {"no response keys", [](CorvelApiSettings& s) { s.responseKeys.clear(); }, true, signedGet},
        {"four response keys", [](CorvelApiSettings& s) { s.responseKeys.pop_back(); }, true, signedGet},
        {"no account", keep, false, [](CorvelApiClient& api) { return api.ensureSignedIn(); }},
        {"no account, signed request", keep, false, signedGet},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        service->clearRequests();
        auto values = settings();
        c.adjust(values);
        auto api = client(programInfo(), values, c.account);
        EXPECT_FALSE(c.attempt(*api));
        EXPECT_EQ(service->requests().size(), 0);
    }

    CorvelApiClient unconfigured;
    unconfigured.setSettings(settings());
    unconfigured.setAccount(LoopbackHttpsService::email, LoopbackHttpsService::password, "personal");
    EXPECT_EQ(unconfigured.requestToken(), CorvelApiClient::refused);
    EXPECT_EQ(service->requests().size(), 0);
    EXPECT_FALSE(unconfigured.setApplicationInfo(programInfo()));
    EXPECT_TRUE(unconfigured.setApplicationInfo(programInfo()));
    EXPECT_EQ(unconfigured.requestToken(), CorvelApiClient::success);

    EXPECT_FALSE(CorvelApiSettings::parseResponseKeys(service->responseKeys().joinIntoString(",") + ",00").has_value());
    EXPECT_FALSE(CorvelApiSettings::parseResponseKeys(juce::String::repeatedString("0", 63)).has_value());
}

TEST_F(CorvelApiClientTest, LatestEditorQueryAndInstallerAddress)
{
    auto api = client();
    juce::String version = "stale";
    ASSERT_EQ(api->fetchLatestEditorInfo(version), CorvelApiClient::success);
    EXPECT_EQ(version, "1.12.3");
    const auto requests = service->requests();
    const auto& query = requests.getReference(requests.size() - 1);
    EXPECT_EQ(query["method"].toString(), "GET");
    EXPECT_EQ(query["path"].toString(), latestPath);
    const auto lines = linesFrom(query, "Content-Type", 3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Content-Type:application/json");
    EXPECT_EQ(lines[1], "Authorization: Bearer access-" + lines[1].fromLastOccurrenceOf("-", false, false));
    EXPECT_TRUE(lines[2].startsWith("HV-Auth: "));

    // The held address serves every later download.
    service->clearRequests();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(api->fetchInstallerAddress().startsWith(service->address("/files/Voxtrel-1.12.3.run?size=")));
    EXPECT_EQ(service->countRequests(latestPath), 0);
    EXPECT_EQ(service->countRequests(editorPath), 2);

    service->setScenarios(R"({"latest": {"mode": "body",
        "body": "{\"download_url\": \"https://127.0.0.1/x\", \"editor\": {\"name\": \"1.12.3\"}}"}})");
    EXPECT_EQ(api->fetchLatestEditorInfo(version), CorvelApiClient::missingKey);
    EXPECT_EQ(version, "");
    service->setScenarios("{}");
    service->clearRequests();
    EXPECT_TRUE(api->fetchInstallerAddress().isNotEmpty()) << "a failed query leaves no address: it asks again";
    EXPECT_EQ(service->countRequests(latestPath), 1);
}

TEST_F(CorvelApiClientTest, InstallerAndVoiceAddressesComeOnlySignedOverHttpsFromTheService)
{
    struct Case
    {
        const char* name;
        const char* scenarios;
    };
    for (const auto& c : {
             Case{"bad signature", R"({"editor": {"mode": "badsig"}, "voicefiles": {"mode": "badsig"}})"},
             Case{"http address", R"({"editor": {"mode": "body", "body": "http://127.0.0.1/a.run"},
                                      "voicefiles": {"mode": "body", "body": "http://127.0.0.1/a.voice"}})"},
         })
    {
        SCOPED_TRACE(c.name);
        service->setScenarios(c.scenarios);
        auto api = client();
        EXPECT_EQ(api->fetchInstallerAddress(), "");
        EXPECT_TRUE(api->getDownloadUrl("voicefiles", "a.voice", "1.0").isEmpty());
    }

    // A download address of another origin never receives the token.
    for (const auto* elsewhere : {"http://127.0.0.1:1/api/v1/editors/x/", "https://127.0.0.2:1/api/v1/editors/x/"})
    {
        SCOPED_TRACE(elsewhere);
        service->setScenarios(juce::String(R"({"latest": {"mode": "body", "body": "{\"download_url\": \")") +
                              elsewhere + R"(\", \"editor\": {\"version\": \"1.12.3\"}}"}})");
        service->clearRequests();
        auto api = client();
        EXPECT_EQ(api->fetchInstallerAddress(), "");
        EXPECT_EQ(service->countRequests(latestPath), 1);
    }
}

TEST_F(CorvelApiClientTest, VoiceFileAddressesEscapeTheirSegments)
{
    auto api = client();
    struct Case
    {
        const char* name;
        const char* path;
    };
    for (const auto& c :
         {Case{"My Voice.voice", "/api/v1/voicefiles/My%20Voice.voice/1.0/download"},
          Case{"\xe6\xad\x8c\xe5\xa3\xb0.voice", "/api/v1/voicefiles/%E6%AD%8C%E5%A3%B0.voice/1.0/download"},
          Case{"a/b?c#d", "/api/v1/voicefiles/a%2Fb%3Fc%23d/1.0/download"},
          Case{"(x)!*',$_-.", "/api/v1/voicefiles/(x)!*',$_-./1.0/download"}})
    {
        SCOPED_TRACE(c.path);
        service->clearRequests();
        const auto url = api->getDownloadUrl("voicefiles", juce::String::fromUTF8(c.name), "1.0");
        EXPECT_TRUE(url.toString(true).startsWith(service->address("/files/"))) << url.toString(true);
        EXPECT_EQ(service->countRequests(c.path), 1);
    }
}

TEST_F(CorvelApiClientTest, CancelEndsARunningRequestAndEveryLaterOne)
{
    service->setScenarios(R"({"latest": {"mode": "silent", "seconds": 30}})");
    auto api = client();
    ASSERT_TRUE(api->ensureSignedIn());
    auto answer = std::async(std::launch::async,
                             [&]
                             {
                                 juce::String version;
                                 return api->fetchLatestEditorInfo(version);
                             });
    while (service->countRequests(latestPath) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    api->cancel();
    EXPECT_EQ(answer.get(), CorvelApiClient::noConnection);
    service->clearRequests();
    juce::String version;
    EXPECT_NE(api->fetchLatestEditorInfo(version), CorvelApiClient::success);
    EXPECT_EQ(service->requests().size(), 0);
}

TEST_F(CorvelApiClientTest, TwoThreadsShareOneClient)
{
    auto api = client();
    auto work = [&](bool editor)
    {
        int good = 0;
        for (int i = 0; i < 4; ++i)
        {
            juce::String version;
            if (editor ? api->fetchLatestEditorInfo(version) == CorvelApiClient::success
                       : !api->getDownloadUrl("voicefiles", "v" + juce::String(i), "1.0").isEmpty())
                ++good;
        }
        return good;
    };
    auto first = std::async(std::launch::async, work, true);
    auto second = std::async(std::launch::async, work, false);
    EXPECT_EQ(first.get(), 4);
    EXPECT_EQ(second.get(), 4);
}
