// The batch lyric entry: a table of splits per mode and language over the installed dictionaries,
// the hint and layout, the text area's modal state (a press elsewhere only ends the editing), the
// stored split choice, and how long English splitting takes the first and the second time.
#include "editor/properties/LyricEditorComponent.h"
#include "editor/settings/Config.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include "document/EnglishSyllables.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::pumpUntil;

// Puts the editor into a given mode, button and text and returns its split, the common path of the
// table, English and timing tests. It only ever switches a button on, so it relies on the two
// being exclusive. Toggle and text are set without notifications, which leaves splitLyrics to do
// the work; the last test uses real clicks and the Update button instead.
juce::StringArray split(LyricEditorComponent& editor, bool space, int mode, const juce::String& text)
{
    editor.setSplitMode(mode);
    (space ? editor.getSpaceButton() : editor.getModeButton()).setToggleState(true, juce::dontSendNotification);
    editor.getTextEditor().setText(text, false);
    return editor.splitLyrics();
}

// Restores the two settings the panel writes.
struct KeptSettings
{
    // Config is one instance shared by the whole process. Declare this before the editor, so that
    // the old values are put back after the editor is gone.
    KeptSettings()
        : splitMode(Config::getInstance().getLyricEditSplitMode()),
          autoSplit(Config::getInstance().getAutoSplitEnglishLyrics())
    {
    }
    ~KeptSettings()
    {
        Config::getInstance().setLyricEditSplitMode(splitMode);
        Config::getInstance().setAutoSplitEnglishLyrics(autoSplit);
    }
    int splitMode;
    bool autoSplit;
};

juce::String u8(const char* text)
{
    // juce::String takes a plain char pointer as ASCII, so the Japanese, Chinese and Korean
    // literals have to be decoded explicitly.
    return juce::String::fromUTF8(text);
}

} // namespace

TEST(LyricEditorComponent, SplitsAtSpacesOrByTheLanguageRule)
{
    editor_testing::ScopedTheme theme;
    KeptSettings kept;
    LyricEditorComponent editor(100, 0);
    struct Case
    {
        bool space;
        int mode;
        juce::String text;
        juce::StringArray lyrics;
    };
    // At spaces, two in a row leave an empty lyric, the wide space U+3000 separates too, and
    // "\r\n" is one break. In mode 0 a small ゃ joins the character before it, even across a line
    // break. In mode 2 a Latin syllable ends at its digit, so "ni3 hao" loses "hao", while " hao3"
    // keeps its leading space. Mode 3 keeps a space as a lyric but drops a line break. Mode 7
    // yields nothing.
    const Case cases[]{
        {true, 0, "a  b", {"a", "", "b"}},
        {true, 0, u8("夢\u3000希望"), {u8("夢"), u8("希望")}},
        {true, 1, "ka[k,a] sa", {"ka[k,a]", "sa"}},
        {true, 0, "a\r\nb\nc", {"a", "b", "c"}},
        {true, 0, "", {}},
        {false, 0, u8("かー"), {u8("か"), u8("ー")}},
        {false, 0, "A1", {"A", "1"}},
        {false, 0, u8("か\u3000き"), {u8("か"), u8("き")}},
        {false, 0, u8("きゃ き\nゃ"), {u8("きゃ"), u8("きゃ")}},
        {false, 2, "ni3hao3", {"ni3", "hao3"}},
        {false, 2, "ni3 hao", {"ni3"}},
        {false, 2, "3a", {}},
        {false, 2, u8("你好ma5a1"), {u8("你"), u8("好"), "ma5a1"}},
        {false, 2, u8("ni3你 hao3"), {"ni3", u8("你"), " hao3"}},
        {false, 3, u8("가 나"), {u8("가"), " ", u8("나")}},
        {false, 3, u8("가\n나"), {u8("가"), u8("나")}},
        {false, 7, "abc", {}},
    };
    // Joining keeps empty entries visible: "a", "", "b" compares as "a||b".
    for (const auto& c : cases)
        EXPECT_EQ(split(editor, c.space, c.mode, c.text).joinIntoString("|"), c.lyrics.joinIntoString("|"))
            << c.text << " mode " << c.mode;

    // Never more lyrics than notes.
    editor.setStartInfo(3, false);
    // The 3 given to setStartInfo is the cap: five words are cut to three here, and four
    // characters to three below.
    EXPECT_EQ(split(editor, true, 0, "a b c d e"), juce::StringArray({"a", "b", "c"}));
    EXPECT_EQ(split(editor, false, 3, u8("가나다라")).size(), 3);
}

