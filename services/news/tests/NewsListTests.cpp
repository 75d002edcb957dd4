// News entries read from a reply of the web service, and the request that fetches them.
#include "services/news/NewsList.h"
#include "services/web/testing/LoopbackHttpsService.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

juce::var parseJson(const char* text)
{
    juce::var value;
    EXPECT_TRUE(juce::JSON::parse(juce::String::fromUTF8(text), value).wasOk()) << text;
    return value;
}

} // namespace

TEST(NewsList, ReadsEntriesKeepingDefaultsForMissingAndMistypedFields)
{
    NewsList list;
    ASSERT_TRUE(list.parse(parseJson(R"([
        {"id": 7, "url": "https://example.com/n/7", "released_at": "2024-03-05T10:00:00Z",
         "newsinformations": [
            {"title": "Titre", "summary_gui": "Résumé", "language": {"name": "fr"}},
            {"title": "dropped", "summary_gui": "x", "language": "en"}]},
        "not an object",
        {"id": "8", "url": 3, "newsinformations": {"title": "t"}}
    ])")));
    ASSERT_EQ(list.entries.size(), 3u);

    const auto& first = list.entries[0];
    EXPECT_EQ(first.id, 7);
    EXPECT_EQ(first.url, "https://example.com/n/7");
    EXPECT_EQ(first.releasedAt.toMilliseconds(), juce::Time::fromISO8601("2024-03-05T10:00:00Z").toMilliseconds());
    ASSERT_EQ(first.locales.size(), 1); // the plain-text language is dropped
    for (const auto* language : {"fr", "en", "ja"})
    {
        EXPECT_EQ(first.getTitle(language), "Titre") << language;
        EXPECT_EQ(first.getSummary(language), juce::String::fromUTF8("Résumé")) << language;
    }

    for (const auto& entry : {list.entries[1], list.entries[2]})
    {
        EXPECT_EQ(entry.id, -1);
        EXPECT_TRUE(entry.locales.isEmpty());
        EXPECT_EQ(entry.url, "");
        EXPECT_EQ(entry.releasedAt.toMilliseconds(), 0);
        EXPECT_EQ(entry.getTitle("en"), "");
    }
}

TEST(NewsList, PicksTheLocaleByTheLanguagesFirstTwoLetters)
{
    const NewsInformation entry(parseJson(R"({"newsinformations": [
        {"title": "English", "summary_gui": "e", "language": {"name": "en-US"}},
        {"title": "Japanese", "summary_gui": "j", "language": {"name": "ja"}}]})"));
    EXPECT_EQ(entry.getTitle("ja"), "Japanese");
    EXPECT_EQ(entry.getSummary("ja"), "j");
    EXPECT_EQ(entry.getTitle("en"), "English");
    EXPECT_EQ(entry.getTitle("zh"), "English"); // none matches: the first
    EXPECT_EQ(entry.getTitle("JA"), "English"); // exact, case-sensitive
}

TEST(NewsList, HidesEntriesAfterTheirLastVersion)
{
    struct Case
    {
        const char* hiddenAfter;
        bool shown;
    };
    for (const auto& c : {Case{"", true}, Case{"1.12.2.1", false}, Case{"1.12", false}, Case{"1.12.3", true},
                          Case{"1.13", true}, Case{"1.11.9", false}})
    {
        NewsList list;
        const auto reply = juce::String(R"([{"id": 1, "hidden_after_this_version": ")") + c.hiddenAfter + "\"}]";
        ASSERT_TRUE(list.parse(parseJson(reply.toRawUTF8())));
        EXPECT_EQ(list.entries.size(), c.shown ? 1u : 0u) << c.hiddenAfter;
    }
}

TEST(NewsList, RefusesAReplyThatIsNoArrayAndCountsUnreadEntries)
{
    NewsList list;
    EXPECT_FALSE(list.parse(parseJson(R"({"id": 1})")));
    EXPECT_TRUE(list.entries.empty());
    EXPECT_FALSE(list.hasUnread({}));

    ASSERT_TRUE(list.parse(parseJson(R"([{"id": 1}, {"id": 2}])")));
    EXPECT_TRUE(list.hasUnread({}));
    EXPECT_TRUE(list.hasUnread({1, 5}));
    EXPECT_FALSE(list.hasUnread({2, 1}));
}

