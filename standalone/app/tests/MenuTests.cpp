// The menu bar of the main window, opened by a click on its names and driven by the arrow and Return
// keys through the window's peer: the items of the four menus, the texts and ticks that follow the
// project, the recent files (with the question before unsaved work goes) and every export and help item.
#include "AppStage.h"

#include "editor/settings/Translations.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "standalone/app/ApplicationMenus.h"

namespace
{
using app_testing::Stage;
using editor_testing::pumpUntil;

constexpr int kYes = 1;
constexpr int kNo = 2;
constexpr int kCancel = 0;

struct Row
{
    juce::String text;
    int id; // 0: a separator; -1: an action item
    bool enabled = true;
    bool ticked = false;
    std::vector<Row> sub = {};
};

std::vector<Row> rowsOf(const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            rows.push_back({"", 0, false});
        else
            rows.push_back({item.text, item.itemID, item.isEnabled, item.isTicked,
                            item.subMenu != nullptr ? rowsOf(*item.subMenu) : std::vector<Row>{}});
    }
    return rows;
}

void expectRows(const std::vector<Row>& actual, const std::vector<Row>& expected, const juce::String& where)
{
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE(where + " item " + juce::String((int)i) + " " + expected[i].text);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].id, expected[i].id);
        if (expected[i].id != 0)
        {
            EXPECT_EQ(actual[i].enabled, expected[i].enabled);
            EXPECT_EQ(actual[i].ticked, expected[i].ticked);
        }
        expectRows(actual[i].sub, expected[i].sub, where + " > " + expected[i].text);
    }
}

juce::String trackName(Stage& stage)
{
    return stage.controller().GetTrackRecords().at(0).name;
}

juce::String translated(const char* language, const char* key)
{
    const juce::LocalisedStrings strings(
        juce::String(language) == "ja" ? Translations::japaneseText() : Translations::chineseText(), false);
    return strings.translate(key);
}

