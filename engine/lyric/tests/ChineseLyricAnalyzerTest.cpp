#include "engine/lyric/MandarinLyricAnalyzer.h"
#include "engine/lyric/TaiwaneseLyricAnalyzer.h"

#include "engine/lyric/tests/AsianLyricTestSupport.h"
#include "engine/testing/DataFolders.h"
#include "engine/testing/FakeConvertable.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using test::FakePhrase;
using test::MakeDictionaryImage;
using test::TestStreamDictionary;

const char* const kHanzi = "# hanzi\n你 ni3\n好 hao3\n";
const char* const kBopomofo = "ㄋㄧ ni\nㄏㄠ hao\n";
const char* const kPhonemes = "ni n i\nhao h ao\n";

std::map<std::string, std::string> Settings()
{
    return {{"VOWELS", "i, ao, a"},
            {"VOWEL_STRETCH_RULES", "ao3:a3,ao3;"},
            {"TONE_SYMBOLS_3", "ˇ"},
            {"TONE_SYMBOLS_4", "ˋ"}};
}

struct Files
{
    std::string dictionary;
    std::string initialModel = test::MakeInitialModelImage();
    std::string finalModel = test::MakeFinalModelImage();
};

template <typename Analyzer>
bool LoadFiles(Analyzer& analyzer, const std::string& folder, const Files& files)
{
    TestStreamDictionary streams;
    streams.Add("dict/" + folder + "/dict.bin", files.dictionary);
    if (!files.initialModel.empty())
        streams.Add("dict/" + folder + "/chinese.initial.bin", files.initialModel);
    streams.Add("dict/" + folder + "/chinese.final.bin", files.finalModel);
    return analyzer.LoadFromStreamDictionary(streams.dictionary);
}

std::string ConvertOne(ILyricConverter& analyzer, const std::string& lyric)
{
    FakePhrase units;
    units.Add(lyric);
    EXPECT_TRUE(units.ConvertWith(analyzer));
    return units[0].Render();
}

TEST(MandarinLyricAnalyzerTest, LoadRefusesBrokenDictionaries)
{
    const auto image = [](std::vector<std::string> sections, uint16_t minor = 0)
    { return MakeDictionaryImage(Settings(), sections, 1, minor); };
    const std::string good = image({kHanzi, kPhonemes});
    struct Case
    {
        const char* what;
        Files files;
        bool loaded;
    };
    const Case cases[] = {
        {"good", {good}, true},
        {"version 1.1", {image({kHanzi, kPhonemes}, 1)}, false},
        {"hanzi table length 0", {image({"", kPhonemes})}, false},
        {"phoneme table length 0", {image({kHanzi, ""})}, false},
        {"a one-field hanzi line", {image({"你 ni3\n好\n", kPhonemes})}, false},
        {"a repeated hanzi key", {image({"你 ni3\n你 ni2\n", kPhonemes})}, false},
        {"a phoneme key without phonemes", {image({kHanzi, "ni\n"})}, false},
        {"no phoneme table", {image({kHanzi})}, false},
        {"cut short", {good.substr(0, good.size() - 4)}, false},
        {"a model with a byte after it", {good, test::MakeInitialModelImage() + "x"}, false},
        {"no initial model", {good, ""}, false},
    };
    for (const Case& c : cases)
    {
        MandarinLyricAnalyzer analyzer;
        EXPECT_EQ(LoadFiles(analyzer, "zh_CN", c.files), c.loaded) << c.what;
        // A failed load leaves every pass empty.
        EXPECT_EQ(analyzer.GetGraphemeToPinyin().GetTable().GetSize() != 0, c.loaded) << c.what;
        EXPECT_EQ(analyzer.GetPinyinToPhoneme().GetTable().GetSize() != 0, c.loaded) << c.what;
        EXPECT_EQ(analyzer.GetPinyinToPhoneme().GetVowels().empty(), !c.loaded) << c.what;
    }
    MandarinLyricAnalyzer analyzer;
    EXPECT_FALSE(LoadFiles(analyzer, "zh_TW", {good}));
    EXPECT_FALSE(analyzer.Load("/nonexistent"));
}

