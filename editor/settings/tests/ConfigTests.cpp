/*
 * Checks Config against real files in a temporary folder: the tests place or parse config.json
 * directly and compare it with what the getters and setters report. The fixture builds any number
 * of Config objects over the same folders, so a second object shows what reached the disk, while a
 * kept one shows what is held in memory. A table of scalar keys drives the tests of defaults and
 * of writing. The others cover converted and damaged values, the copy from an old settings folder,
 * concurrent setters, and addresses that depend on the locale.
 */
#include "editor/settings/Config.h"

#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace
{

// Gives each test a folder tree of its own, a layout rooted in it and a web configuration with
// just a base address. It makes no Config itself, so a test can first put files in place and then
// choose when the first access happens.
class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of this process's own: test processes run side by side.
        temp = std::make_unique<hvsinger2::test::TempFolder>("config");
        root = juce::File(temp->Path());
        settings = root.getChildFile("Halvern/Voxtrel/Host");
        oldSettings = root.getChildFile("Halvern/Host");
        layout = FolderLayout::make(
            {root.getFullPathName(), root.getFullPathName(), root.getChildFile("Documents").getFullPathName(), {}},
            SettingsWord::host);
        // The top-level domain .invalid is reserved and never resolves, so this address cannot
        // lead to a real service.
        web.baseUrl = "https://service.example.invalid";
    }
    // Runs after the locals of the test body are destroyed, so no Config made there outlives the
    // folder object.
    void TearDown() override { temp.reset(); }

    // Each call gives an independent object over the same two folders. With values set through one
    // object and read through another, the file is the only link between them.
    std::unique_ptr<Config> makeConfig() { return std::make_unique<Config>(settings, oldSettings, layout, web); }
    juce::File file() const { return settings.getChildFile("config.json"); }
    // Stands in for a user or another program editing the file, so it makes the folder itself: no
    // Config may have done so yet. The null line ending leaves the text as given, which the byte
    // comparison of damaged files needs. A failed ASSERT returns from this helper only; the test
    // is marked as failed, but its body goes on.
    void writeFile(const juce::String& text) const
    {
        ASSERT_TRUE(settings.createDirectory());
        ASSERT_TRUE(file().replaceWithText(text, false, false, nullptr));
    }
    // Text that does not parse gives a void value, whose properties are void too, so a comparison
    // with an expected value then fails.
    juce::var parsedFile() const { return juce::JSON::parse(file().loadFileAsString()); }
    // Finds the copies set aside from damaged files, directly in the settings folder and whatever
    // follows the fixed part of the name.
    juce::Array<juce::File> damagedFiles() const
    {
        return settings.findChildFiles(juce::File::findFiles, false, "config.json.damaged-*");
    }

    std::unique_ptr<hvsinger2::test::TempFolder> temp;
    juce::File root, settings, oldSettings;
    FolderLayout layout;
    WebConfiguration web;
};

// One scalar key: its name, its getter (as a variant) and a setter.
struct Key
{
    // The spelling used in config.json, which need not match the accessor: "diplay_middle_c"
    // belongs to getDisplayMiddleC. Changing it here or in Config would orphan the values in
    // existing files.
    const char* name;
    std::function<juce::var(Config&)> get;
    std::function<void(Config&, const juce::var&)> set;
    juce::var byDefault;
    juce::var other; // a value different from the default
};