// The program's window with its menu bar on screen, in a theme and display language, and a driver on its
// peer; the web documents live at an https site that the opener fake only records.
class MenuStage
{
public:
    explicit MenuStage(bool dark = true, const char* language = "en")
    {
        WebConfiguration web;
        web.baseUrl = "https://127.0.0.1:8443";
        stage.config = std::make_unique<Config>(stage.root.getChildFile("settings"), stage.root.getChildFile("old"),
                                                FolderLayout::process(), web);
        stage.config->setSendReport(false);
        stage.config->setDisplayLanguage(language);
        stage.config->setColorMode(dark ? 0 : 1);
        stage.open();
        editor_testing::waitForSplash(*stage.window);
        driver = editor_testing::WindowDriver::forDesktopWindow(*stage.window);
        stage.waitForSongTracks();
    }
    ~MenuStage()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor_testing::pumpFor(juce::RelativeTime::milliseconds(50));
        driver.reset();
    }

    MainComponent& main() { return stage.main(); }
    std::vector<Row> rows(int index) { return rowsOf(stage.window->getMenuForIndex(index, {})); }

    // A click on the menu's name in the bar; returns the open menu's window.
    juce::Component& open(int index)
    {
        auto* bar = stage.window->getMenuBarComponent();
        EXPECT_NE(bar, nullptr);
        auto* item = bar->getChildComponent(index);
        EXPECT_NE(item, nullptr);
        const auto centre = item->getBounds().getCentre();
        // A person's pointer comes over the name before it presses there, the display's pointer too:
        // an open menu bar follows the display's pointer when the display's own crossing events come
        // (a closed dialog's), and one left over another name would open that name's menu.
        const auto at = driver->toWindow(*bar, centre.toFloat());
        const auto menuOpen = [] { return juce::Component::getCurrentlyModalComponent() != nullptr; };
        // A menu that finds no window of the program focused closes itself at once: the program's window
        // has the focus first (a closed dialog's focus events taken in), as after a person's click into it.
        driver->waitForFocus();
        driver->pointAt(at);
        driver->click(at);
        pumpUntil(menuOpen, "the menu to open");
        return *juce::Component::getCurrentlyModalComponent();
    }

    // Opens menu `index` and chooses its `item`-th choosable item (disabled items and separators are
    // skipped as the Down key skips them) with Return; with `subItem`, that item's submenu is opened with
    // Right and its row `subItem` clicked.
    void choose(int index, int item, int subItem = -1)
    {
        juce::Component::SafePointer<juce::Component> menu(&open(index));
        for (int i = 0; i <= item; ++i)
            driver->pressKey(juce::KeyPress(juce::KeyPress::downKey));
        if (subItem < 0)
        {
            driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
            pumpUntil([&menu] { return menu == nullptr; }, "the menu to close");
            // A command item is invoked by a message posted as the menu closes.
            editor_testing::pumpPosted();
        }
        else
        {
            // The submenu opens from the keys; its row is then carried out as the menu bar carries out a
            // chosen row (JUCE's submenus follow the system pointer, which a test cannot move reliably).
            driver->pressKey(juce::KeyPress(juce::KeyPress::rightKey));
            editor_testing::pumpFor(juce::RelativeTime::milliseconds(50));
            juce::PopupMenu::dismissAllActiveMenus();
            pumpUntil([&menu] { return menu == nullptr; }, "the menu to close");
            const auto built = stage.window->getMenuForIndex(index, {});
            int choosable = -1;
            for (juce::PopupMenu::MenuItemIterator it(built); it.next();)
            {
                const auto& entry = it.getItem();
                const bool stops = entry.subMenu != nullptr ? entry.subMenu->containsAnyActiveItems()
                                                            : entry.isEnabled && !entry.isSeparator;
                if (stops && ++choosable == item)
                {
                    EXPECT_NE(entry.subMenu, nullptr);
                    int rowIndex = 0;
                    for (juce::PopupMenu::MenuItemIterator row(*entry.subMenu); row.next(); ++rowIndex)
                        if (rowIndex == subItem)
                        {
                            if (row.getItem().action != nullptr)
                                row.getItem().action();
                            else
                                stage.window->menuItemSelected(row.getItem().itemID, index);
                        }
                    break;
                }
            }
        }
        editor_testing::pumpPosted();
    }

    Stage stage;
    std::unique_ptr<editor_testing::WindowDriver> driver;
};

// File menu positions among the choosable items.
constexpr int kImportItem = 4;
constexpr int kExportItem = 5;
constexpr int kRecentItem = 6;

// The place of the item named `text` among the items the Down key stops at.
int choosableIndex(const std::vector<Row>& rows, const juce::String& text)
{
    int index = 0;
    for (const auto& row : rows)
    {
        if (row.text == text)
            return index;
        if (row.id != 0 ? row.enabled : !row.sub.empty())
            ++index;
    }
    ADD_FAILURE() << "no item " << text;
    return -1;
}

// Saves the project to `file` through Save As.
void saveAs(Stage& stage, const juce::File& file)
{
    stage.dialogs.replyToNextFileChooser({file});
    bool written = false;
    stage.main().SaveSolution(true, [&written](bool w) { written = w; });
    ASSERT_TRUE(written);
}

