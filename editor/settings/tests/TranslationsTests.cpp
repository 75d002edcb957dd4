/*
 * Checks the translated texts and the functions that install and apply them. Translations::keys()
 * is the reference: each language's text is parsed by juce::LocalisedStrings and compared with
 * that list by position, and its values are then held against the placeholders and the glossary.
 * Other tests install a language with setDisplayLanguage and look texts up through TRANS and
 * translateReplacing. The installed mapping, the environment and the working folder are shared by
 * the whole process, so the order of saving, changing and putting back matters.
 */
#include "editor/settings/ConstantTables.h"
#include "editor/settings/Translations.h"

#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// Leaves JUCE with no mapping after each test.
struct TranslationsTest : ::testing::Test
{
    // JUCE owns the installed mapping and deletes it when another, or null, takes its place.
    // Without this the language of one test would still translate the texts of the next.
    ~TranslationsTest() override { juce::LocalisedStrings::setCurrentMappings(nullptr); }
};

// Holds a real line break, the form a key has after parsing; the text itself spells it as a
// backslash and an n.
const char* const lineBreakKey = "Set lyrics to start from the first note.\n(Up to XXX notes)";

} // namespace

TEST_F(TranslationsTest, EnglishMapsEveryKeyOfTheListToItselfInOrder)
{
    // The false keeps the case of keys significant. It has to, because "reset to defaults" and
    // "Reset to defaults" are separate entries.
    const juce::LocalisedStrings english(Translations::englishText(), false);
    EXPECT_EQ(english.getLanguageName(), "English");
    EXPECT_EQ(english.getCountryCodes(), juce::StringArray("en"));
    const auto& mappings = english.getMappings();
    // The list only grows: the program's later texts go at its end.
    ASSERT_GE(Translations::keys().size(), 506);
    // The loop indexes both lists with the same i, so the sizes must agree first. A key written
    // twice would also fail here, as the second entry replaces the first and the mapping comes out
    // shorter.
    ASSERT_EQ(mappings.size(), Translations::keys().size());
    for (int i = 0; i < mappings.size(); ++i)
    {
        EXPECT_EQ(mappings.getAllKeys()[i], Translations::keys()[i]) << i;
        EXPECT_EQ(mappings.getAllValues()[i], Translations::keys()[i]) << i;
    }
    // Fixed positions catch an insertion that the loop above cannot see, since that loop compares
    // two things which may move together. A key inserted at 100 would push "Menu" from 299 to 300.
    EXPECT_EQ(Translations::keys()[0], "File");
    EXPECT_EQ(Translations::keys()[299], "Menu");
    EXPECT_EQ(Translations::keys()[504], "Delete Measures");
    EXPECT_EQ(Translations::keys()[505], "Voice downloaded : ");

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
    // The text is copied before setenv, which may invalidate the pointer from getenv. Afterwards
    // the pointer serves only to tell whether the variable was set.
    const char* previous = std::getenv("VOXTREL_PROGRAM_FILES");
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("VOXTREL_PROGRAM_FILES", empty.Path().c_str(), 1);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(juce::File(empty.Path()).setAsCurrentWorkingDirectory());

    struct Case
    {
        const char* code;
        const char* language;
        const char* cut;
        const char* menu;
        const char* sound; // a key after "Menu", where the older Chinese text ended
    };
    // The test environment's locale is C: an empty code follows it to English.
    const char* const soundKey = "Play Sound When Editing Note";
    // Codes are matched with their case, so "ZH" and "Ja" are as unknown as "fr", and an unknown
    // code gives English.
    const Case cases[]{
        {"", "English", "Cut", "Menu", soundKey},
        {"en", "English", "Cut", "Menu", soundKey},
        {"ZH", "English", "Cut", "Menu", soundKey},
        {"Ja", "English", "Cut", "Menu", soundKey},
        {"fr", "English", "Cut", "Menu", soundKey},
        {"ja", "Japanese", "切り取り", "メニュー", "ノート編集時に音を鳴らす"},
        {"zh", "简体中文", "剪切", "菜单", "编辑音符时播放声音"},
    };
    for (const auto& c : cases)
    {
        // The rows run one after another in one process, so each call must replace the mapping of
        // the row before: from the ja row to the zh row "Cut" changes from 切り取り to 剪切.
        setDisplayLanguage(c.code);
        const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
        ASSERT_NE(mappings, nullptr) << c.code;
        // A plain juce::String constructor expects ASCII, so the expected texts have to go through
        // fromUTF8.
        EXPECT_EQ(mappings->getLanguageName(), juce::String::fromUTF8(c.language)) << c.code;
        EXPECT_EQ(TRANS("Cut"), juce::String::fromUTF8(c.cut)) << c.code;
        EXPECT_EQ(TRANS("Menu"), juce::String::fromUTF8(c.menu)) << c.code;
        EXPECT_EQ(TRANS(soundKey), juce::String::fromUTF8(c.sound)) << c.code;
    }
    // Shows the other direction too: installing a language wrote nothing into the data folder,
    // which is also the working folder.
    EXPECT_EQ(juce::File(empty.Path()).getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    // Go back while the temporary folder is still in scope, so that later tests do not inherit it
    // as their working folder.
    EXPECT_TRUE(workingFolder.setAsCurrentWorkingDirectory());
    // An unset variable is unset again and not left empty, because getenv tells the two apart.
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
    // LC_ALL and LC_MESSAGES rank above LANG and are gone by now, so LANG decides and ja_JP.UTF-8
    // selects Japanese.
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
    // The lookup has to use the key with XXX still in it. Filled in first, the text would read
    // "(Up to 12 notes)", which is no key, and would stay English.
    EXPECT_EQ(translateReplacing(lineBreakKey, {{"XXX", "12"}}), "From the first note\n(12 at most)");
    // Placeholders are matched by name, not by position: the translation puts YYY before XXX, so
    // 80 and 160 come out as "160..80".
    EXPECT_EQ(translateReplacing("The tempo changed is outside the recommended tempo range for the currently "
                                 "selected voice library. (XXX - YYY BPM)",
                                 {{"XXX", "80"}, {"YYY", "160"}}),
              "Tempo outside 160..80");
    EXPECT_EQ(translateReplacing("Currently assigned to \"CMDN\"", {{"CMDN", "Draw Tool"}}), "Assigned: Draw Tool");
    // A key without a translation keeps its English text, placeholders filled.
    EXPECT_EQ(translateReplacing("Set lyrics to start from the selected note.\n(Up to XXX notes)", {{"XXX", "3"}}),
              "Set lyrics to start from the selected note.\n(Up to 3 notes)");
}

namespace
{

// Counts matches that do not overlap: the search goes on behind the last match, so "XXX" is found
// twice in six X and not four times.
int occurrences(const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int at = text.indexOf(part); at >= 0; at = text.indexOf(at + part.length(), part))
        ++count;
    return count;
}

struct Language
{
    const char* code;
    // A pointer to the function, so that building the static table stores an address and does not
    // fetch the text yet.
    const juce::String& (*text)();
    const char* name;
    int entries; // -1: every key of the list
};

const Language languages[]{
    {"ja", Translations::japaneseText, "Japanese", -1},
    {"en", Translations::englishText, "English", -1},
    {"zh", Translations::chineseText, "简体中文", -1},
};

} // namespace