// The rows for the default and write tests. `documents` is the expected default of
// default_chooser_dir, which depends on the layout of the running test. Setters receive a variant
// and let it convert to their own parameter type. Settings that do not fit one scalar in and out,
// such as the three wheel flags, the news list and the voice tree, have checks of their own; a new
// scalar key needs just a row here.
std::vector<Key> keys(const juce::String& documents)
{
    return {
        {"app_version_ignoring_update", [](Config& c) { return juce::var(c.getAppVersionIgnoringUpdate()); },
         [](Config& c, const juce::var& v) { c.setAppVersionIgnoringUpdate(v); }, "", "1.2.3.4"},
        {"need_auto_scroll", [](Config& c) { return juce::var(c.getNeedAutoScroll()); },
         [](Config& c, const juce::var& v) { c.setNeedAutoScroll(v); }, true, false},
        {"auto_scroll_mode", [](Config& c) { return juce::var(c.getAutoScrollMode()); },
         [](Config& c, const juce::var& v) { c.setAutoScrollMode(v); }, 0, 1},
        {"recent_files", [](Config& c) { return juce::var(c.getRecentFiles()); },
         [](Config& c, const juce::var& v) { c.setRecentFiles(v); }, "", "/a.hvsln\n/b.hvsln"},
        {"initial_lyric", [](Config& c) { return juce::var(c.getInitialLyric()); },
         [](Config& c, const juce::var& v) { c.setInitialLyric(v); }, "", juce::String::fromUTF8("ら")},
        {"adjust_background_and_lyrics", [](Config& c) { return juce::var(c.getAdjustBackgroundAndLyrics()); },
         [](Config& c, const juce::var& v) { c.setAdjustBackgroundAndLyrics(v); }, true, false},
        {"send_report", [](Config& c) { return juce::var(c.getSendReport()); },
         [](Config& c, const juce::var& v) { c.setSendReport(v); }, true, false},
        {"input_note_on_click", [](Config& c) { return juce::var(c.getInputNoteOnClick()); },
         [](Config& c, const juce::var& v) { c.setInputNoteOnClick(v); }, true, false},
        {"piano_key_sound_type", [](Config& c) { return juce::var(c.getPianoKeySoundType()); },
         [](Config& c, const juce::var& v) { c.setPianoKeySoundType(v); }, 2, 1},
        {"window_state", [](Config& c) { return juce::var(c.getWindowState()); },
         [](Config& c, const juce::var& v) { c.setWindowState(v); }, "", "10 20 720 720"},
        {"auto_split_english_lyrics", [](Config& c) { return juce::var(c.getAutoSplitEnglishLyrics()); },
         [](Config& c, const juce::var& v) { c.setAutoSplitEnglishLyrics(v); }, true, false},
        {"play_sound_when_editing_note", [](Config& c) { return juce::var(c.getPlaySoundWhenEditingNote()); },
         [](Config& c, const juce::var& v) { c.setPlaySoundWhenEditingNote(v); }, true, false},
        {"adjust_screen_background_type", [](Config& c) { return juce::var(c.getAdjustScreenBackgroundType()); },
         [](Config& c, const juce::var& v) { c.setAdjustScreenBackgroundType(v); }, 0, 1},
        {"score_edit_screen_background_type", [](Config& c) { return juce::var(c.getScoreEditScreenBackgroundType()); },
         [](Config& c, const juce::var& v) { c.setScoreEditScreenBackgroundType(v); }, 0, 1},
        {"need_to_create_lab_file", [](Config& c) { return juce::var(c.getNeedToCreateLabFile()); },
         [](Config& c, const juce::var& v) { c.setNeedToCreateLabFile(v); }, false, true},
        {"line_display_on_adjust_screen", [](Config& c) { return juce::var(c.getLineDisplayOnAdjustScreen()); },
         [](Config& c, const juce::var& v) { c.setLineDisplayOnAdjustScreen(v); }, false, true},
        {"display_state_line", [](Config& c) { return juce::var(c.getDisplayStateLine()); },
         [](Config& c, const juce::var& v) { c.setDisplayStateLine(v); }, false, true},
        {"return_to_start_position", [](Config& c) { return juce::var(c.getReturnToStartPosition()); },
         [](Config& c, const juce::var& v) { c.setReturnToStartPosition(v); }, false, true},
        {"need_to_quantize", [](Config& c) { return juce::var(c.getNeedToQuantize()); },
         [](Config& c, const juce::var& v) { c.setNeedToQuantize(v); }, false, true},
        {"diplay_middle_c", [](Config& c) { return juce::var(c.getDisplayMiddleC()); },
         [](Config& c, const juce::var& v) { c.setDisplayMiddleC(v); }, 0, -1},
        {"display_mode_of_numerical_values", [](Config& c) { return juce::var(c.getDisplayModeOfNumericalValues()); },
         [](Config& c, const juce::var& v) { c.setDisplayModeOfNumericalValues(v); }, 1, 3},
        {"default_chooser_dir", [](Config& c) { return juce::var(c.getDefaultChooserDir().getFullPathName()); },
         [](Config& c, const juce::var& v) { c.setDefaultChooserDir(juce::File(v.toString())); }, documents,
         "/srv/songs"},
        {"color_mode", [](Config& c) { return juce::var(c.getColorMode()); },
         [](Config& c, const juce::var& v) { c.setColorMode(v); }, 0, 1},
        // Tests run with LANG=C.
        {"display_language", [](Config& c) { return juce::var(c.getDisplayLanguage()); },
         [](Config& c, const juce::var& v) { c.setDisplayLanguage(v); }, "en", "zh"},
        {"vibrato_edit_mode", [](Config& c) { return juce::var(c.getVibratoEditMode()); },
         [](Config& c, const juce::var& v) { c.setVibratoEditMode(v); }, 0, 1},
        {"lyric_edit_split_mode", [](Config& c) { return juce::var(c.getLyricEditSplitMode()); },
         [](Config& c, const juce::var& v) { c.setLyricEditSplitMode(v); }, 0, 2},
    };
}

} // namespace