TEST(Menus, TheFourMenusHoldTheirItemsAndFollowTheProject)
{
    MenuStage menus;
    const std::vector<Row> exportRows{{"Audio Mixdown...", -1},
                                      {"", 0},
                                      {"ZQX Project...", -1},
                                      {"MIDI...", -1},
                                      {"Mobile Project (.hvmsln)...", -1},
                                      {"", 0},
                                      {"Song Track (.hvsprj)...", -1},
                                      {"ZQXT Project...", -1},
                                      {"MusicXML...", -1},
                                      {"WAV...", -1}};
    expectRows(menus.rows(ApplicationMenus::file),
               {{"New Project", 8195},
                {"Open...", 8196},
                {"", 0},
                {"Save", 8193},
                {"Save As...", 8194},
                {"", 0},
                {"Import...", -1},
                {"Export", 0, true, false, exportRows},
                {"", 0},
                {"Open Recent", 0},
                {"", 0},
                {"Quit", -1}},
               "File");
    // No Deselect All; nothing to undo or redo yet.
    expectRows(menus.rows(ApplicationMenus::edit),
               {{"Undo ", 4104, false},
                {"Redo ", 4105, false},
                {"", 0},
                {"Cut", 4099},
                {"Copy", 4100},
                {"Paste", 4101},
                {"Delete", 4098},
                {"Select All", 4102},
                {"", 0},
                {"Preference", -1}},
               "Edit");
    expectRows(menus.rows(ApplicationMenus::transport),
               {{"Play/Stop", 8197},
                {"Stop", 8198},
                {"Return to Start Position when Stopped", 8200, true, menus.stage.config->getReturnToStartPosition()},
                {"", 0},
                {"Loop", 8201},
                {"", 0},
                {"Return to Zero", 8199}},
               "Transport");
    expectRows(menus.rows(ApplicationMenus::help),
               {{"Check for Update", -1},
                {"", 0},
                {"View Manual", -1},
                {"Terms of Use", -1},
                {"System information", -1},
                {"About Voxtrel", -1}},
               "Help");
    EXPECT_TRUE(menus.rows(4).empty());

    // A rename, undone and redone from the Edit menu, names its transaction.
    menus.stage.controller().SetTrackName(0, "Lead");
    auto edit = menus.rows(ApplicationMenus::edit);
    EXPECT_EQ(edit[0].text, "Undo Change Track Name");
    EXPECT_TRUE(edit[0].enabled);
    EXPECT_EQ(edit[1].text, "Redo ");
    menus.choose(ApplicationMenus::edit, 0);
    EXPECT_TRUE(pumpUntil([&menus] { return trackName(menus.stage) != "Lead"; }, "the rename undone"));
    edit = menus.rows(ApplicationMenus::edit);
    EXPECT_EQ(edit[0].text, "Undo ");
    EXPECT_FALSE(edit[0].enabled);
    EXPECT_EQ(edit[1].text, "Redo Change Track Name");
    EXPECT_TRUE(edit[1].enabled);
    menus.choose(ApplicationMenus::edit, 0); // Redo, the only enabled command of the two
    EXPECT_TRUE(pumpUntil([&menus] { return trackName(menus.stage) == "Lead"; }, "the rename redone"));
}

TEST(Menus, TransportTicksFollowTheSettingAndTheLoop)
{
    MenuStage menus;
    auto& config = *menus.stage.config;
    const auto returnTick = [&menus] { return menus.rows(ApplicationMenus::transport)[2].ticked; };
    const auto loopTick = [&menus] { return menus.rows(ApplicationMenus::transport)[4].ticked; };

    for (int i = 0; i < 3; ++i)
    {
        const bool before = config.getReturnToStartPosition();
        EXPECT_EQ(returnTick(), before);
        menus.driver->pressKey(juce::KeyPress('*'));
        editor_testing::pumpPosted();
        ASSERT_NE(config.getReturnToStartPosition(), before) << "the key toggles the setting";
        EXPECT_EQ(returnTick(), !before) << "right after the key";
    }

    // Loop over an empty range stays off; over a range it goes on and off again.
    auto& controller = menus.stage.controller();
    auto range = controller.GetLoopRange();
    range.end = range.start;
    controller.SetLoopRange(range);
    menus.choose(ApplicationMenus::transport, 3);
    EXPECT_FALSE(controller.GetPlayHead().isLooping());
    EXPECT_FALSE(loopTick());
    range.end.value = range.start.value + 2.0;
    controller.SetLoopRange(range);
    menus.choose(ApplicationMenus::transport, 3);
    EXPECT_TRUE(controller.GetPlayHead().isLooping());
    EXPECT_TRUE(loopTick());
    menus.choose(ApplicationMenus::transport, 3);
    EXPECT_FALSE(loopTick());
}