TEST_F(TranslationsTest, EachTextHoldsTheFirstKeysOfTheListInOrderWithTheirPlaceholders)
{
    for (const auto& language : languages)
    {
        SCOPED_TRACE(language.code);
        const juce::LocalisedStrings strings(language.text(), false);
        EXPECT_EQ(strings.getLanguageName(), juce::String::fromUTF8(language.name));
        EXPECT_EQ(strings.getCountryCodes(), juce::StringArray(language.code));
        const auto& keys = strings.getMappings().getAllKeys();
        const auto& values = strings.getMappings().getAllValues();
        // Must stop the test on a mismatch, since the loop reads Translations::keys() with the
        // same index.
        ASSERT_EQ(keys.size(), language.entries < 0 ? Translations::keys().size() : language.entries);
        for (int i = 0; i < keys.size(); ++i)
        {
            SCOPED_TRACE(keys[i]);
            // Position i + 1 of the list: a key missing, added or moved shifts every later one.
            EXPECT_EQ(keys[i], Translations::keys()[i]) << "entry " << i + 1;
            EXPECT_TRUE(values[i].isNotEmpty());
            // Each marker has to occur as often in the translation as in the key. A lost XXX would
            // swallow the number meant for it, and a doubled one would show it twice.
            for (const char* kept : {"XXX", "YYY", "CMDN", "\n"})
                EXPECT_EQ(occurrences(values[i], kept), occurrences(keys[i], kept)) << kept;
            // Only "OK" reads the same in Japanese; every Chinese entry is translated.
            if (juce::String(language.code) != "en" && keys[i] != "OK")
            {
                EXPECT_NE(values[i], keys[i]);
            }
        }
    }
}

