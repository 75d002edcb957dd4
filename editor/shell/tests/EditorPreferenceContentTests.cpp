// The editor preference page in a tab of a preference dialog, driven through the window's peer by
// clicks and keys, with "config.json" read back after each action.
#include "editor/settings/Translations.h"
#include "editor/shell/EditorPreferenceContent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// A new window receives a few messages of its own first; a click among them can be lost.
// The tests act on a window once JUCE's splash has gone from it and its focus has been taken in.
void settle(WindowDriver& driver)
{
    editor_testing::waitForSplash(driver);
    driver.waitForFocus();
}

// A settings folder of the test's own, removed afterwards.
struct SettingsFolder
{
    SettingsFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("voxtrel-editor-page", "", false)),
          config(folder, folder.getSiblingFile(folder.getFileName() + "-old"))
    {
    }
    ~SettingsFolder() { folder.deleteRecursively(); }

    juce::File file() const { return folder.getChildFile("config.json"); }
    juce::String bytes() const { return file().existsAsFile() ? file().loadFileAsString() : juce::String("<absent>"); }
    // The stored value of `key` in the file itself; void when the file or the key is missing.
    juce::var stored(const char* key) const
    {
        if (!file().existsAsFile())
            return {};
        return juce::JSON::parse(file()).getProperty(key, {});
    }

    juce::File folder;
    Config config;
};

// The preference dialog's tab bar with the page in its "Editor" tab, as the programs show it.
struct PreferenceDialog : juce::Component
{
    PreferenceDialog(Config& config, bool dark) : theme(dark)
    {
        auto content = std::make_unique<EditorPreferenceContent>(config);
        page = &content->getPage();
        tabs.addTab("General", juce::Colours::transparentBlack, new juce::Component(), true);
        tabs.addTab("Editor", juce::Colours::transparentBlack, content.release(), true);
        tabs.setCurrentTabIndex(1);
        addAndMakeVisible(tabs);
        setSize(560, 480);
    }
    ~PreferenceDialog() override { tabs.clearTabs(); }
    void resized() override { tabs.setBounds(getLocalBounds()); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    editor_testing::ScopedTheme theme;
    juce::TabbedComponent tabs{juce::TabbedButtonBar::TabsAtTop};
    EditorViewedContent* page = nullptr;
};

juce::Component* openMenu()
{
    juce::Component* menu = nullptr;
    pumpUntil(
        [&]
        {
            menu = editor_testing::findOnDesktop<juce::Component>([](juce::Component& c)
                                                                  { return c.getName() == "menu" && c.isShowing(); });
            return menu != nullptr;
        },
        "the combo box's menu to show");
    return menu;
}

// Opens the box's menu with a click, moves the highlight by `steps` (down when positive) and chooses
// the highlighted item with Return, all as key presses through the window.
void choose(WindowDriver& driver, juce::ComboBox& box, int steps)
{
    // The open menu highlights the item under the display's pointer: the pointer stands on the box,
    // as a person's does, not over the items it opens onto.
    driver.pointAt(driver.centreOf(box));
    driver.click(driver.centreOf(box));
    auto* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < std::abs(steps); ++i)
        driver.pressKey(juce::KeyPress(steps > 0 ? juce::KeyPress::downKey : juce::KeyPress::upKey));
    driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    pumpUntil(
        []
        {
            return editor_testing::findOnDesktop<juce::Component>(
                       [](juce::Component& c) { return c.getName() == "menu" && c.isShowing(); }) == nullptr;
        },
        "the menu to close");
    // The box reports its new selection asynchronously.
    ASSERT_TRUE(editor_testing::pumpPosted());
}

// Counts the look-and-feel changes that reach a component in another window.
struct Listener : juce::Component
{
    Listener() { setSize(120, 60); }
    void lookAndFeelChanged() override { ++changes; }
    int changes = 0;
};

// Every component the keyboard focus moves to while it lives.
struct FocusLog : juce::FocusChangeListener
{
    FocusLog() { juce::Desktop::getInstance().addFocusChangeListener(this); }
    ~FocusLog() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }
    void globalFocusChanged(juce::Component* c) override
    {
        text << (c == nullptr ? juce::String("none") : juce::String(typeid(*c).name())) << " at "
             << juce::String(juce::Time::getMillisecondCounter()) << "; ";
    }
    juce::String text;
};

} // namespace