TEST(Menus, TextsFollowTheDisplayLanguage)
{
    for (const char* language : {"ja", "zh"})
    {
        SCOPED_TRACE(language);
        MenuStage menus(true, language);
        EXPECT_EQ(menus.stage.window->getMenuBarNames()[0], translated(language, "File"));
        const auto transport = menus.rows(ApplicationMenus::transport);
        EXPECT_EQ(transport[0].text, translated(language, "Play") + "/" + translated(language, "Stop"));
        menus.stage.controller().SetTrackName(0, "Lead");
        EXPECT_EQ(menus.rows(ApplicationMenus::edit)[0].text,
                  translated(language, "Undo") + " " + translated(language, "Change Track Name"));
        // The format names stay as they are; the words around them are translated.
        EXPECT_EQ(menus.rows(ApplicationMenus::file)[7].sub[2].text, "ZQX " + translated(language, "Project") + "...");
    }
}

// The keys beside the menu items read as a person names them, never as JUCE's key descriptions.
TEST(Menus, ShortcutsReadAsKeysArePrinted)
{
    MenuStage menus;
    juce::StringArray seen;
    for (int index : {ApplicationMenus::file, ApplicationMenus::edit, ApplicationMenus::transport})
    {
        const auto menu = menus.stage.window->getMenuForIndex(index, {});
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const auto& text = it.getItem().shortcutKeyDescription;
            if (text.isEmpty())
                continue;
            seen.add(it.getItem().text + ": " + text);
            for (const char* raw : {"spacebar", "numpad", "shortcut:", "ctrl + ", "cursor"})
                EXPECT_FALSE(text.containsIgnoreCase(raw)) << it.getItem().text << ": " << text;
            EXPECT_FALSE(text.endsWithChar(',')) << it.getItem().text << ": " << text;
        }
    }
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.joinIntoString("\n").contains("Play/Stop: Space")) << seen.joinIntoString("\n");
    EXPECT_TRUE(seen.joinIntoString("\n").contains("Save: Ctrl+S")) << seen.joinIntoString("\n");
}

// The four menus open, for a person to look at, in both themes and in Japanese and Chinese.
TEST(Menus, Screenshots)
{
    const struct
    {
        bool dark;
        const char* language;
    } looks[]{{true, "en"}, {false, "en"}, {true, "ja"}, {false, "zh"}};
    for (const auto& look : looks)
    {
        MenuStage menus(look.dark, look.language);
        menus.stage.controller().SetTrackName(0, "Lead");
        for (int index = 0; index < 4; ++index)
        {
            juce::Component::SafePointer<juce::Component> shown(&menus.open(index));
            // The menu is still open once what its opening posted has arrived.
            ASSERT_TRUE(editor_testing::pumpPosted());
            ASSERT_NE(shown, nullptr);
            auto& popup = *shown;
            const auto bar =
                menus.stage.window->createComponentSnapshot(menus.stage.window->getMenuBarComponent()->getBounds());
            const auto picture = popup.createComponentSnapshot(popup.getLocalBounds());
            juce::Image both(juce::Image::ARGB, juce::jmax(bar.getWidth(), picture.getWidth()),
                             bar.getHeight() + picture.getHeight(), true);
            {
                juce::Graphics g(both);
                g.drawImageAt(bar, 0, 0);
                g.drawImageAt(picture, 0, bar.getHeight());
            }
            const char* names[]{"file", "edit", "transport", "help"};
            editor_testing::saveScreenshot(both, juce::String(look.language) + (look.dark ? "-dark-" : "-light-") +
                                                     names[index]);
            menus.driver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
            pumpUntil([&shown] { return shown == nullptr; }, "the menu to close");
            editor_testing::pumpFor(juce::RelativeTime::milliseconds(50));
        }
    }
}