TEST_F(ConfigTest, FreshFolderGivesEveryDefaultAndWritesNothing)
{
    ::setenv("LANG", "C", 1);
    // The expected "en" of display_language holds only for a locale without a language, hence
    // LANG=C just above.
    auto config = makeConfig();
    for (const auto& key : keys(layout.DocumentsFolder.getFullPathName()))
        EXPECT_EQ(key.get(*config), key.byDefault) << key.name;
    EXPECT_FALSE(config->getGenerateLogFile());
    EXPECT_FALSE(config->getLastSelectedVoiceInfo().isValid());
    EXPECT_TRUE(config->getAlreadyReadNewsList().isEmpty());
    // Started as true, so that the three false values checked below must come from the getter and
    // not from the initialisation.
    bool a = true, b = true, c = true;
    config->getMouseWheelDirection(a, b, c);
    EXPECT_FALSE(a || b || c);
    EXPECT_TRUE(settings.isDirectory()) << "the first accessor makes the settings folder";
    EXPECT_FALSE(file().exists()) << "no getter writes the file";
}

TEST_F(ConfigTest, EverySetterWritesTheFileAtOnce)
{
    auto config = makeConfig();
    // Each key is checked in three places: the object that set it, the parsed file, and a new
    // object that can know the value only from the file. The keys pile up in one file, so later
    // writes also run with the earlier values present.
    for (const auto& key : keys(layout.DocumentsFolder.getFullPathName()))
    {
        key.set(*config, key.other);
        EXPECT_EQ(key.get(*config), key.other) << key.name;
        EXPECT_EQ(parsedFile().getProperty(key.name, {}), key.other) << key.name;
        // Another object over the same file sees it at its next access.
        EXPECT_EQ(key.get(*makeConfig()), key.other) << key.name;
    }
    // These two settings are stored as JSON arrays. The news ids are given as 7, 3 to show that
    // they keep the caller's order and are not sorted.
    config->setMouseWheelDirection(true, false, true);
    config->setAlreadyReadNewsList({7, 3});
    EXPECT_EQ(parsedFile()["mouse_wheel_direction"], juce::var(juce::Array<juce::var>{true, false, true}));
    EXPECT_EQ(parsedFile()["already_read_news_list"], juce::var(juce::Array<juce::var>{7, 3}));
    // Written with two more spaces per level.
    EXPECT_TRUE(file().loadFileAsString().contains("\n  \"need_auto_scroll\": false"));
}