TEST_F(TranslationsTest, JapaneseNoticesGetTheirNumbersAfterTranslating)
{
    setDisplayLanguage("ja");
    // The symbol panel's tempo-range notice, built as it builds it.
    EXPECT_EQ(
        translateReplacing("The tempo changed is outside the recommended tempo range for the currently "
                           "selected voice library. (XXX - YYY BPM)",
                           {{"XXX", "60"}, {"YYY", "160"}}),
        juce::String::fromUTF8("変更したテンポは、選択中のボイスライブラリの推奨テンポ範囲外です。(60 - 160 BPM)"));
    EXPECT_EQ(translateReplacing(lineBreakKey, {{"XXX", "12"}}),
              juce::String::fromUTF8("最初のノートから歌詞を設定します。\n（最大12ノート）"));
    // Replacement values go in as given: the command name stays "Cut" although the Japanese
    // mapping has a word for it. A caller that wants it translated passes it translated.
    EXPECT_EQ(translateReplacing("Currently assigned to \"CMDN\"", {{"CMDN", "Cut"}}),
              juce::String::fromUTF8("現在の割り当て:「Cut」"));
    // The title's trailing blank stays: the range follows it directly.
    EXPECT_EQ(TRANS("Recommended Tempo: "), juce::String::fromUTF8("推奨テンポ: "));
}

TEST_F(TranslationsTest, EveryEntryUsesTheGlossaryTerms)
{
    const juce::File glossaryFile(juce::String(VOXTREL_TRANSLATIONS_DIR) + "/glossary.txt");
    ASSERT_TRUE(glossaryFile.existsAsFile());
    struct Term
    {
        juce::String english, japanese, chinese;
    };
    std::vector<Term> terms;
    juce::StringArray lines;
    lines.addLines(glossaryFile.loadFileAsString());
    for (const auto& line : lines)
    {
        // The # must stand in the first column to mark a comment; an indented one would be parsed
        // as a term.
        if (line.trim().isEmpty() || line.startsWith("#"))
            continue;
        // With no quote characters given, a quotation mark in a term cannot hide a bar. The
        // columns are English, Japanese, Chinese; further ones are allowed and ignored.
        auto columns = juce::StringArray::fromTokens(line, "|", "");
        columns.trim();
        ASSERT_GE(columns.size(), 3) << line;
        terms.push_back({columns[0], columns[1], columns[2]});
    }

    // The terms that recur across the editor's texts, each fixed once.
    for (const char* required :
         {"voice library",  "song track",    "note",          "lyric",     "phoneme",  "tempo",
          "time signature", "key signature", "dynamic",       "measure",   "quantize", "vibrato",
          "pitch",          "volume",        "alpha details", "huskiness", "timing",   "singing expression",
          "freeze",         "mixdown",       "Change …",      "Add …",     "Delete …"})
        EXPECT_TRUE(std::any_of(terms.begin(), terms.end(),
                                [&](const Term& t) { return t.english == juce::String::fromUTF8(required); }))
            << required;

    // Entries that leave a term out, and why.
    struct Exception
    {
        const char* code;
        const char* key;
        const char* term;
    };
    // The expression's name fits its 90-pixel tick box only without ピッチ; its set and unset names
    // keep the same name.
    const Exception exceptions[]{
        {"ja", "Pitch flip up", "pitch"}, {"ja", "Set Pitch Flip Up", "pitch"}, {"ja", "Unset Pitch Flip Up", "pitch"}};
    // An exception holds for one language, one key and one term together, so the same key is still
    // checked for its other terms.
    const auto excepted = [&](const char* code, const juce::String& key, const juce::String& term)
    {
        return std::any_of(std::begin(exceptions), std::end(exceptions),
                           [&](const Exception& e)
                           { return juce::String(e.code) == code && key == e.key && term == e.term; });
    };

    // Pointers to members let one loop compare either language with its own glossary column.
    const std::pair<const char*, juce::String Term::*> columns[]{{"ja", &Term::japanese}, {"zh", &Term::chinese}};
    for (const auto& [code, column] : columns)
    {
        const juce::LocalisedStrings strings(
            juce::String(code) == "ja" ? Translations::japaneseText() : Translations::chineseText(), false);
        const auto& keys = strings.getMappings().getAllKeys();
        const auto& values = strings.getMappings().getAllValues();
        int checked = 0;
        for (const auto& term : terms)
        {
            // "Change …": undo names and other keys that start with the verb.
            const bool verb = term.english.endsWith(juce::String::fromUTF8(" …"));
            // Drops the ellipsis but keeps the blank before it: "Change …" becomes "Change ",
            // which a key starting with "Changes" does not match.
            const auto prefix = term.english.dropLastCharacters(1);
            for (int i = 0; i < keys.size(); ++i)
            {
                // A verb term must start the key, in its case; other terms may stand anywhere in
                // it, in any case. "Delete Measures" is therefore checked twice, for "Delete …"
                // and for "measure".
                const bool applies = verb ? keys[i].startsWith(prefix) : keys[i].containsIgnoreCase(term.english);
                if (!applies || excepted(code, keys[i], term.english))
                    continue;
                ++checked;
                EXPECT_TRUE(values[i].contains(term.*column))
                    << code << ": \"" << keys[i] << "\" = \"" << values[i] << "\" lacks " << term.*column;
            }
        }
        // Guards against a pass by default: if the terms matched hardly any key, the loops would
        // find nothing to complain about.
        EXPECT_GT(checked, 100) << code;
    }
}
