/*
 * Checks the translation tables and the functions that install and use them. The first test parses
 * the English text and compares it with the key list and the name tables; the others put a mapping
 * in JUCE's global slot, through `setDisplayLanguage` or directly, and read back what is current.
 * Since that slot is shared by the whole process, the fixture empties it after each test. Two
 * tests also change environment variables, and one of them the working folder, so they note the
 * old values first and put them back at the end.
 */
#include "editor/shell/settings/ConstantTables.h"
#include "editor/shell/settings/Translations.h"

#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{

// Leaves JUCE with no mapping after each test.
struct TranslationsTest : ::testing::Test
{
    ~TranslationsTest() override { juce::LocalisedStrings::setCurrentMappings(nullptr); }
};

// Holds a real line break, as the parsed key does, not a backslash followed by n.
const char* const lineBreakKey = "Set lyrics to start from the first note.\n(Up to XXX notes)";

} // namespace

TEST_F(TranslationsTest, EnglishMapsEveryKeyOfTheListToItselfInOrder)
{
    // The `false` keeps keys case-sensitive. With case ignored, "reset to defaults" and "Reset to
    // defaults" would fall together and the count of 505 could not hold.
    const juce::LocalisedStrings english(Translations::englishText(), false);
    EXPECT_EQ(english.getLanguageName(), "English");
    EXPECT_EQ(english.getCountryCodes(), juce::StringArray("en"));
    const auto& mappings = english.getMappings();
    // Both sizes must be fixed before the loop: JUCE returns an empty string for an index out of
    // range, so a short list would not fail by itself. A key occurring twice in the text would
    // also lower this count, as the later entry replaces the earlier one.
    ASSERT_EQ(mappings.size(), 505);
    ASSERT_EQ(Translations::keys().size(), 505);
    for (int i = 0; i < mappings.size(); ++i)
    {
        EXPECT_EQ(mappings.getAllKeys()[i], Translations::keys()[i]) << i;
        EXPECT_EQ(mappings.getAllValues()[i], Translations::keys()[i]) << i;
    }
    EXPECT_EQ(Translations::keys()[0], "File");
    EXPECT_EQ(Translations::keys()[299], "Menu");
    EXPECT_EQ(Translations::keys()[504], "Delete Measures");

    // Escapes become the line break and the quote; the key is found only in that form, and in its case.
    EXPECT_TRUE(mappings.containsKey(lineBreakKey));
    EXPECT_FALSE(mappings.containsKey("Set lyrics to start from the first note.\\n(Up to XXX notes)"));
    EXPECT_FALSE(mappings.containsKey("Set lyrics to start from the first note.(Up to XXX notes)"));
    EXPECT_TRUE(mappings.containsKey("This key is already assigned to the command \"CMDN\""));
    EXPECT_TRUE(mappings.containsKey("reset to defaults"));
    EXPECT_TRUE(mappings.containsKey("Reset to defaults"));
    EXPECT_FALSE(mappings.containsKey("cut"));

    // Every visible name of the tables is a key.
    for (const auto& symbol : SpecialSymbolNames())
        EXPECT_TRUE(mappings.containsKey(symbol.displayName)) << symbol.displayName;
    for (const auto& name : ColourModeNames())
        EXPECT_TRUE(mappings.containsKey(name)) << name;
}