TEST(LyricEditorComponent, EnglishWordsBecomeSyllablesWithContinuationsAndTheSettingIsSet)
{
    editor_testing::ScopedTheme theme;
    KeptSettings kept;
    // Switched off first, so that finding it on after the split proves the split set it.
    Config::getInstance().setAutoSplitEnglishLyrics(false);
    LyricEditorComponent editor(100, 1);
    const auto lyrics = split(editor, false, 1, "beautiful singing a");
    // Only a lower bound, as the dictionary decides the exact syllables. It is an ASSERT because
    // the lines below index into the list.
    ASSERT_GE(lyrics.size(), 5);
    EXPECT_TRUE(Config::getInstance().getAutoSplitEnglishLyrics());
    // Each word: its first syllable plain, the others continued; joined they spell the word.
    juce::StringArray words;
    // Undoes the split: a lyric with a hyphen is added to the last word without it, so "sing",
    // "-ing" would become "singing".
    for (const auto& lyric : lyrics)
    {
        if (lyric.startsWith("-"))
            words.getReference(words.size() - 1) += lyric.substring(1);
        else
            words.add(lyric);
    }
    EXPECT_EQ(words, juce::StringArray({"beautiful", "singing", "a"}));
    EXPECT_EQ(lyrics[0].startsWith("-"), false);
    // The second lyric must continue "beautiful"; the joined words alone would also match if
    // nothing had been split.
    EXPECT_TRUE(lyrics[1].startsWith("-"));

    // The same text in Space mode is three words.
    EXPECT_EQ(split(editor, true, 1, "beautiful singing a").size(), 3);
}

TEST(LyricEditorComponent, EnglishSplitOfAHundredWordsFirstAndSecondTime)
{
    editor_testing::ScopedTheme theme;
    KeptSettings kept;
    LyricEditorComponent editor(1000, 1);
    juce::StringArray words;
    const char* const some[]{"beautiful", "singing",   "tomorrow", "river",  "light",
                             "evening",   "wonderful", "a",        "melody", "together"};
    for (int i = 0; i < 100; ++i)
        words.add(some[i % 10]);
    // The counter may already have moved in an earlier test, so only the difference from here
    // counts.
    const int loads = hvsinger2::EnglishSyllableLoadCount();
    double seconds[2];
    // The first pass includes loading the data if it was not loaded before; the second finds it in
    // place.
    for (double& s : seconds)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_GE(split(editor, false, 1, words.joinIntoString(" ")).size(), 100);
        s = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
    // The data loads at most once, on the first split.
    EXPECT_LE(hvsinger2::EnglishSyllableLoadCount() - loads, 1);
    // The times are recorded and printed but not checked, so a slow machine does not fail the
    // test.
    RecordProperty("first_split_seconds", juce::String(seconds[0], 3).toStdString());
    RecordProperty("second_split_seconds", juce::String(seconds[1], 3).toStdString());
    std::printf("English split of 100 words: first %.3f s, second %.3f s\n", seconds[0], seconds[1]);
}

