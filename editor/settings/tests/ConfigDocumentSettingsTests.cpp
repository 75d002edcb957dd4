/*
 * Checks the adapter between Config and the document layer in two steps. An adapter built over a
 * test-owned Config must pass on that object's folders and log switch; then the process-wide
 * installation must answer with the folders of the process's own Config.
 */
#include "editor/settings/ConfigDocumentSettings.h"

#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

TEST(ConfigDocumentSettings, GivesTheDocumentLayerTheConfigsFoldersAndLogSwitch)
{
    const hvsinger2::test::TempFolder temp("adapter");
    const juce::File root(temp.Path());
    const auto layout = FolderLayout::make({root.getChildFile("share").getFullPathName(),
                                            root.getFullPathName(),
                                            root.getChildFile("Documents").getFullPathName(),
                                            {}},
                                           SettingsWord::singer);
    // The default WebConfiguration holds no address, which is enough here: folders and the log
    // switch are all that is asked for.
    Config config(layout.SettingsFolder, layout.OldSettingsFolder, layout, WebConfiguration{});
    const ConfigDocumentSettings adapter(config);
    EXPECT_EQ(adapter.getVoicesFolder(), layout.SingerVoicesFolder);
    EXPECT_EQ(adapter.getDictionaryFolder(), layout.SingerDictionaryFolder);
    EXPECT_EQ(adapter.getFreezeFolder(), layout.FreezeFolder);
    EXPECT_FALSE(adapter.getGenerateLogFile());
    // The switch is set by editing the file, and read at each call.
    ASSERT_TRUE(layout.SettingsFolder.getChildFile("config.json").replaceWithText(R"({"generate_log_file": true})"));
    EXPECT_TRUE(adapter.getGenerateLogFile());

    // The installed settings are shared by the whole process, so the ones found here are put back
    // at the end; otherwise later tests would run on the adapter.
    const auto before = DocumentSettings::get();
    ConfigDocumentSettings::installForProcess();
    EXPECT_EQ(DocumentSettings::get()->getDictionaryFolder(), Config::getInstance().getSingerDictionaryFolder());
    EXPECT_EQ(DocumentSettings::get()->getVoicesFolder(), Config::getInstance().getSingerVoicesFolder());
    DocumentSettings::install(before);
}