// Each case is a file as a person might write it, with a value of another type or length than
// Config writes. What can be converted is converted; what cannot falls back to an empty or default
// value, without an error to the caller.
TEST_F(ConfigTest, HandWrittenValuesAreConverted)
{
    struct Case
    {
        const char* json;
        std::function<void(Config&)> check;
    };
    const std::vector<Case> cases{
        {R"({"mouse_wheel_direction": [true, true]})",
         [](Config& c)
         {
             // The two true values in the file are not taken over one by one: a list shorter than
             // three counts as not given, so all three flags come back false.
             bool a = true, b = true, d = true;
             c.getMouseWheelDirection(a, b, d);
             EXPECT_FALSE(a || b || d);
         }},
        {R"({"mouse_wheel_direction": [true, false, true, true]})",
         [](Config& c)
         {
             // Entries after the third are ignored. Each flag starts as the opposite of its
             // expected value, so a getter that left one untouched would be caught.
             bool a = false, b = true, d = false;
             c.getMouseWheelDirection(a, b, d);
             EXPECT_TRUE(a);
             EXPECT_FALSE(b);
             EXPECT_TRUE(d);
         }},
        {R"({"mouse_wheel_direction": "yes"})",
         [](Config& c)
         {
             bool a = true, b = true, d = true;
             c.getMouseWheelDirection(a, b, d);
             EXPECT_FALSE(a || b || d);
         }},
        {R"({"already_read_news_list": [3, "4", 5.0]})",
         [](Config& c) {
             // The text "4" and the fraction 5.0 both become integers, and the order of the file
             // is kept.
             EXPECT_EQ(c.getAlreadyReadNewsList(), (juce::Array<int>{3, 4, 5}));
         }},
        {R"({"already_read_news_list": 12})", [](Config& c) { EXPECT_TRUE(c.getAlreadyReadNewsList().isEmpty()); }},
        {R"({"last_selected_voice_info": "not <xml"})",
         [](Config& c) { EXPECT_FALSE(c.getLastSelectedVoiceInfo().isValid()); }},
        {R"({"generate_log_file": true})", [](Config& c) { EXPECT_TRUE(c.getGenerateLogFile()); }},
        {R"({"color_mode": "1", "need_auto_scroll": 0, "initial_lyric": 42})",
         [](Config& c)
         {
             // Conversion goes by the getter's type: the text "1" is read as the number 1, the
             // number 0 as false and the number 42 as the text "42".
             EXPECT_EQ(c.getColorMode(), 1);
             EXPECT_FALSE(c.getNeedAutoScroll());
             EXPECT_EQ(c.getInitialLyric(), "42");
         }},
        {R"({"display_language": ""})", [](Config& c) { EXPECT_EQ(c.getDisplayLanguage(), "en"); }},
    };
    ::setenv("LANG", "C", 1);
    // A new object for each case keeps values remembered from the previous file from answering for
    // this one.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.json);
        writeFile(testCase.json);
        auto config = makeConfig();
        testCase.check(*config);
    }
}

TEST_F(ConfigTest, VoiceInfoTreeRoundTrips)
{
    // A nested child, a number and a text outside ASCII: each must survive being stored as a
    // single string value in the JSON file.
    juce::ValueTree info("VoiceInformation");
    info.setProperty("VoiceHash", "0123abcd", nullptr);
    info.setProperty("Version", 3, nullptr);
    info.appendChild(juce::ValueTree("Speaker").setProperty("Name", juce::String::fromUTF8("さくら"), nullptr),
                     nullptr);
    auto config = makeConfig();
    config->setLastSelectedVoiceInfo(info);
    EXPECT_TRUE(config->getLastSelectedVoiceInfo().isEquivalentTo(info));
    EXPECT_TRUE(makeConfig()->getLastSelectedVoiceInfo().isEquivalentTo(info));
    // An invalid tree clears the selection. It is stored as an empty string, so the key stays in
    // the file, and reading that string gives an invalid tree again.
    config->setLastSelectedVoiceInfo({});
    EXPECT_FALSE(config->getLastSelectedVoiceInfo().isValid());
    EXPECT_EQ(parsedFile()["last_selected_voice_info"], juce::var(""));
}

