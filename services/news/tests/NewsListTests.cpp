// News entries read from a parsed reply of the web service, as the client will hand them over.
#include "services/news/NewsList.h"

#include <gtest/gtest.h>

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