TEST(NewsList, AnIdBeyondThirtyTwoBitsIsNoId)
{
    NewsList list;
    ASSERT_TRUE(list.parse(parseJson(R"([{"id": 4294967297}, {"id": -2147483648}, {"id": 2147483648}, {"id": 7.0}])")));
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].id, -1);
    EXPECT_EQ(list.entries[1].id, -2147483647 - 1);
    EXPECT_EQ(list.entries[2].id, -1);
    EXPECT_EQ(list.entries[3].id, -1);
    EXPECT_TRUE(list.hasUnread({1}));
}

namespace
{
class NewsFetchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(LoopbackHttpsService::WithApi{}); }
    static void TearDownTestSuite() { service.reset(); }
    void SetUp() override
    {
        service->setScenarios("{}");
        service->clearRequests();
    }

    static NewsFetchOptions options()
    {
        NewsFetchOptions values;
        values.credential = LoopbackHttpsService::credential;
        values.caFile = service->certificate();
        // Generous, so that a busy machine's handshake fits; the silent case keeps the real deadline.
        values.connectTimeoutMilliseconds = 20000;
        values.totalTimeoutMilliseconds = 60000;
        return values;
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
};
} // namespace

TEST_F(NewsFetchTest, AsksWithTheCredentialAndEngineTypeAndKeepsTheShownEntries)
{
    NewsList list;
    ASSERT_TRUE(list.fetch(service->apiBase(), "HVSinger", options()));
    ASSERT_EQ(list.entries.size(), 2u) << "the entry hidden after 1.12 is left out";
    EXPECT_EQ(list.entries[0].id, 11);
    EXPECT_EQ(list.entries[0].getTitle("ja"), juce::String::fromUTF8("冬のリリース"));
    EXPECT_EQ(list.entries[1].getTitle("en"), "Maintenance");

    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["line"].toString(), "GET /api/v1/news/ HTTP/1.1");
    juce::StringArray ours;
    for (const auto& line : *requests[0]["headers"].getArray())
        if (!line.toString().startsWithIgnoreCase("Host:") && !line.toString().startsWithIgnoreCase("Accept:"))
            ours.add(line.toString());
    EXPECT_EQ(ours.joinIntoString("|"), "Authorization: Basic YWJjZGVmOkdoNyFrTDIjbU45cQ==|"
                                        "Content-Type:application/json|HV-EngineType:HVSinger");
}

TEST_F(NewsFetchTest, EveryFailureLeavesAnEmptyList)
{
    struct Case
    {
        const char* name;
        const char* scenario;
        bool fetched;
    };
    for (const auto& c :
         {Case{"chunked", R"({"mode": "chunked"})", true},
          Case{"an object", R"({"mode": "body", "body": "{\"id\": 1}"})", false},
          Case{"100,000 levels deep", R"({"mode": "deep"})", false}, Case{"5 MiB", R"({"mode": "big"})", false},
          Case{"cut short", R"({"mode": "truncated"})", false},
          Case{"status 500", R"({"mode": "status", "status": 500})", false},
          Case{"not JSON", R"({"mode": "body", "body": "[1,"})", false},
          Case{"silent", R"({"mode": "silent", "seconds": 30})", false}})
    {
        SCOPED_TRACE(c.name);
        service->setScenarios(juce::String(R"({"news": )") + c.scenario + "}");
        NewsList list;
        list.entries.emplace_back();
        const auto start = std::chrono::steady_clock::now();
        auto values = options();
        if (juce::String(c.name) == "silent")
            values.totalTimeoutMilliseconds = NewsFetchOptions().totalTimeoutMilliseconds;
        EXPECT_EQ(list.fetch(service->apiBase(), "HVSinger", values), c.fetched);
        EXPECT_EQ(list.entries.size(), c.fetched ? 2u : 0u);
        // A hang guard far above the five-second deadline.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(100));
    }

    service->clearRequests();
    NewsList list;
    EXPECT_FALSE(list.fetch(service->apiBase().replace("https:", "http:"), "HVSinger", options()));
    EXPECT_FALSE(list.fetch("", "HVSinger", options()));
    EXPECT_EQ(service->requests().size(), 0);
}