TEST(RecentFiles, TenSolutionsFillOpenRecentNewestFirstAndAMissingOneGoes)
{
    MenuStage menus;
    auto& main = menus.main();
    const auto source = menus.stage.root.getChildFile("source.hvsln");
    saveAs(menus.stage, source);
    juce::StringArray opened;
    for (int i = 0; i < 10; ++i)
    {
        const auto file = menus.stage.root.getChildFile("recent" + juce::String(i) + ".hvsln");
        ASSERT_TRUE(source.copyFileTo(file));
        main.OpenSolution(file.getFullPathName());
        opened.insert(0, file.getFullPathName());
    }
    menus.stage.waitForSongTracks();
    const auto recent = menus.rows(ApplicationMenus::file)[9].sub;
    ASSERT_EQ(recent.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(recent[(size_t)i].id, 257 + i);
        EXPECT_EQ(recent[(size_t)i].text, opened[i]);
        EXPECT_TRUE(recent[(size_t)i].enabled);
        EXPECT_FALSE(recent[(size_t)i].ticked);
    }

    // The fourth entry, chosen from the menu, opens without a question.
    menus.choose(ApplicationMenus::file, kRecentItem, 3);
    EXPECT_EQ(main.getCurrentPath(), opened[3]);
    EXPECT_EQ(main.getRecentFiles().getFile(0).getFullPathName(), opened[3]);
    menus.stage.waitForSongTracks();

    // A deleted one is dropped with a failure message and nothing else.
    const auto gone = juce::File(opened[5]);
    ASSERT_TRUE(gone.deleteFile());
    const int index = main.getRecentFiles().getAllFilenames().indexOf(gone.getFullPathName());
    menus.choose(ApplicationMenus::file, kRecentItem, index);
    EXPECT_FALSE(main.getRecentFiles().getAllFilenames().contains(gone.getFullPathName()));
    EXPECT_EQ(main.getRecentFiles().getNumFiles(), 9);
    EXPECT_EQ(main.getStatusBar()->getMessage(), std::make_pair(1, juce::String("File does not exist.")));
    EXPECT_EQ(main.getCurrentPath(), opened[3]);
    EXPECT_TRUE(menus.stage.dialogs.messageBoxes.empty());
}

