#include "engine/lyric/LyricConverterManager.h"
#include "engine/lyric/JapaneseLyricAnalyzer.h"
#include "engine/lyric/LyricConverterGroup.h"
#include "engine/lyric/ScoreConverter.h"
#include "engine/testing/DataFolders.h"
#include "engine/testing/DictionaryFolder.h"
#include "engine/testing/FakeConvertable.h"
#include "engine/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace hvsinger2
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kInstalled = test::InstalledDictionaryFolder();
// Japanese tables only: setting up "j" gets the Japanese analyser and then fails at English.
const std::string kJapaneseOnly = test::TestDataFolder("engine/lyric") + "/japanese";

TEST(LyricConverterManagerTest, ParsesLanguageLists)
{
    const struct
    {
        std::string text;
        bool ok;
        std::vector<int32_t> languages;
    } cases[] = {
        {"j,e", true, {1, 2}},
        {"je", true, {1, 2}},
        {"ja-JP", true, {1}},
        {"en_US,c", true, {2, 3}},
        {" e , k\t", true, {2, 5}},
        {",,e", true, {2}},
        {"ee", true, {2, 2}},
        {"ctkf", true, {3, 4, 5, 6}},
        {"", true, {}},
        {"zh", false, {}},
        {"J", false, {}},
        {"j,x", false, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<int32_t> languages{99};
        EXPECT_EQ(LyricConverterManager::ParseLanguageList(c.text, languages), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_THAT(languages, ElementsAreArray(c.languages)) << c.text;
        }
    }
}

TEST(LyricConverterManagerTest, EmptyManagerHasOnlyTheUnknownConverter)
{
    LyricConverterManager manager;
    EXPECT_EQ(manager.GetSilencePhoneme(), "sil");
    EXPECT_EQ(manager.GetCharRange("utf-8"), nullptr);
    std::string text;
    EXPECT_FALSE(manager.MakeMarkString(0, 1, text));
    LyricConverterGroup group;
    manager.SetUpGroup(group);
    ASSERT_EQ(group.GetSize(), 1u);
    EXPECT_TRUE(group.Get(0)->IsTargetLanguage(77));
    EXPECT_TRUE(manager.Initialize("", kInstalled, Configuration()));
    EXPECT_TRUE(manager.GetConverters().empty());
}

TEST(LyricConverterManagerTest, BuildsConvertersInListOrder)
{
    LyricConverterManager manager;
    ASSERT_TRUE(manager.Initialize("k,c,t", kInstalled, Configuration()));
    const auto& converters = manager.GetConverters();
    ASSERT_EQ(converters.size(), 3u);
    EXPECT_TRUE(converters[0]->IsTargetLanguage(5));
    EXPECT_TRUE(converters[1]->IsTargetLanguage(3));
    EXPECT_TRUE(converters[2]->IsTargetLanguage(4));

    // Korean answers with no characters, the Mandarin converters with the flags in decimal.
    std::string text = "kept";
    EXPECT_TRUE(manager.MakeMarkString(6, 5, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(manager.MakeMarkString(6, 3, text));
    EXPECT_EQ(text, "6");
    EXPECT_FALSE(manager.MakeMarkString(6, 1, text));

    LyricConverterGroup group;
    manager.SetUpGroup(group);
    ASSERT_EQ(group.GetSize(), 4u);
    EXPECT_EQ(group.Get(0), converters[0]);
    EXPECT_TRUE(group.Get(3)->IsTargetLanguage(1));

    manager.Clear();
    EXPECT_TRUE(manager.GetConverters().empty());
}

TEST(LyricConverterManagerTest, FailingLanguageKeepsWhatWasSetUpBefore)
{
    LyricConverterManager manager;
    EXPECT_FALSE(manager.Initialize("k,c", kJapaneseOnly, Configuration()));
    EXPECT_TRUE(manager.GetConverters().empty());

    EXPECT_FALSE(manager.Initialize("c,k", kInstalled + "/../no-such-folder", Configuration()));
    EXPECT_TRUE(manager.GetConverters().empty());

    // Japanese loads from the folder; the English data it also needs is not there.
    EXPECT_FALSE(manager.Initialize("j", kJapaneseOnly, Configuration()));
    ASSERT_NE(manager.GetJapaneseAnalyzer(), nullptr);
    ASSERT_EQ(manager.GetConverters().size(), 1u);
    EXPECT_NE(manager.GetCharRange("UTF-8"), nullptr);
    EXPECT_EQ(manager.GetCharRange("shift_jis"), nullptr);
    std::string text = "kept";
    EXPECT_TRUE(manager.MakeMarkString(3, 1, text));
    EXPECT_EQ(text, "");

    // A missing Japanese table leaves no Japanese analyser behind.
    EXPECT_FALSE(manager.Initialize("k,j", kInstalled + "/ko_KR", Configuration()));
    EXPECT_EQ(manager.GetJapaneseAnalyzer(), nullptr);
    EXPECT_EQ(manager.GetCharRange("utf-8"), nullptr);
}

class LyricConverterManagerEnglishTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { folder_ = new test::DictionaryFolder(); }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    // The language a lone untagged unit ends with after conversion.
    static uint32_t ConvertedLanguage(const std::string& languages, const std::string& lyric)
    {
        ScoreConverter converter;
        EXPECT_TRUE(converter.Initialize(languages, folder_->Path(), Configuration()));
        test::FakeConvertable unit(lyric);
        IConvertable* units[] = {&unit};
        converter.Convert("utf-8", units, units + 1);
        return unit.GetLanguage();
    }

    static test::DictionaryFolder* folder_;
};

test::DictionaryFolder* LyricConverterManagerEnglishTest::folder_ = nullptr;

TEST_F(LyricConverterManagerEnglishTest, JapaneseBringsEnglishInJapaneseModeRightAfterIt)
{
    ASSERT_TRUE(folder_->IsReady());
    for (const std::string list : {"j,e", "je", "ja-JP,en_US"})
    {
        LyricConverterManager manager;
        ASSERT_TRUE(manager.Initialize(list, folder_->Path(), Configuration())) << list;
        const auto& converters = manager.GetConverters();
        ASSERT_EQ(converters.size(), 3u) << list;
        const auto* group = dynamic_cast<const LyricConverterGroup*>(converters[0]);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Get(0), manager.GetJapaneseAnalyzer());
        EXPECT_TRUE(converters[1]->IsTargetLanguage(1));
        EXPECT_FALSE(converters[1]->IsTargetLanguage(2));
        EXPECT_TRUE(converters[2]->IsTargetLanguage(2));
    }

    LyricConverterManager twice;
    ASSERT_TRUE(twice.Initialize("e,e", folder_->Path(), Configuration()));
    EXPECT_EQ(twice.GetConverters().size(), 2u);
}

TEST_F(LyricConverterManagerEnglishTest, TheFirstLanguageTakesUntaggedLyrics)
{
    ASSERT_TRUE(folder_->IsReady());
    EXPECT_EQ(ConvertedLanguage("e,j", "hello"), kLanguageEnglish);
    // Japanese cannot read it, so the English converter of Japanese mode takes it as Japanese.
    EXPECT_EQ(ConvertedLanguage("j,e", "hello"), kLanguageJapanese);
    EXPECT_EQ(ConvertedLanguage("e,j", "\xE3\x81\x8B"), kLanguageJapanese);
}

TEST_F(LyricConverterManagerEnglishTest, JapaneseReadsTheEnglishDataAtItsFirstAlphabetWord)
{
    ASSERT_TRUE(folder_->IsReady());
    // English files that open but do not load: a Japanese list takes them until a word needs them.
    test::TempFolder broken("manager-broken-english");
    for (const auto& entry : std::filesystem::directory_iterator(kJapaneseOnly))
        std::filesystem::create_symlink(std::filesystem::weakly_canonical(entry.path()),
                                        std::filesystem::path(broken.Path()) / entry.path().filename());
    std::filesystem::create_directory(broken.File("en_US"));
    for (const char* name : {"dict.bin", "tobi.bin", "ssep.bin"})
        std::ofstream(broken.File(std::string("en_US/") + name)) << "not data";

    const struct
    {
        std::string folder;
        std::string lyric;
        std::vector<std::vector<std::string>> phonemes;
    } cases[] = {
        {broken.Path(), "\xE3\x81\x8B", {{"k", "a"}}},
        {broken.Path(), "hello", {{"xx"}}},
        {folder_->Path(), "\xE3\x81\x8B", {{"k", "a"}}},
    };
    for (const auto& c : cases)
    {
        ScoreConverter converter;
        ASSERT_TRUE(converter.Initialize("j", c.folder, Configuration())) << c.folder;
        test::FakeConvertable unit(c.lyric);
        IConvertable* units[] = {&unit};
        converter.Convert("utf-8", units, units + 1);
        EXPECT_EQ(unit.Phonemes(), c.phonemes) << c.folder << " " << c.lyric;
    }

    // With data, the alphabet word is sung in English phonemes as Japanese.
    ScoreConverter converter;
    ASSERT_TRUE(converter.Initialize("j", folder_->Path(), Configuration()));
    test::FakeConvertable hello("hello");
    IConvertable* units[] = {&hello};
    converter.Convert("utf-8", units, units + 1);
    EXPECT_EQ(hello.GetLanguage(), kLanguageJapanese);
    ASSERT_FALSE(hello.Phonemes().empty());
    EXPECT_NE(hello.Phonemes().front(), std::vector<std::string>{"xx"});
    // Options the English analyser refuses still fail the list at once.
    Configuration refused;
    refused.Set("ENGLISH_LINKING", "maybe");
    EXPECT_FALSE(converter.Initialize("j", folder_->Path(), refused));
}

TEST_F(LyricConverterManagerEnglishTest, FrenchAnswersWithItsLanguageInformation)
{
    ASSERT_TRUE(folder_->IsReady());
    LyricConverterManager manager;
    ASSERT_TRUE(manager.Initialize("f", folder_->Path(), Configuration()));
    ASSERT_EQ(manager.GetConverters().size(), 1u);
    EXPECT_TRUE(manager.GetConverters()[0]->IsTargetLanguage(kLanguageFrench));
    std::string text = "kept";
    EXPECT_TRUE(manager.MakeMarkString(0x13, kLanguageFrench, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(ConvertedLanguage("f", "ami"), kLanguageFrench);
}

TEST(LyricConverterManagerTest, MissingEnglishOrFrenchDataFailsTheList)
{
    // Korean only.
    test::TempFolder folder("manager-korean");
    std::filesystem::create_symlink(std::filesystem::weakly_canonical(kInstalled + "/ko_KR"),
                                    std::filesystem::path(folder.Path()) / "ko_KR");
    for (const std::string list : {"k,e", "k,f"})
    {
        LyricConverterManager manager;
        EXPECT_FALSE(manager.Initialize(list, folder.Path(), Configuration())) << list;
        ASSERT_EQ(manager.GetConverters().size(), 1u) << list;
        std::string text = "kept";
        EXPECT_FALSE(manager.MakeMarkString(0, list == "k,e" ? kLanguageEnglish : kLanguageFrench, text));
        EXPECT_TRUE(manager.MakeMarkString(0, kLanguageKorean, text));
    }
}

TEST(ScoreConverterTest, ARestInsideAWordKeepsThePhraseTogether)
{
    // Within one call a long-vowel mark continues the unit before it; as the first unit of a call it
    // is not Japanese and ends as the placeholder.
    const auto convert = [](const ScoreSyllabic& first)
    {
        ScoreConverter converter;
        converter.Initialize("j", kJapaneseOnly, Configuration());
        test::FakeConvertable ka("か"), rest = test::FakeConvertable::Rest(), macron("ー");
        ka.syllabic = first;
        macron.syllabic = ScoreSyllabic::kEnd;
        IConvertable* units[] = {&ka, &rest, &macron};
        converter.Convert("utf-8", units, units + 3);
        return macron.Phonemes();
    };
    EXPECT_THAT(convert(ScoreSyllabic::kBegin), ElementsAre(ElementsAre("a")));
    EXPECT_THAT(convert(ScoreSyllabic::kSingle), ElementsAre(ElementsAre("xx")));
}

TEST(ScoreConverterTest, UntaggedUnitsGoToTheFirstLanguageAndTaggedOnesToTheirOwn)
{
    ScoreConverter converter;
    ASSERT_TRUE(converter.Initialize("c,k", kInstalled, Configuration()));
    // 가 is no Mandarin text, so Mandarin leaves it for Korean; a French tag reaches no converter.
    test::FakeConvertable han("\xE4\xBD\xA0"), ga("\xEA\xB0\x80"), french("\xEA\xB0\x80");
    ga.language = 5;
    french.language = 6;
    IConvertable* units[] = {&han, &ga, &french};
    converter.Convert("utf-8", units, units + 3);
    EXPECT_EQ(han.GetLanguage(), 3u);
    EXPECT_EQ(ga.GetLanguage(), 5u);
    EXPECT_THAT(french.Phonemes(), ElementsAre(ElementsAre("xx")));
}

} // namespace
} // namespace hvsinger2
