// The help actions (web documents through the opener, the version and system windows) and the
// preference dialog shown by the main component, driven through the windows' peers.
#include "AppStage.h"

#include "editor/settings/Translations.h"
#include "editor/shell/SystemInfoComponent.h"
#include "editor/shell/VersionInfoContent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <cstdlib>

namespace
{
using editor_testing::pumpUntil;

// The locale variables as given, restored afterwards.
class ScopedLocale
{
public:
    // Clears the three variables before setting LANG, so that an LC_ALL or LC_MESSAGES from the
    // surrounding environment cannot override the locale a test asks for.
    explicit ScopedLocale(const char* lang)
    {
        for (const char* name : names)
        {
            const char* value = std::getenv(name);
            // Copied into a std::string because the pointer from getenv may not outlive the
            // unsetenv that follows. An absent variable is kept as nullopt, distinct from one that
            // is set but empty.
            saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    // Index i of saved belongs to index i of names, as the constructor pushes one entry per name
    // in that order. A variable that was absent is removed again, which also takes away the LANG
    // set here.
    ~ScopedLocale()
    {
        for (size_t i = 0; i < saved.size(); ++i)
            if (saved[i])
                ::setenv(names[i], saved[i]->c_str(), 1);
            else
                ::unsetenv(names[i]);
    }

private:
    // In the order of precedence for messages: LC_ALL wins over LC_MESSAGES, which wins over LANG.
    static constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
};

// Looks the key up in the Japanese table itself, independent of the language in force, so a test
// can compare it with what a window shows. translate returns the key unchanged when the table has
// no entry. Keys are matched case-sensitively.
juce::String japanese(const char* key)
{
    const juce::LocalisedStrings strings(Translations::japaneseText(), false);
    return strings.translate(key);
}

// Counts the mouse presses that reach a component or its children.
struct PressCounter : juce::MouseListener
{
    // Presses on children arrive only if the listener was added with the nested-children flag set
    // to true.
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

TEST(HelpActions, WebDocumentsOpenOnlyAtAnHttpsSite)
{
    // A neutral locale keeps the case with no stored language from depending on the machine that
    // runs the test.
    ScopedLocale locale("C");
    const juce::String site = "https://127.0.0.1:8443";
    struct Case
    {
        juce::String base;
        const char* language; // nullptr: none stored
        bool terms;
        juce::String expected; // empty: the opener is not called
    };
    // The terms are Japanese for exactly "ja"; "JA", "ja-JP" and no stored language all lead to
    // the English document. An empty base or a plain http one must leave the opener uncalled, for
    // the manual and the terms alike.
    const std::vector<Case> cases{
        {site, "en", false, site + "/manual_song/"},
        {site, "ja", true, site + "/static/pdf/ja/terms.pdf"},
        {site, "en", true, site + "/static/pdf/en/terms.pdf"},
        {site, "JA", true, site + "/static/pdf/en/terms.pdf"},
        {site, "ja-JP", true, site + "/static/pdf/en/terms.pdf"},
        {site, nullptr, true, site + "/static/pdf/en/terms.pdf"},
        {{}, "ja", true, {}},
        {{}, "en", false, {}},
        {"http://127.0.0.1:8443", "en", false, {}},
        {"http://127.0.0.1:8443", "ja", true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.base + " " + (c.language ? c.language : "(none)") + (c.terms ? " terms" : " manual"));
        // A fresh stage per case, so the recorded addresses start empty and a count of one means
        // this case's call.
        app_testing::Stage stage;
        WebConfiguration web;
        web.baseUrl = c.base;
        // Put in place before services() is called below, so that the main component is built with
        // the base address of this case.
        stage.config = std::make_unique<Config>(stage.root.getChildFile("settings"), stage.root.getChildFile("old"),
                                                FolderLayout::process(), web);
        stage.config->setSendReport(false);
        if (c.language != nullptr)
            stage.config->setDisplayLanguage(c.language);
        MainComponent main(&stage.commands, false, stage.services());
        if (c.terms)
            main.ViewTermsOfUse();
        else
            main.ViewManual();
        if (c.expected.isEmpty())
            EXPECT_TRUE(stage.dialogs.addresses.empty());
        else
        {
            // Fatal on failure, since the next line indexes the first element.
            ASSERT_EQ(stage.dialogs.addresses.size(), 1u);
            // Passing true includes the query parameters in the text, so an address with an
            // unexpected query would not match.
            EXPECT_EQ(stage.dialogs.addresses[0].toString(true), c.expected);
        }
    }
    // The display language outlives the stages made in the loop, so it is set back to English for
    // the tests that follow.
    setDisplayLanguage("en");
}

// Clicks the same spot on the status bar twice, once while the dialog is modal and once after
// Escape. The second click being counted shows that the first was held back by the modal state and
// did not simply miss its target.
TEST(HelpActions, TheVersionWindowIsModalUntilEscapeAndForgottenWhenClosed)
{
    app_testing::Stage stage;
    auto& window = stage.open();
    editor_testing::waitForSplash(window);
    auto& main = stage.main();
    PressCounter counter;
    // The true flag makes presses on children count as well, which the click on the status bar
    // relies on.
    main.addMouseListener(&counter, true);
    const auto mainDriver = editor_testing::WindowDriver::forDesktopWindow(window);

    main.ShowVersionInformation();
    auto* dialog = main.getHelpDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_EQ(dialog->getName(), "Version information");
    EXPECT_FALSE(dialog->isResizable());
    EXPECT_FALSE(dialog->isUsingNativeTitleBar());
    EXPECT_EQ(dialog->getBackgroundColour(), juce::Colours::lightgrey);
    auto* content = dynamic_cast<VersionInfoContent*>(dialog->getContentComponent());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getWidth(), 300);
    EXPECT_EQ(content->getHeight(), 200);
    EXPECT_EQ(juce::StringArray::fromLines(content->getLabel().getText())[0], "Voxtrel Version 1.12.2.1");
    EXPECT_EQ(dialog->getBounds().getCentre(), main.getScreenBounds().getCentre());
    pumpUntil([&] { return dialog->isShowing(); }, "the version window");
    editor_testing::saveScreenshot(dialog->createComponentSnapshot(dialog->getLocalBounds()));

    mainDriver->click(mainDriver->centreOf(*main.getStatusBar()));
    EXPECT_EQ(counter.presses, 0) << "a click on the main window while the dialog is modal";

    const auto dialogDriver = editor_testing::WindowDriver::forDesktopWindow(*dialog);
    dialogDriver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
    // Escape travels through the window's peer, so the closing has to be waited for. A null
    // getHelpDialog also shows that the main component has dropped its pointer.
    pumpUntil([&] { return main.getHelpDialog() == nullptr; }, "the version window closed by Escape");
    mainDriver->click(mainDriver->centreOf(*main.getStatusBar()));
    EXPECT_EQ(counter.presses, 1);
    // The counter is declared after the stage and so destroyed before it; left registered, it
    // would be a dangling listener on the main component.
    main.removeMouseListener(&counter);
}

TEST(HelpActions, TheSystemWindowHasNoPluginTypeOrHostLine)
{
    app_testing::Stage stage;
    auto& window = stage.open();
    auto& main = stage.main();
    main.ShowSystemInformation();
    auto* dialog = main.getHelpDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_EQ(dialog->getName(), "System information");
    EXPECT_FALSE(dialog->isResizable());
    auto* content = dynamic_cast<SystemInfoComponent*>(dialog->getContentComponent());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getBounds().getWidth(), 500);
    EXPECT_EQ(content->getBounds().getHeight(), 400);
    EXPECT_EQ(dialog->getBounds().getCentre(), window.getScreenBounds().getCentre());
    const auto report = content->getEditor().getText();
    EXPECT_TRUE(report.contains("Version:    1.12.2.1"));
    EXPECT_FALSE(report.contains("PluginType:"));
    EXPECT_FALSE(report.contains("Host:"));
    // Deletes the window directly instead of closing it through the peer. The pointer held by the
    // main component must be null at once, with no messages pumped in between.
    delete dialog;
    EXPECT_EQ(main.getHelpDialog(), nullptr);
}

// Each test gets its own fixture object and therefore its own stage. A test opens the stage before
// calling show(), which needs the main component.
class PreferenceDialogTest : public ::testing::Test
{
protected:
    // Opens the dialog and returns its page once the window is showing. The reference must not be
    // used after closeDialog(); call show() again for a new one. Fatal gtest assertions are not
    // possible here because the function returns a value.
    PreferenceComponent& show()
    {
        stage.main().ShowPreferenceDialog();
        auto* dialog = stage.main().getPreferenceDialog();
        EXPECT_NE(dialog, nullptr);
        pumpUntil([&] { return dialog->isShowing(); }, "the preference dialog");
        // The new window takes clicks once its focus (and the configure before it) has come from the
        // display and been handled.
        if (dialog != nullptr)
        {
            EXPECT_TRUE(editor_testing::WindowDriver::forDesktopWindow(*dialog)->waitForFocus());
        }
        return *stage.main().getPreferenceComponent();
    }
    void closeDialog()
    {
        delete stage.main().getPreferenceDialog();
        EXPECT_EQ(stage.main().getPreferenceDialog(), nullptr);
    }
    // Reads the file from disk each time, so comparing two results tells whether something was
    // written in between. A file that cannot be read gives an empty string.
    juce::String configText() const { return stage.settingsFile("config.json").loadFileAsString(); }
    // The settings file holding only what a test gives.
    void storeOnly(const juce::String& json) { ASSERT_TRUE(stage.settingsFile("config.json").replaceWithText(json)); }

