// Every text the program's own folder passes to TRANS has an entry in the Japanese text; the Chinese
// text holds only the first keys of the list, so its gaps are counted, not failed.
#include "editor/shell/settings/Translations.h"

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

TEST(Translations, EveryTextOfTheProgramHasItsJapaneseEntry)
{
    const auto texts = translatedTexts();
    ASSERT_GT(texts.size(), 50) << "the program's texts were not found";
    const auto japanese = missing(Translations::japaneseText(), texts);
    EXPECT_TRUE(japanese.isEmpty()) << japanese.joinIntoString("\n");
    const auto chinese = missing(Translations::chineseText(), texts);
    std::cout << texts.size() << " texts, " << chinese.size() << " without a Chinese entry\n";
}

} // namespace
