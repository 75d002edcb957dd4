// Every text that the program and the editor pass to TRANS, and every key of the key list, has its
// entry in the Japanese and in the Chinese text; the test lists any that is missing.
#include "editor/settings/Translations.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <regex>

namespace
{

juce::StringArray translatedTexts()
{
    // The checkout's standalone/ and editor/ folders, from this test's data folder (standalone/app/tests/data).
    const auto root = juce::File(VOXTREL_TEST_DATA_DIR)
                          .getParentDirectory()
                          .getParentDirectory()
                          .getParentDirectory()
                          .getParentDirectory();
    const std::regex call(R"re(TRANS\("((?:[^"\\]|\\.)*)"\))re");
    juce::StringArray texts;
    for (const char* folder : {"standalone", "editor"})
        for (const auto& file : root.getChildFile(folder).findChildFiles(juce::File::findFiles, true, "*.cpp;*.h"))
        {
            if (file.getFullPathName().contains("/tests/"))
                continue;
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

TEST(Translations, EveryTextOfTheProgramAndTheEditorHasItsJapaneseAndItsChineseEntry)
{
    auto texts = translatedTexts();
    ASSERT_GT(texts.size(), 100) << "the program's texts were not found";
    texts.addArray(Translations::keys());
    texts.removeDuplicates(false);
    const auto japanese = missing(Translations::japaneseText(), texts);
    EXPECT_TRUE(japanese.isEmpty()) << japanese.size() << " without Japanese:\n" << japanese.joinIntoString("\n");
    const auto chinese = missing(Translations::chineseText(), texts);
    EXPECT_TRUE(chinese.isEmpty()) << chinese.size() << " without Chinese:\n" << chinese.joinIntoString("\n");
}

} // namespace