TEST(MandarinLyricAnalyzerTest, ConvertsHanziAndTypedPinyin)
{
    MandarinLyricAnalyzer analyzer;
    ASSERT_TRUE(LoadFiles(analyzer, "zh_CN", {MakeDictionaryImage(Settings(), {kHanzi, kPhonemes})}));
    EXPECT_EQ(ConvertOne(analyzer, "你好"), "n,i|3 h,ao|3");
    EXPECT_EQ(ConvertOne(analyzer, "ni3hao3"), "n,i|3 h,ao|3");
    EXPECT_EQ(ConvertOne(analyzer, "ba4"), "b,a|4");
    EXPECT_EQ(ConvertOne(analyzer, "吗"), "");
    EXPECT_EQ(ConvertOne(analyzer, "你吗好"), "n,i|3 xx|");
    // Punctuation and blanks are skipped, in hanzi and in typed pinyin.
    for (const char* lyric : {"你好，", "你 好", "“你好！”", "你\u3000好。", "ni3 hao3!", "ni3,hao3"})
        EXPECT_EQ(ConvertOne(analyzer, lyric), "n,i|3 h,ao|3") << lyric;

    FakePhrase units;
    units.Add("好").Add("");
    units.ConvertWith(analyzer);
    EXPECT_EQ(units.Rendered(), (std::vector<std::string>{"h,a|3", "ao|3"}));
    EXPECT_EQ(units[0].Kinds(), "c,v");
    EXPECT_EQ(units[0].GetLanguage(), 3u);

    EXPECT_EQ(analyzer.GetSilencePhoneme(), "sil");
    EXPECT_TRUE(analyzer.IsTargetLanguage(3));
    EXPECT_FALSE(analyzer.IsTargetLanguage(4));
    std::string text;
    EXPECT_TRUE(analyzer.MakeMarkString(64, 3, text));
    EXPECT_EQ(text, "64");
    EXPECT_FALSE(analyzer.MakeMarkString(64, 4, text));
}

TEST(TaiwaneseLyricAnalyzerTest, LoadRefusesBrokenDictionaries)
{
    const auto image = [](std::vector<std::string> sections, uint16_t minor = 0)
    { return MakeDictionaryImage(Settings(), sections, 1, minor); };
    struct Case
    {
        const char* what;
        Files files;
        bool loaded;
    };
    const Case cases[] = {
        {"good", {image({kBopomofo, kHanzi, kPhonemes})}, true},
        {"version 1.1", {image({kBopomofo, kHanzi, kPhonemes}, 1)}, false},
        {"bopomofo table length 0", {image({"", kHanzi, kPhonemes})}, false},
        {"hanzi table length 0", {image({kBopomofo, "", kPhonemes})}, false},
        {"a one-field bopomofo line", {image({"ㄋㄧ\n", kHanzi, kPhonemes})}, false},
        {"no phoneme table", {image({kBopomofo, kHanzi})}, false},
        {"a broken final model", {image({kBopomofo, kHanzi, kPhonemes}), test::MakeInitialModelImage(), "x"}, false},
    };
    for (const Case& c : cases)
    {
        TaiwaneseLyricAnalyzer analyzer;
        EXPECT_EQ(LoadFiles(analyzer, "zh_TW", c.files), c.loaded) << c.what;
        EXPECT_EQ(analyzer.GetBopomofoToPinyin().GetTable().GetSize() != 0, c.loaded) << c.what;
        EXPECT_EQ(analyzer.GetBopomofoToPinyin().GetToneSymbols()[3].empty(), !c.loaded) << c.what;
        EXPECT_EQ(analyzer.GetGraphemeToPinyin().GetTable().GetSize() != 0, c.loaded) << c.what;
    }
}