TEST_F(ConfigTest, LastSelectedVoiceKeepsItsExpressionArrays)
{
    // As a voice tree holds its singing expressions: one array of symbol texts per expression.
    juce::ValueTree info("VoiceInformation");
    info.setProperty("CharacterName", "Aoi", nullptr);
    juce::ValueTree symbols("SpecialSymbol");
    symbols.setProperty("SpecialSymbolBreathy", juce::Array<juce::var>{"br", "", "h"}, nullptr);
    info.appendChild(symbols, nullptr);
    // Set through one temporary object and read through another, so the array has to pass through
    // the file. An XML attribute can hold only text, so ValueTree's XML form would not bring an
    // array back as an array; the stored form must, including the empty entry in the middle, as
    // the position tells which symbol is meant.
    makeConfig()->setLastSelectedVoiceInfo(info);
    const auto back = makeConfig()->getLastSelectedVoiceInfo();
    EXPECT_TRUE(back.isEquivalentTo(info));
    const auto* texts = back.getChildWithName("SpecialSymbol")["SpecialSymbolBreathy"].getArray();
    // getArray gives null for a value that is not an array, so this must stop the test before the
    // pointer is used.
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(*texts, (juce::Array<juce::var>{"br", "", "h"}));

    // A value an older build wrote as XML is still read; garbage is no tree.
    const struct
    {
        const char* stored;
        bool valid;
    } cases[]{{"<VoiceInformation CharacterName=\"Aoi\"/>", true}, {"1.!!", false}, {"!!", false}, {"", false}};
    for (const auto& c : cases)
    {
        // JSON::toString quotes and escapes the stored text; without it the quotation marks inside
        // the XML would end the JSON string early and the whole file would count as damaged.
        writeFile("{\"last_selected_voice_info\": " + juce::JSON::toString(juce::var(c.stored)) + "}");
        EXPECT_EQ(makeConfig()->getLastSelectedVoiceInfo().isValid(), c.valid) << c.stored;
    }
}

TEST_F(ConfigTest, UnknownKeysKeepTheirValueAndPlace)
{
    writeFile(R"({"color_mode": 1, "my_key": {"a": [1, 2]}, "initial_lyric": "x"})");
    auto config = makeConfig();
    // Ten writes to two keys in turn: even rounds store 0, 2, 4, 6, 8, odd rounds alternate true
    // and false. Each write must carry the unknown key along, not just the first.
    for (int i = 0; i < 10; ++i)
        (i % 2 == 0) ? config->setVibratoEditMode(i) : config->setNeedToQuantize(i % 4 == 1);
    // `properties` below refers into the object that this value owns, so the value has to stay
    // alive as long as the reference is used.
    const auto parsed = parsedFile();
    const auto& properties = parsed.getDynamicObject()->getProperties();
    // Three keys from the file plus two new ones; a higher count would mean that repeated writes
    // add a key again instead of replacing its value.
    ASSERT_EQ(properties.size(), 5);
    EXPECT_EQ(properties.getName(1).toString(), "my_key");
    EXPECT_EQ(juce::JSON::toString(properties.getValueAt(1), true), R"({"a": [1, 2]})");
    // New keys are appended.
    EXPECT_EQ(properties.getName(3).toString(), "vibrato_edit_mode");
    EXPECT_EQ(properties.getName(4).toString(), "need_to_quantize");
}

TEST_F(ConfigTest, AnEmptyObjectIsNeverWritten)
{
    writeFile("{}");
    // An object without keys gives the default 0 on reading, and the first setter turns it into a
    // file that holds the new key.
    auto config = makeConfig();
    EXPECT_EQ(config->getColorMode(), 0);
    config->setColorMode(1);
    EXPECT_EQ(parsedFile()["color_mode"], juce::var(1));
}