    // Some tests switch the language, and that would carry over into the next test.
    void TearDown() override { setDisplayLanguage("en"); }

    app_testing::Stage stage;
};

// A stored language wins over the locale, and the locale counts only when nothing is stored. An
// unsupported stored value such as "fr" gives English even under a Japanese locale, so it does not
// fall back to the locale.
TEST_F(PreferenceDialogTest, TheLanguageShownIsTheOneInForceAndShowingWritesNothing)
{
    struct Case
    {
        const char* lang;
        const char* stored; // nullptr: none
        const char* shown;
    };
    const Case cases[]{
        {"C", nullptr, "English"},
        {"ja_JP.UTF-8", nullptr, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {"C", "zh", "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87"},
        {"ja_JP.UTF-8", "fr", "English"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.lang) + " " + (c.stored ? c.stored : "(none)"));
        ScopedLocale locale(c.lang);
        stage.open();
        // Written after the stage has opened, so the "zh" case passes only if the stored language
        // is read later than that.
        storeOnly(c.stored ? juce::String("{\"send_report\": false, \"display_language\": \"") + c.stored + "\"}"
                           : juce::String("{\"send_report\": false}"));
        // Taken after the file was replaced and before the dialog is shown, so a difference can
        // only come from showing the page.
        const auto before = configText();
        auto& preferences = show();
        // Whatever showing posted (a change that could be stored) has run.
        editor_testing::pumpPosted();
        // The expected names are given as UTF-8 bytes and must be wrapped as such, because a plain
        // char pointer is not read as UTF-8 by juce::String.
        EXPECT_EQ(preferences.getGeneralContent().getLanguageBox().getText(), juce::CharPointer_UTF8(c.shown));
        EXPECT_EQ(configText(), before);
        closeDialog();
        // The fixture's stage is shared by the cases, so it is closed to let the next one open
        // under its own locale.
        stage.close();
    }
}

TEST_F(PreferenceDialogTest, PickingJapaneseTranslatesThePageAndTheTitleAtOnce)
{
    stage.open();
    auto& preferences = show();
    auto& general = preferences.getGeneralContent();
    EXPECT_EQ(stage.main().getPreferenceDialog()->getName(), "Preference");
    // Item id 1 is Japanese. The synchronous notification runs the page's handler before the call
    // returns, so the checks below need no pumping.
    general.getLanguageBox().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(stage.config->getDisplayLanguage(), "ja");
    EXPECT_EQ(general.getLabelOf(general.getLanguageBox()).getText(), japanese("Display Language"));
    EXPECT_EQ(general.getLabelOf(general.getWheelButton(2)).getText(), japanese("Reverse vertical zoom direction"));
    EXPECT_EQ(stage.main().getPreferenceDialog()->getName(), japanese("Preference"));
    // Storing the language must leave the other settings as they were, both in the configuration
    // object and in the file.
    EXPECT_FALSE(stage.config->getSendReport());
    EXPECT_TRUE(configText().contains("\"send_report\": false"));
    // The same language again stores nothing.
    const auto before = configText();
    general.getLanguageBox().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(configText(), before);
}

TEST_F(PreferenceDialogTest, AutoScrollOffDisablesTheScrollModeAndKeepsItsChoice)
{
    auto& window = stage.open();
    editor_testing::waitForSplash(window);
    // Set before the page is built. Item ids start at 1, since 0 means no selection in a ComboBox,
    // so stored mode 1 appears as id 2 below.
    stage.config->setAutoScrollMode(1);
    auto& general = show().getGeneralContent();
    const auto driver = editor_testing::WindowDriver::forDesktopWindow(*stage.main().getPreferenceDialog());
    driver->waitForFocus();
    ASSERT_TRUE(general.getScrollModeBox().isEnabled());
    // Off first, then on again: the toggle has to start in the on state, which the enabled scroll
    // mode box above reflects.
    for (const bool on : {false, true})
    {
        auto& toggle = general.getAutoScrollButton();
        // Apart by more than a double-click's time.
        driver->passDoubleClickTime();
        driver->click(driver->centreOf(toggle));
        // Fatal, because a click that never arrived would leave the next pass starting from the
        // wrong state.
        ASSERT_TRUE(pumpUntil([&] { return toggle.getToggleState() == on; }, "the auto-scroll toggle to flip"));
        pumpUntil([&] { return stage.config->getNeedAutoScroll() == on; }, "the auto-scroll toggle");
        EXPECT_EQ(general.getScrollModeBox().isEnabled(), on);
        // Still id 2 in both passes: disabling the box must neither clear nor reset the choice.
        EXPECT_EQ(general.getScrollModeBox().getSelectedId(), 2);
    }
}

TEST_F(PreferenceDialogTest, TheColourThemeRepaintsBothWindowsAndRebuildsTheAudioTabInPlace)
{
    auto& window = stage.open();
    editor_testing::waitForSplash(window);
    auto& preferences = show();
    const auto mainBefore = window.createComponentSnapshot(window.getLocalBounds());
    // The old selector is deleted (its address may well be reused by the new one).
    juce::Component::SafePointer<juce::Component> selectorBefore(&preferences.getDeviceSelector());
    auto* dialog = stage.main().getPreferenceDialog();
    editor_testing::saveScreenshot(dialog->createComponentSnapshot(dialog->getLocalBounds()), "dark");

    // Item id 2 stands for stored mode 1, the same offset of one as in the scroll mode box.
    preferences.getGeneralContent().getColourThemeBox().setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(stage.config->getColorMode(), 1);
    EXPECT_EQ(preferences.getCurrentTabIndex(), 0);
    EXPECT_EQ(preferences.getTabNames()[2], "Audio");
    // A SafePointer turns null when its component is deleted, so this proves that the selector was
    // rebuilt and not merely recoloured.
    EXPECT_EQ(selectorBefore, nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioDeviceSelectorComponent*>(preferences.getTabContentComponent(2)), nullptr);
    EXPECT_EQ(preferences.getTabBackgroundColour(1), juce::Colour(0xFFFAFAFA));
    const auto mainAfter = window.createComponentSnapshot(window.getLocalBounds());
    // More than a tenth of the main window must differ, so a few changed details are not enough to
    // pass.
    EXPECT_GT(editor_testing::fractionDiffering(mainBefore, mainAfter, mainAfter.getBounds()), 0.1);
    editor_testing::saveScreenshot(dialog->createComponentSnapshot(dialog->getLocalBounds()), "light");

    // A change that reaches the dialog while the Audio tab is in front keeps it in front.
    preferences.setCurrentTabIndex(2);
    // Aimed at the selector built by the theme change, so that a null afterwards shows a second
    // rebuild.
    selectorBefore = &preferences.getDeviceSelector();
    dialog->sendLookAndFeelChange();
    EXPECT_EQ(preferences.getCurrentTabIndex(), 2);
    EXPECT_EQ(selectorBefore, nullptr);
    EXPECT_TRUE(preferences.getDeviceSelector().isShowing());
    // An unchanged count shows that the rebuilt tab replaced the old one and was not added beside
    // it.
    EXPECT_EQ(preferences.getNumTabs(), 4);
}

// The page opens with its toggles off. With true, true, true stored behind it, a click on the
// first leaves the page showing true, false, false, and these three values replace the stored
// ones.
TEST_F(PreferenceDialogTest, OneWheelToggleWritesAllThreeAndReopeningShowsEveryStoredValue)
{
    auto& window = stage.open();
    editor_testing::waitForSplash(window);
    auto& general = show().getGeneralContent();
    // Stored behind the page's back: the click writes what the three toggles show.
    stage.config->setMouseWheelDirection(true, true, true);
    const auto driver = editor_testing::WindowDriver::forDesktopWindow(*stage.main().getPreferenceDialog());
    driver->click(driver->centreOf(general.getWheelButton(0)));
    // The stored first flag is true already: the toggle itself tells that the click has arrived.
    pumpUntil([&] { return general.getWheelButton(0).getToggleState(); }, "the wheel toggle");
    // Start values opposite to the expected ones, so a getter that left them untouched would fail
    // the checks.
    bool flags[3] = {false, true, true};
    stage.config->getMouseWheelDirection(flags[0], flags[1], flags[2]);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_FALSE(flags[2]);

    // Set while the old page is still open, then read back through a new one. The middle wheel
    // flag alone is true, so swapped flags would show.
    stage.config->setMouseWheelDirection(false, true, false);
    stage.config->setColorMode(1);
    stage.config->setDisplayLanguage("zh");
    stage.config->setSendReport(true);
    stage.config->setNeedAutoScroll(false);
    stage.config->setAutoScrollMode(1);
    closeDialog();
    // The earlier reference belongs to the closed dialog, so the page is fetched anew.
    auto& reopened = show().getGeneralContent();
    EXPECT_EQ(reopened.getLanguageBox().getSelectedId(), 3);
    EXPECT_EQ(reopened.getColourThemeBox().getSelectedId(), 2);
    EXPECT_TRUE(reopened.getSendReportButton().getToggleState());
    EXPECT_FALSE(reopened.getAutoScrollButton().getToggleState());
    EXPECT_FALSE(reopened.getScrollModeBox().isEnabled());
    // The stored scroll mode is shown even though the box is disabled by auto-scroll being off.
    EXPECT_EQ(reopened.getScrollModeBox().getSelectedId(), 2);
    EXPECT_FALSE(reopened.getWheelButton(0).getToggleState());
    EXPECT_TRUE(reopened.getWheelButton(1).getToggleState());
    EXPECT_FALSE(reopened.getWheelButton(2).getToggleState());
}

TEST_F(PreferenceDialogTest, TheLayoutFollowsThePageWidth)
{
    stage.open();
    auto& general = show().getGeneralContent();
    general.setSize(500, 400);
    // On a page 500 wide the controls start at 200 and are 275 wide, which leaves a margin of 25
    // on the right.
    const int x = 200, width = 275;
    // Top edges step by 30 within a group, as in 15, 45, 75, with a larger gap before the next
    // group, as from 75 to 157 and from 187 to 247.
    const std::pair<juce::Component*, int> rows[]{
        {&general.getLanguageBox(), 15},       {&general.getColourThemeBox(), 45}, {&general.getSendReportButton(), 75},
        {&general.getAutoScrollButton(), 157}, {&general.getScrollModeBox(), 187}, {&general.getWheelButton(0), 247},
        {&general.getWheelButton(1), 277},     {&general.getWheelButton(2), 307},
    };
    for (const auto& [control, y] : rows)
        EXPECT_EQ(control->getBounds(), juce::Rectangle<int>(x, y, width, 22)) << y;
    // The label ends exactly where its control begins.
    EXPECT_EQ(general.getLabelOf(general.getLanguageBox()).getRight(), x);
}

TEST_F(PreferenceDialogTest, AShortcutChangeAndTheResetRewriteTheKeyMappingFile)
{
    stage.open();
    auto& preferences = show();
    const auto file = stage.settingsFile("standalone_keymap.xml");
    const juce::KeyPress changed('z', juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, 0);
    auto& editor = preferences.getKeyMappingEditor();
    editor.getMappings().addKeyPress(8206, changed);
    const auto description = changed.getTextDescription();
    // The mapping set announces changes asynchronously, so the file is polled until the key's text
    // description turns up in it.
    pumpUntil([&] { return file.loadFileAsString().contains(description); }, "the changed key in the file");

    juce::TextButton* reset = nullptr;
    // Depth-first search that keeps the first TextButton it meets, so the reset button has to come
    // before any other in child order. A std::function is used because the lambda calls itself.
    std::function<void(juce::Component&)> find = [&](juce::Component& c)
    {
        if (auto* b = dynamic_cast<juce::TextButton*>(&c); b != nullptr && reset == nullptr)
            reset = b;
        for (auto* child : c.getChildren())
            find(*child);
    };
    find(editor);
    ASSERT_NE(reset, nullptr);
    // triggerClick only posts the click, so the question is looked for while messages are being
    // pumped.
    reset->triggerClick();
    juce::AlertWindow* confirm = nullptr;
    pumpUntil(
        [&]
        {
            confirm = editor_testing::findOnDesktop<juce::AlertWindow>();
            return confirm != nullptr;
        },
        "the reset question");
    // Ends the question with result 1, the answer that lets the reset go ahead, without clicking a
    // button.
    confirm->exitModalState(1);
    pumpUntil([&] { return !file.loadFileAsString().contains(description); }, "the defaults in the file");
    // Zero means that no command has this key, so the reset reached the live mappings as well as
    // the file.
    EXPECT_EQ(stage.commands.getKeyMappings()->findCommandForKeyPress(changed), 0);
}

} // namespace