TEST(TaiwaneseLyricAnalyzerTest, ConvertsBopomofoHanziAndPinyin)
{
    TaiwaneseLyricAnalyzer analyzer;
    ASSERT_TRUE(LoadFiles(analyzer, "zh_TW", {MakeDictionaryImage(Settings(), {kBopomofo, kHanzi, kPhonemes})}));
    EXPECT_EQ(ConvertOne(analyzer, "ㄋㄧˇㄏㄠˇ"), "n,i|3 h,ao|3");
    EXPECT_EQ(ConvertOne(analyzer, "ㄋㄧ"), "n,i|1");
    EXPECT_EQ(ConvertOne(analyzer, "ㄏㄠˋ"), "h,ao|4");
    EXPECT_EQ(ConvertOne(analyzer, "你"), "n,i|3");
    EXPECT_EQ(ConvertOne(analyzer, "ni3"), "n,i|3");

    FakePhrase units;
    units.Add("ㄋㄧˇ").Add("好");
    units.ConvertWith(analyzer);
    EXPECT_EQ(units.Rendered(), (std::vector<std::string>{"n,i|3", "h,ao|3"}));
    EXPECT_EQ(units[0].GetLanguage(), 4u);

    EXPECT_TRUE(analyzer.IsTargetLanguage(4));
    EXPECT_FALSE(analyzer.IsTargetLanguage(3));
    std::string text;
    EXPECT_TRUE(analyzer.MakeMarkString(5, 4, text));
    EXPECT_EQ(text, "5");
    EXPECT_FALSE(analyzer.MakeMarkString(5, 3, text));
    EXPECT_EQ(analyzer.GetSilencePhoneme(), "sil");
}

// Both analyzers over the installed dictionaries.
class InstalledChineseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string folder = test::InstalledDictionaryFolder();
        ASSERT_TRUE(mandarin.Load(folder)) << folder;
        ASSERT_TRUE(taiwanese.Load(folder)) << folder;
    }

    MandarinLyricAnalyzer mandarin;
    TaiwaneseLyricAnalyzer taiwanese;
};

TEST_F(InstalledChineseTest, DictionariesLoadAndConvert)
{

    struct Case
    {
        const char* lyric;
        const char* mandarin;
        const char* taiwanese;
    };
    const Case cases[] = {
        {"你好", "n,i|3 h,ao|3", "n,i|3 h,ao|3"},
        {"中国", "zh,ong|1 g,uo|2", "zh,ong|1 g,uo|2"},
        {"女", "n,v|3", "n,v|3"},
        {"lv4", "l,v|4", "l,v|4"},
        {"yuan2", "van|2", "van|2"},
        {"shi4", "sh,iii|4", "sh,iii|4"},
        // Not a syllable of the table: the models guess from the spelling.
        {"shiang2", "sh,iang|2", "sh,iang|2"},
        {"ㄋㄧˇㄏㄠˇ", "", "n,i|3 h,ao|3"},
        {"ㄓㄨㄥ", "", "zh,ong|1"},
        {"ㄙˋ", "", "s,ii|4"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ConvertOne(mandarin, c.lyric), c.mandarin) << c.lyric;
        EXPECT_EQ(ConvertOne(taiwanese, c.lyric), c.taiwanese) << c.lyric;
    }
    EXPECT_GT(mandarin.GetGraphemeToPinyin().GetTable().GetSize(), 20000u);
    EXPECT_GT(mandarin.GetPinyinToPhoneme().GetTable().GetSize(), 400u);
}

// A character read one way in one word and another way in the next; alone, its most frequent reading.
TEST_F(InstalledChineseTest, WordsAreReadInContext)
{

    struct Case
    {
        const char* simplified;
        const char* traditional;
        const char* phonemes;
    };
    const Case cases[] = {
        {"银行", "銀行", "in|2 h,ang|2"},
        {"行走", "行走", "sx,ing|2 z,ou|3"},
        {"长大", "長大", "zh,ang|3 d,a|4"},
        {"很长", "很長", "h,en|3 ch,ang|2"},
        {"快乐", "快樂", "k,uai|4 l,e|4"},
        {"音乐", "音樂", "in|1 ve|4"},
        {"都是", "都是", "d,ou|1 sh,iii|4"},
        {"首都", "首都", "sh,ou|3 d,u|1"},
        {"了", "了", "l,e|0"},
        {"还", "還", "h,ai|2"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ConvertOne(mandarin, c.simplified), c.phonemes) << c.simplified;
        EXPECT_EQ(ConvertOne(taiwanese, c.traditional), c.phonemes) << c.traditional;
    }
}

} // namespace
} // namespace hvsinger2