// A file that holds no JSON object keeps the settings in memory and its own bytes.
TEST_F(ConfigTest, DamagedFileIsKeptAsideAndLosesNoSetting)
{
    writeFile(juce::String::fromUTF8(R"({"color_mode": 1, "initial_lyric": "ら", "my_key": 5})"));
    auto config = makeConfig();
    // This read has to come before the damage: it is where the object takes in the good values,
    // which it later falls back on and writes out again, my_key included.
    ASSERT_EQ(config->getColorMode(), 1);

    // An object cut off in the middle, an array, a null and no text at all. The array and the null
    // are valid JSON, so a check for parse errors alone would let them through and lose the
    // settings.
    for (const char* damage : {R"({"color_mode": 1, "init)", "[]", "null", ""})
    {
        SCOPED_TRACE(damage);
        // Copies from the previous round are removed, so that the count of exactly one below
        // belongs to this damage.
        for (const auto& old : damagedFiles())
            old.deleteFile();
        writeFile(damage);
        EXPECT_EQ(config->getColorMode(), 1);
        EXPECT_EQ(config->getInitialLyric(), juce::String::fromUTF8("ら"));

        // Setting a single key must restore the whole file: the remembered values, the unknown key
        // and the new value together.
        config->setNeedAutoScroll(false);
        const auto parsed = parsedFile();
        EXPECT_EQ(parsed["color_mode"], juce::var(1));
        EXPECT_EQ(parsed["initial_lyric"], juce::var(juce::String::fromUTF8("ら")));
        EXPECT_EQ(parsed["my_key"], juce::var(5));
        EXPECT_EQ(parsed["need_auto_scroll"], juce::var(false));

        // The damaged file is kept under a name ending in eight characters, a hyphen and six more,
        // the shape of a %Y%m%d-%H%M%S time stamp. The pattern admits no further suffix.
        const auto kept = damagedFiles();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(kept[0].getFileName().matchesWildcard(
            "config.json.damaged-" + juce::String::repeatedString("?", 8) + "-" + juce::String::repeatedString("?", 6),
            false))
            << kept[0].getFileName();
        // The copy must hold exactly what was damaged, so that a user can still recover a value by
        // hand; for the last case that is an empty file.
        juce::MemoryBlock bytes;
        ASSERT_TRUE(kept[0].loadFileAsData(bytes));
        EXPECT_EQ(bytes.toString(), juce::String(damage));
    }
}

TEST_F(ConfigTest, FreshObjectOverADamagedFileStartsFromTheDefaults)
{
    const juce::String damage = R"({"color_mode": 1, "init)";
    writeFile(damage);
    // A kept copy of the same second already there: the new one takes a further suffix.
    const auto stamp = juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    settings.getChildFile("config.json.damaged-" + stamp).replaceWithText("earlier");
    // This object has never seen a good file, so it has nothing to fall back on. The color_mode
    // still legible in the cut-off text is not salvaged: the getter gives 0, and the new file
    // holds initial_lyric alone.
    auto config = makeConfig();
    EXPECT_EQ(config->getColorMode(), 0);
    config->setInitialLyric("a");
    const auto parsed = parsedFile();
    EXPECT_EQ(parsed.getDynamicObject()->getProperties().size(), 1);
    EXPECT_EQ(parsed["initial_lyric"], juce::var("a"));

    // Copies are told apart by content, not by name: if the clock passes to the next second after
    // the stamp is taken, the new copy gets a different stamp and needs no suffix. Either way one
    // copy holds the damaged text, and the count of at least two shows that "earlier" was not
    // overwritten.
    int withDamage = 0;
    for (const auto& kept : damagedFiles())
        withDamage += kept.loadFileAsString() == damage ? 1 : 0;
    EXPECT_EQ(withDamage, 1);
    EXPECT_GE(damagedFiles().size(), 2);
}

