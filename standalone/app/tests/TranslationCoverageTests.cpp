// Every text the program's own folder passes to TRANS has an entry in the Japanese text, and every one
// of them up to "Menu" in the key list one in the Chinese text; the Chinese text has no entries for the
// keys after "Menu", so those show in English and are only counted.
#include "editor/settings/Translations.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <regex>

namespace
{

juce::StringArray translatedTexts()
{
    const auto folder = juce::File(VOXTREL_TEST_DATA_DIR).getParentDirectory().getParentDirectory();
    const std::regex call(R"re(TRANS\("((?:[^"\\]|\\.)*)"\))re");
    juce::StringArray texts;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.cpp;*.h"))
    {
        const auto source = file.loadFileAsString().toStdString();
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
            texts.addIfNotAlreadyThere(juce::String((*it)[1].str()).replace("\\n", "\n").replace("\\\"", "\""));
    }
    return texts;
}

juce::StringArray missing(const juce::String& translation, const juce::StringArray& texts)
{
    const juce::LocalisedStrings strings(translation, false);
    juce::StringArray gaps;
    for (const auto& text : texts)
        if (!strings.getMappings().containsKey(text))
            gaps.add(text);
    return gaps;
}

TEST(Translations, EveryTextOfTheProgramHasItsJapaneseEntryAndItsChineseOneUpToMenu)
{
    const auto texts = translatedTexts();
    ASSERT_GT(texts.size(), 50) << "the program's texts were not found";
    const auto japanese = missing(Translations::japaneseText(), texts);
    EXPECT_TRUE(japanese.isEmpty()) << japanese.joinIntoString("\n");
    const auto& keys = Translations::keys();
    const int lastChinese = keys.indexOf("Menu");
    ASSERT_GE(lastChinese, 0);
    juce::StringArray early, late;
    for (const auto& text : texts)
    {
        const int index = keys.indexOf(text);
        (index >= 0 && index <= lastChinese ? early : late).add(text);
    }
    const auto chinese = missing(Translations::chineseText(), early);
    EXPECT_TRUE(chinese.isEmpty()) << chinese.joinIntoString("\n");
    std::cout << texts.size() << " texts, " << late.size() << " after \"Menu\" without a Chinese entry\n";
}

} // namespace