TEST(RecentFiles, UnsavedChangesAreAskedAboutFirst)
{
    const struct
    {
        int answer;
        bool opens;
        bool savesFirst;
    } cases[]{{kCancel, false, false}, {kNo, true, false}, {kYes, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        MenuStage menus;
        auto& main = menus.main();
        const auto other = menus.stage.root.getChildFile("other.hvsln");
        saveAs(menus.stage, other);
        const auto current = menus.stage.root.getChildFile("current.hvsln");
        saveAs(menus.stage, current);
        ASSERT_EQ(main.getRecentFiles().getFile(1), other);
        menus.stage.controller().SetTrackName(0, "Edited");
        ASSERT_TRUE(main.HasUnsavedChanges());

        menus.stage.dialogs.replyToNextMessageBox(c.answer);
        menus.choose(ApplicationMenus::file, kRecentItem, 1);
        ASSERT_EQ(menus.stage.dialogs.messageBoxes.size(), 1u);
        EXPECT_EQ(menus.stage.dialogs.messageBoxes[0].getMessage(), "Save the current project?");
        EXPECT_EQ(main.getCurrentPath(), (c.opens ? other : current).getFullPathName());
        if (!c.opens)
        {
            EXPECT_TRUE(main.HasUnsavedChanges());
            EXPECT_EQ(trackName(menus.stage), "Edited");
        }
        menus.stage.waitForSongTracks();
        // Only Yes put the edit into the file it left.
        main.OpenSolution(current.getFullPathName());
        menus.stage.waitForSongTracks();
        EXPECT_EQ(trackName(menus.stage) == "Edited", c.savesFirst);
    }
}

// Each export and help item, chosen from the menu, opens its dialog, chooser or document; Import opens
// its chooser; Preference its dialog, replaced only once the first one closed.
TEST(Menus, EveryExportHelpAndDialogItemOpensIt)
{
    MenuStage menus;
    auto& main = menus.main();
    auto& dialogs = menus.stage.dialogs;
    const auto closeDialogs = []
    {
        while (auto* dialog = editor_testing::findOnDesktop<juce::DialogWindow>([](juce::DialogWindow& d)
                                                                                { return d.isShowing(); }))
        {
            dialog->exitModalState(0);
            dialog->setVisible(false);
            editor_testing::pumpPosted();
        }
    };
    const auto shownDialog = []
    { return editor_testing::findOnDesktop<juce::DialogWindow>([](juce::DialogWindow& d) { return d.isShowing(); }); };

    const struct
    {
        int item;
        const char* dialogTitle; // nullptr: a file chooser instead
    } exports[]{{0, "Export Settings"}, {2, nullptr},           {3, nullptr},           {4, "Export Settings"},
                {6, "Export Settings"}, {7, "Export Settings"}, {8, "Export Settings"}, {9, "Export Settings"}};
    for (const auto& e : exports)
    {
        SCOPED_TRACE(e.item);
        const auto choosers = dialogs.fileChoosers.size();
        if (e.dialogTitle == nullptr)
            dialogs.replyToNextFileChooser({});
        menus.choose(ApplicationMenus::file, kExportItem, e.item);
        if (e.dialogTitle == nullptr)
            EXPECT_EQ(dialogs.fileChoosers.size(), choosers + 1);
        else
        {
            ASSERT_TRUE(pumpUntil([&] { return shownDialog() != nullptr; }, "the export dialog"));
            EXPECT_EQ(shownDialog()->getName(), e.dialogTitle);
        }
        closeDialogs();
    }

    dialogs.replyToNextFileChooser({});
    menus.choose(ApplicationMenus::file, kImportItem);
    ASSERT_FALSE(dialogs.fileChoosers.empty());
    EXPECT_EQ(dialogs.fileChoosers.back().title, "Import File");

    // Help: the update answer, the two documents, the two windows.
    dialogs.replyToNextMessageBox(0);
    menus.choose(ApplicationMenus::help, 0);
    EXPECT_TRUE(pumpUntil([&] { return !dialogs.messageBoxes.empty(); }, "the update answer"));
    menus.choose(ApplicationMenus::help, 1);
    menus.choose(ApplicationMenus::help, 2);
    ASSERT_EQ(dialogs.addresses.size(), 2u);
    EXPECT_TRUE(dialogs.addresses[0].toString(false).endsWith("/manual_song/"));
    EXPECT_TRUE(dialogs.addresses[1].toString(false).endsWith("terms.pdf"));
    for (int item : {3, 4})
    {
        menus.choose(ApplicationMenus::help, item);
        ASSERT_NE(main.getHelpDialog(), nullptr) << item;
        EXPECT_EQ(main.getHelpDialog()->getName(), item == 3 ? "System information" : "Version information");
        closeDialogs();
    }

    const int preference = choosableIndex(menus.rows(ApplicationMenus::edit), "Preference");
    menus.choose(ApplicationMenus::edit, preference);
    juce::Component::SafePointer<PreferenceComponent> first(main.getPreferenceComponent());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(main.getPreferenceDialog(), nullptr);
    EXPECT_EQ(main.getPreferenceDialog()->getName(), "Preference");
    // A second opening while the first (modal) dialog shows it keeps the component under that dialog.
    main.ShowPreferenceDialog();
    EXPECT_EQ(main.getPreferenceComponent(), first.getComponent());
    closeDialogs();
    ASSERT_TRUE(pumpUntil([&] { return main.getPreferenceDialog() == nullptr; }, "the preference dialog to go"));
    EXPECT_NE(first, nullptr) << "the content stays with the main component";
    menus.choose(ApplicationMenus::edit, preference);
    EXPECT_EQ(first, nullptr) << "replaced once its dialog closed";
    ASSERT_NE(main.getPreferenceComponent(), nullptr);
    ASSERT_NE(main.getPreferenceDialog(), nullptr);
    closeDialogs();
}

} // namespace