TEST_F(ConfigTest, OldSettingsFolderIsCopiedOnlyIntoAnEmptyNewOne)
{
    ASSERT_TRUE(oldSettings.getChildFile("sub").createDirectory());
    ASSERT_TRUE(oldSettings.getChildFile("config.json").replaceWithText(R"({"color_mode": 1})"));
    ASSERT_TRUE(oldSettings.getChildFile("sub/x.txt").replaceWithText("x"));

    // The new folder holding only a sub-folder counts as empty.
    ASSERT_TRUE(settings.getChildFile("empty").createDirectory());
    {
        // The copy includes sub-folders, and it happens by the time the first getter returns,
        // which already gives the copied value.
        auto config = makeConfig();
        EXPECT_EQ(config->getColorMode(), 1);
        EXPECT_EQ(settings.getChildFile("sub/x.txt").loadFileAsString(), "x");
        EXPECT_TRUE(oldSettings.getChildFile("config.json").existsAsFile()) << "the old folder stays";
    }

    settings.deleteRecursively();
    // One file is enough for the folder to count as in use, even a hidden one. Nothing is copied
    // then, and color_mode gives its default 0 although the old folder holds 1.
    ASSERT_TRUE(settings.getChildFile(".hidden").create());
    auto config = makeConfig();
    EXPECT_EQ(config->getColorMode(), 0);
    EXPECT_FALSE(settings.getChildFile("config.json").exists());
    EXPECT_FALSE(settings.getChildFile("sub").exists());
}

TEST_F(ConfigTest, ThreadsSettingTheirOwnKeysLoseNothing)
{
    using Get = int (Config::*)();
    using Set = void (Config::*)(int);
    // Each thread gets one integer setting of its own, so it alone decides what that key should
    // hold at any moment. All of them share one Config and one file, which is where an unguarded
    // read, change and write would lose another thread's value.
    const std::vector<std::pair<Get, Set>> ownKeys{
        {&Config::getAutoScrollMode, &Config::setAutoScrollMode},
        {&Config::getVibratoEditMode, &Config::setVibratoEditMode},
        {&Config::getLyricEditSplitMode, &Config::setLyricEditSplitMode},
        {&Config::getPianoKeySoundType, &Config::setPianoKeySoundType},
        {&Config::getAdjustScreenBackgroundType, &Config::setAdjustScreenBackgroundType},
        {&Config::getScoreEditScreenBackgroundType, &Config::setScoreEditScreenBackgroundType},
        {&Config::getDisplayModeOfNumericalValues, &Config::setDisplayModeOfNumericalValues},
        {&Config::getDisplayMiddleC, &Config::setDisplayMiddleC},
    };
    constexpr int rounds = 200;
    auto config = makeConfig();
    config->setColorMode(0); // the file exists before the reader starts
    std::atomic<bool> stop{false};
    std::atomic<int> parses{0}, failedParses{0}, wrongReads{0};
    std::thread reader(
        [&]
        {
            // Reads the file past Config, as another process would, while the setters replace it.
            // A moment at which it is missing, empty or half written shows up as a failed parse;
            // the check for an object also catches text that parses to something else.
            while (!stop)
            {
                juce::var value;
                const auto result = juce::JSON::parse(file().loadFileAsString(), value);
                ++parses;
                if (result.failed() || value.getDynamicObject() == nullptr)
                    ++failedParses;
            }
        });
    std::vector<std::thread> writers;
    for (int t = 0; t < static_cast<int>(ownKeys.size()); ++t)
        writers.emplace_back(
            [&, t]
            {
                const auto [get, set] = ownKeys[static_cast<size_t>(t)];
                // The values tell thread and round: thread 3 in round 17 writes 3017. With 200
                // rounds the ranges of the threads never overlap, so a value that strayed from
                // another key would be noticed in the read that follows each write.
                for (int i = 0; i < rounds; ++i)
                {
                    (config.get()->*set)(t * 1000 + i);
                    wrongReads += (config.get()->*get)() != t * 1000 + i ? 1 : 0;
                }
            });
    for (auto& writer : writers)
        writer.join();
    // The reader is stopped only after all writers have ended, so that it can watch the file
    // through the whole run.
    stop = true;
    reader.join();
    // Without at least one parse the zero failures below would prove nothing.
    EXPECT_GT(parses, 0);
    EXPECT_EQ(failedParses, 0);
    EXPECT_EQ(wrongReads, 0);
    // A new object reads the final file, where each key must hold its thread's last value: 199 for
    // thread 0, 7199 for thread 7. An older value or a default would mean that one write was built
    // on stale contents.
    for (int t = 0; t < static_cast<int>(ownKeys.size()); ++t)
        EXPECT_EQ((makeConfig().get()->*ownKeys[static_cast<size_t>(t)].first)(), t * 1000 + rounds - 1) << t;
}