TEST(EditorPreferencePage, LaysOutItsControlsAndLabelsInOrder)
{
    SettingsFolder settings;
    EditorViewedContent page(settings.config);
    ASSERT_EQ(page.getWidth(), 530);
    ASSERT_EQ(page.getHeight(), 430);
    EXPECT_EQ(page.getNumChildComponents(), 22);

    struct Row
    {
        juce::Component* control;
        const char* label;
        int top;
    };
    const Row rows[]{{&page.getNumericalDisplayBox(), "Numeral display on Adjustment Screen", 15},
                     {&page.getMiddleCBox(), "Display Middle C As", 45},
                     {&page.getPianoKeySoundBox(), "Tone on Keyboard Presses", 75},
                     {&page.getSoundWhenEditingButton(), "Play Sound When Editing Note", 105},
                     {&page.getClickToEnterButton(), "Click to Enter Note", 135},
                     {&page.getFollowKeySignatureButton(), "Adjust Background and Lyrics to Key Signature", 165},
                     {&page.getInitialLyricEditor(), "Initial Lyrics", 195},
                     {&page.getTimingStatusLineButton(), "Timing Status Line", 285},
                     {&page.getLineDisplayButton(), "Line Display on Adjustment Screen", 255},
                     {&page.getScoreEditBackgroundBox(), "Score Edit Screen", 345},
                     {&page.getAdjustBackgroundBox(), "Adjust Screen", 375}};
    for (int i = 0; i < 11; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE(row.label);
        // Each control, then its label, in the table's order.
        ASSERT_EQ(page.getChildComponent(2 * i), row.control);
        auto* label = dynamic_cast<juce::Label*>(page.getChildComponent(2 * i + 1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getAttachedComponent(), row.control);
        EXPECT_EQ(label->getText(), row.label);
        EXPECT_EQ(label->getJustificationType(), juce::Justification::centredRight);
        EXPECT_EQ(label->getFont().getHeight(), 14.0f);
        EXPECT_EQ(row.control->getBounds(), juce::Rectangle<int>(212, row.top, 292, 22));
        EXPECT_EQ(label->getRight(), 212);
        EXPECT_EQ(label->getY(), row.top);
    }

    // A page too short for all rows cuts the last ones to what is left.
    page.setSize(400, 390);
    EXPECT_EQ(page.getAdjustBackgroundBox().getBounds(), juce::Rectangle<int>(160, 375, 220, 15));
}

TEST(EditorPreferencePage, ShowsStoredValuesAndWritesWhatTheUserChoosesThroughTheWindow)
{
    SettingsFolder settings;
    PreferenceDialog dialog(settings.config, true);
    WindowDriver driver(dialog);
    settle(driver);
    auto& page = *dialog.page;

    // Opening the page on a fresh start writes nothing.
    EXPECT_EQ(settings.bytes(), "<absent>");
    EXPECT_EQ(page.getMiddleCBox().getSelectedId(), 100);
    EXPECT_EQ(page.getNumericalDisplayBox().getSelectedId(), 2);
    EXPECT_EQ(page.getPianoKeySoundBox().getSelectedId(), 2);

    // Choosing the item already selected writes nothing.
    choose(driver, page.getNumericalDisplayBox(), 0);
    EXPECT_EQ(settings.bytes(), "<absent>");

    // Stored 0 shows no selection (the box is refilled on a look-and-feel change); the first item
    // down stores 1.
    settings.config.setPianoKeySoundType(0);
    page.sendLookAndFeelChange();
    EXPECT_EQ(page.getPianoKeySoundBox().getSelectedId(), 0);
    choose(driver, page.getPianoKeySoundBox(), 1);
    ASSERT_TRUE(pumpUntil([&] { return settings.stored("piano_key_sound_type") == juce::var(1); },
                          "\"piano_key_sound_type\" 1"));
    EXPECT_EQ(page.getPianoKeySoundBox().getText(), "sine wave");

    choose(driver, page.getScoreEditBackgroundBox(), 1);
    ASSERT_TRUE(pumpUntil([&] { return settings.stored("score_edit_screen_background_type") == juce::var(1); },
                          "\"score_edit_screen_background_type\" 1"));

    // A toggle writes on every click, also when the stored value stays the same.
    ASSERT_TRUE(page.getClickToEnterButton().getToggleState()); // on by default
    for (const bool expected : {false, true})
    {
        auto& toggle = page.getClickToEnterButton();
        driver.click(driver.centreOf(toggle));
        ASSERT_TRUE(pumpUntil([&] { return toggle.getToggleState() == expected; }, "the toggle to flip"));
        ASSERT_TRUE(pumpUntil([&] { return settings.stored("input_note_on_click") == juce::var(expected); },
                              "\"input_note_on_click\" follows the toggle"));
    }
    // The key absent reads as false; the page still shows on: the click to off writes it anyway.
    auto object = juce::JSON::parse(settings.file());
    object.getDynamicObject()->removeProperty("display_state_line");
    ASSERT_TRUE(settings.file().replaceWithText(juce::JSON::toString(object)));
    page.getTimingStatusLineButton().setToggleState(true, juce::dontSendNotification);
    driver.click(driver.centreOf(page.getTimingStatusLineButton()));
    ASSERT_TRUE(pumpUntil([&] { return settings.stored("display_state_line") == juce::var(false); },
                          "\"display_state_line\" written though unchanged"));
}

TEST(EditorPreferencePage, MiddleCItemsMapToMinusOneZeroAndOne)
{
    SettingsFolder settings;
    settings.config.setDisplayMiddleC(1);
    const auto before = settings.bytes();
    PreferenceDialog dialog(settings.config, false);
    WindowDriver driver(dialog);
    settle(driver);
    auto& box = dialog.page->getMiddleCBox();
    EXPECT_EQ(box.getText(), "C3");
    EXPECT_EQ(settings.bytes(), before);

    choose(driver, box, -2);
    ASSERT_TRUE(pumpUntil([&] { return settings.stored("diplay_middle_c") == juce::var(-1); }, "C5 stores -1"));
    EXPECT_EQ(box.getText(), "C5");
    choose(driver, box, 1);
    ASSERT_TRUE(pumpUntil([&] { return settings.stored("diplay_middle_c") == juce::var(0); }, "C4 stores 0"));
}

TEST(EditorPreferencePage, KeepsTheInitialLyricOnFocusLossReturnAndClosing)
{
    struct Case
    {
        const char* text;
        const char* ending; // "tab": the focus moves on; "return"; "close": the dialog closes
    };
    const Case cases[]{{"  \xe3\x82\x89 ", "tab"}, {"", "tab"}, {"la", "return"}, {"ta ", "close"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.ending) + " \"" + juce::String::fromUTF8(c.text) + "\"");
        const auto text = juce::String::fromUTF8(c.text);
        SettingsFolder settings;
        settings.config.setInitialLyric("old");
        const auto before = settings.bytes();
        auto dialog = std::make_unique<PreferenceDialog>(settings.config, true);
        auto driver = std::make_unique<WindowDriver>(*dialog);
        settle(*driver);
        auto& editor = dialog->page->getInitialLyricEditor();
        ASSERT_EQ(editor.getText(), "old");

        driver->click(driver->centreOf(editor));
        ASSERT_TRUE(pumpUntil([&] { return editor.hasKeyboardFocus(true); }, "the editor's focus"));
        FocusLog log;
        driver->pressKey(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a'));
        driver->pressKey(juce::KeyPress(juce::KeyPress::backspaceKey));
        driver->type(text);
        ASSERT_TRUE(editor_testing::pumpPosted());
        // Nothing took the focus off the editor (a focus loss writes).
        EXPECT_TRUE(log.text.isEmpty()) << log.text;
        ASSERT_EQ(editor.getText(), text);
        EXPECT_EQ(settings.bytes(), before); // typing alone writes nothing

        if (juce::String(c.ending) == "tab")
            driver->pressKey(juce::KeyPress(juce::KeyPress::tabKey));
        else if (juce::String(c.ending) == "return")
            driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        else
        {
            driver.reset();
            dialog.reset();
        }
        ASSERT_TRUE(
            pumpUntil([&] { return settings.stored("initial_lyric") == juce::var(text); }, "the whole text stored"));
        ASSERT_TRUE(editor_testing::pumpPosted());
    }
}

TEST(EditorPreferencePage, TypingAloneWritesNothing)
{
    SettingsFolder settings;
    settings.config.setInitialLyric("old");
    const auto before = settings.bytes();
    {
        EditorViewedContent page(settings.config);
        auto& editor = page.getInitialLyricEditor();
        editor.selectAll();
        editor.insertTextAtCaret(juce::String::fromUTF8("  \xe3\x82\x89 "));
        ASSERT_TRUE(editor_testing::pumpPosted());
        EXPECT_EQ(settings.bytes(), before);
    }
    // A page going while it holds another text keeps it.
    EXPECT_EQ(settings.config.getInitialLyric(), juce::String::fromUTF8("  \xe3\x82\x89 "));
    ASSERT_TRUE(editor_testing::pumpPosted());
}

TEST(EditorPreferencePage, EveryWriteReachesOtherWindowsOnceAndRefillsTheBoxes)
{
    SettingsFolder settings;
    Listener listener;
    WindowDriver other(listener);
    PreferenceDialog dialog(settings.config, true);
    WindowDriver driver(dialog);
    settle(other);
    settle(driver);
    auto& page = *dialog.page;

    listener.changes = 0;
    driver.click(driver.centreOf(page.getLineDisplayButton()));
    ASSERT_TRUE(pumpUntil([&] { return settings.stored("line_display_on_adjust_screen") == juce::var(true); },
                          "the line display written"));
    EXPECT_EQ(listener.changes, 1);

    // Settings changed elsewhere: the refilled boxes show them; middle C keeps its items untouched.
    settings.config.setDisplayModeOfNumericalValues(3);
    settings.config.setScoreEditScreenBackgroundType(1);
    settings.config.setAdjustScreenBackgroundType(1);
    settings.config.setPianoKeySoundType(2);
    const auto before = settings.bytes();
    setDisplayLanguage("ja");
    page.sendLookAndFeelChange();
    ASSERT_TRUE(editor_testing::pumpPosted()); // a late empty selection must write nothing
    EXPECT_EQ(page.getNumericalDisplayBox().getSelectedId(), 4);
    EXPECT_EQ(page.getScoreEditBackgroundBox().getSelectedId(), 2);
    EXPECT_EQ(page.getAdjustBackgroundBox().getSelectedId(), 2);
    EXPECT_EQ(page.getPianoKeySoundBox().getSelectedId(), 2);
    EXPECT_EQ(page.getMiddleCBox().getSelectedId(), 100);
    EXPECT_EQ(page.getMiddleCBox().getItemText(0), "C5");
    EXPECT_EQ(settings.bytes(), before);
    // The labels follow the current translation table.
    auto* label = dynamic_cast<juce::Label*>(page.getChildComponent(13));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), TRANS("Initial Lyrics"));
    setDisplayLanguage("en");
}

TEST(EditorPreferencePage, ScreenshotsInBothThemes)
{
    for (const bool dark : {true, false})
    {
        SettingsFolder settings;
        settings.config.setInitialLyric(juce::String::fromUTF8("\xe3\x82\x89"));
        PreferenceDialog dialog(settings.config, dark);
        WindowDriver driver(dialog);
        settle(driver);
        const auto image = driver.snapshot();
        // The headings are painted in the label colour.
        EXPECT_GT(editor_testing::fractionDiffering(image, {30, 260, 120, 14}, dialog.findColour(15)), 0.02);
        const auto file = editor_testing::screenshotFile();
        const auto target =
            file.getSiblingFile(file.getFileNameWithoutExtension() + (dark ? ".dark.png" : ".light.png"));
        ASSERT_TRUE(target.getParentDirectory().createDirectory().wasOk());
        target.deleteFile();
        juce::FileOutputStream out(target);
        juce::PNGImageFormat png;
        EXPECT_TRUE(out.openedOk() && png.writeImageToStream(image, out));
    }
}