TEST_F(TranslationsTest, EachCodeInstallsItsTextWithoutReadingAFile)
{
    // No installed file is needed: the data folder is empty and so is the working folder.
    const hvsinger2::test::TempFolder empty("no-installation");
    const char* previous = std::getenv("VOXTREL_PROGRAM_FILES");
    // Copied because a later `setenv` may invalidate the text `previous` points to. After this,
    // `previous` just tells whether the variable was set.
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("VOXTREL_PROGRAM_FILES", empty.Path().c_str(), 1);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(juce::File(empty.Path()).setAsCurrentWorkingDirectory());

    struct Case
    {
        const char* code;
        const char* language;
    };
    // The test environment's locale is C: an empty code follows it to English.
    const Case cases[]{{"", "English"},   {"en", "English"},  {"ZH", "English"}, {"Ja", "English"},
                       {"fr", "English"}, {"ja", "Japanese"}, {"zh", "简体中文"}};
    // Each pass replaces the mapping of the one before. The codes are matched with their case:
    // "ja" gives Japanese, while "Ja" falls back to English just as the unknown "fr" does.
    for (const auto& c : cases)
    {
        setDisplayLanguage(c.code);
        const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
        ASSERT_NE(mappings, nullptr) << c.code;
        EXPECT_EQ(mappings->getLanguageName(), juce::String::fromUTF8(c.language)) << c.code;
        EXPECT_EQ(juce::translate("Cut"), "Cut") << c.code;
        // Without its own entries a language falls back to the English key.
        EXPECT_EQ(juce::translate("Play Sound When Editing Note"), "Play Sound When Editing Note") << c.code;
    }
    EXPECT_EQ(juce::File(empty.Path()).getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    // Leaves the temporary folder before `empty` goes out of scope.
    EXPECT_TRUE(workingFolder.setAsCurrentWorkingDirectory());
    // A variable that was unset must be removed again, not set to an empty string, which `getenv`
    // would report as present.
    if (previous != nullptr)
        ::setenv("VOXTREL_PROGRAM_FILES", kept.c_str(), 1);
    else
        ::unsetenv("VOXTREL_PROGRAM_FILES");
}

TEST_F(TranslationsTest, EmptyCodeFollowsTheLocale)
{
    const char* previous = std::getenv("LANG");
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // `LC_ALL` and `LC_MESSAGES` take precedence over `LANG`, so they have to be cleared for ja_JP
    // to decide the language.
    setDisplayLanguage("");
    ASSERT_NE(juce::LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ(juce::LocalisedStrings::getCurrentMappings()->getLanguageName(), "Japanese");
    if (previous != nullptr)
        ::setenv("LANG", kept.c_str(), 1);
    else
        ::unsetenv("LANG");
}

TEST_F(TranslationsTest, PlaceholdersAreReplacedAfterTranslating)
{
    // A mapping as a translation would give it: the placeholder kept inside the translated text.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(
        "language: Test\ncountries: xx\n\n"
        "\"Set lyrics to start from the first note.\\n(Up to XXX notes)\" = \"From the first note\\n(XXX at most)\" \n"
        "\"The tempo changed is outside the recommended tempo range for the currently selected voice library. "
        "(XXX - YYY BPM)\" = \"Tempo outside YYY..XXX\" \n"
        "\"Currently assigned to \\\"CMDN\\\"\" = \"Assigned: CMDN\" \n",
        false));
    // The lookup needs the key with XXX still in it; filling in 12 first would produce a text that
    // is no key.
    EXPECT_EQ(translateReplacing(lineBreakKey, {{"XXX", "12"}}), "From the first note\n(12 at most)");
    // The translation names the placeholders in reverse order. Replacement goes by name and not by
    // position, so XXX=80 and YYY=160 give "160..80".
    EXPECT_EQ(translateReplacing("The tempo changed is outside the recommended tempo range for the currently "
                                 "selected voice library. (XXX - YYY BPM)",
                                 {{"XXX", "80"}, {"YYY", "160"}}),
              "Tempo outside 160..80");
    EXPECT_EQ(translateReplacing("Currently assigned to \"CMDN\"", {{"CMDN", "Draw Tool"}}), "Assigned: Draw Tool");
    // A key without a translation keeps its English text, placeholders filled.
    EXPECT_EQ(translateReplacing("Set lyrics to start from the selected note.\n(Up to XXX notes)", {{"XXX", "3"}}),
              "Set lyrics to start from the selected note.\n(Up to 3 notes)");
}