TEST_F(ConfigTest, LanguageAndTermsDocumentFollowTheLocaleUnlessStored)
{
    struct Case
    {
        const char* lang;
        const char* stored;
        const char* language;
        const char* terms;
    };
    // A stored language wins; an empty one means that the language part of LANG is used, with "en"
    // for C and POSIX. The terms address follows the language less closely: of these cases only
    // "ja" leads to its own document, while "ko" and "zh" lead to the English one.
    const Case cases[]{
        {"ja_JP.UTF-8", "", "ja", "https://service.example.invalid/static/pdf/ja/terms.pdf"},
        {"C", "", "en", "https://service.example.invalid/static/pdf/en/terms.pdf"},
        {"POSIX", "", "en", "https://service.example.invalid/static/pdf/en/terms.pdf"},
        {"ko_KR", "", "ko", "https://service.example.invalid/static/pdf/en/terms.pdf"},
        {"ja_JP.UTF-8", "zh", "zh", "https://service.example.invalid/static/pdf/en/terms.pdf"},
    };
    // One object serves all cases, so the locale has to be looked up at each call; a language
    // remembered from the first case would fail the second.
    auto config = makeConfig();
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.lang);
        ::setenv("LANG", testCase.lang, 1);
        config->setDisplayLanguage(testCase.stored);
        EXPECT_EQ(config->getDisplayLanguage(), testCase.language);
        EXPECT_EQ(config->getTermsDocumentUrl(), testCase.terms);
        EXPECT_EQ(parsedFile()["display_language"], juce::var(testCase.stored)) << "the fallback is not stored";
    }
    ::setenv("LANG", "C", 1);
    // The stored language is still "zh" from the last case, and these three addresses have no
    // language part.
    EXPECT_EQ(config->getApiBaseUrl(), "https://service.example.invalid/api/v1");
    EXPECT_EQ(config->getManualUrl(), "https://service.example.invalid/manual_song/");
    EXPECT_EQ(config->getDownloadUrl(), "https://service.example.invalid/download/");
}

TEST_F(ConfigTest, WithoutAConfiguredServiceEveryAddressIsEmpty)
{
    // The result must be wholly empty, not a bare path such as "/api/v1" that a caller could take
    // for an address.
    Config config(settings, oldSettings, layout, WebConfiguration{});
    EXPECT_EQ(config.getApiBaseUrl(), "");
    EXPECT_EQ(config.getTermsDocumentUrl(), "");
}

TEST_F(ConfigTest, SettingsFolderThatCannotBeMadeKeepsValuesInMemory)
{
    // Both settings folders lie below "Halvern", so a plain file of that name keeps either from
    // being created. Setters must then still work for the life of the object, without an error to
    // the caller.
    ASSERT_TRUE(root.getChildFile("Halvern").replaceWithText("a file where the folder should be"));
    auto config = makeConfig();
    config->setColorMode(1);
    EXPECT_EQ(config->getColorMode(), 1);
    EXPECT_FALSE(file().exists());

    // A default juce::File has an empty path, so here there is no folder to try at all; the value
    // is again kept in memory.
    Config nowhere(juce::File(), juce::File(), layout, web);
    nowhere.setColorMode(1);
    EXPECT_EQ(nowhere.getColorMode(), 1);
}