TEST(LyricEditorComponent, HintLayoutModalTextAreaAndTheStoredChoice)
{
    KeptSettings kept;
    for (const bool dark : {true, false})
    {
        editor_testing::ScopedTheme theme(dark);
        // Must come before the editor is built, which reads the stored choice: 1 starts with the
        // mode button on, 0 stands for Space.
        Config::getInstance().setLyricEditSplitMode(1);
        editor_testing::Backdrop backdrop;
        backdrop.setSize(300, 400);
        LyricEditorComponent editor(12, 0);
        EXPECT_TRUE(editor.getModeButton().getToggleState());
        EXPECT_EQ(editor.getModeButton().getButtonText(), "One note per character");
        EXPECT_EQ(editor.getHintText(), "Set lyrics to start from the first note.\n(Up to 12 notes)");
        backdrop.addAndMakeVisible(editor);
        editor.setBounds(backdrop.getLocalBounds());
        EXPECT_EQ(editor.getTextEditor().getBounds(), juce::Rectangle<int>(5, 84, 290, 259));
        EXPECT_EQ(editor.getSpaceButton().getBounds(), juce::Rectangle<int>(5, 343, 147, 22));
        EXPECT_EQ(editor.getModeButton().getBounds(), juce::Rectangle<int>(152, 343, 147, 22));
        EXPECT_EQ(editor.getUpdateButton().getBounds(), juce::Rectangle<int>(110, 370, 80, 25));

        juce::StringArray received;
        int updates = 0;
        editor.onUpdate = [&](const juce::StringArray& lyrics)
        {
            ++updates;
            received = lyrics;
        };
        editor_testing::WindowDriver driver(backdrop);
        editor_testing::waitForSplash(driver);
        editor_testing::saveScreenshot(driver.snapshot(), dark ? "dark" : "light");

        // Focus puts the text area into the modal state; the first press elsewhere only ends it.
        driver.click(driver.centreOf(editor.getTextEditor()));
        EXPECT_TRUE(editor.getTextEditor().isCurrentlyModal());
        driver.type(u8("かきく"));
        EXPECT_EQ(editor.getTextEditor().getText(), u8("かきく"));
        driver.click(driver.centreOf(editor.getSpaceButton()));
        pumpUntil([&] { return !editor.getTextEditor().isCurrentlyModal(); }, "the modal state to end");
        // Lets anything the press posted arrive, so that a late toggle would show up in the checks
        // below.
        editor_testing::pumpPosted();
        EXPECT_FALSE(editor.getTextEditor().isCurrentlyModal());
        EXPECT_FALSE(editor.getSpaceButton().getToggleState());
        // Nothing modal now: the next press is delivered, and the toggle gives the focus back.
        driver.click(driver.centreOf(editor.getSpaceButton()));
        EXPECT_TRUE(editor.getSpaceButton().getToggleState());
        EXPECT_TRUE(editor.getTextEditor().isCurrentlyModal());
        driver.click(driver.centreOf(editor.getUpdateButton()));
        editor_testing::pumpPosted();
        // The text area was modal again, so this press on Update only ended the editing; the next
        // one delivers.
        EXPECT_EQ(updates, 0);
        driver.click(driver.centreOf(editor.getUpdateButton()));
        EXPECT_EQ(updates, 1);
        // Split at spaces, a text without any is a single lyric.
        EXPECT_EQ(received, juce::StringArray({u8("かきく")}));
        EXPECT_EQ(Config::getInstance().getLyricEditSplitMode(), 0);

        // Without a notification the toggle does not hand the focus back, so the text area stays
        // out of the modal state.
        editor.getModeButton().setToggleState(true, juce::dontSendNotification);
        editor.getUpdateButton().triggerClick();
        // triggerClick only posts the click, so the update has to be waited for.
        pumpUntil([&] { return updates == 2; }, "the update");
        editor_testing::pumpPosted();
        EXPECT_EQ(updates, 2);
        EXPECT_EQ(received, juce::StringArray(u8("か"), u8("き"), u8("く")));
        EXPECT_EQ(Config::getInstance().getLyricEditSplitMode(), 1);

        editor.setStartInfo(5, true);
        EXPECT_EQ(editor.getHintText(), "Set lyrics to start from the selected note.\n(Up to 5 notes)");

        // At 180 pixels and below: no title and no separator, the hint at the top.
        editor.setSize(300, 180);
        // 40 pixels higher than the 84 of the full layout, the room the title took.
        EXPECT_EQ(editor.getTextEditor().getY(), 44);
        const auto background = backdrop.findColour(15);
        const auto image = backdrop.createComponentSnapshot({0, 0, 300, 45});
        // This pixel lies on the separator line: plain background at height 180, colour 21 at 181.
        EXPECT_EQ(image.getPixelAt(293, 39), background);
        // At least one percent of the strip must differ from the background, which shows that the
        // hint is drawn there.
        EXPECT_GT(editor_testing::fractionDiffering(image, {5, 2, 290, 36}, background), 0.01);
        editor.setSize(300, 181);
        const auto titled = backdrop.createComponentSnapshot({0, 0, 300, 45});
        EXPECT_EQ(titled.getPixelAt(293, 39), backdrop.findColour(21));
        // A text area still modal here would swallow the first press of the next round.
        if (editor.getTextEditor().isCurrentlyModal())
            editor.getTextEditor().exitModalState(0);
    }
}
