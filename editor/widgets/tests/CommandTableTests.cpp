/*
 * Pins down the song editor's command table, its ids, names, categories and default keys, and its
 * registration with a JUCE command manager. The first test reads the table directly and through
 * the two lookup functions; the second registers the commands and reads them back from the manager
 * and its key mappings. The second also changes the display language, which is global state, so it
 * sets English first and clears the mapping on leaving. A change to an id, name or key listed here
 * has to be made in both the table and the tests.
 */
#include "editor/settings/Translations.h"
#include "editor/widgets/CommandTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

// The current mappings are global to the process, so a language left behind would reach later
// tests. Being a destructor, this also runs when a failed ASSERT returns early. Passing null
// removes the mapping in force and frees it.
struct TranslationReset
{
    ~TranslationReset() { juce::LocalisedStrings::setCurrentMappings(nullptr); }
};

} // namespace

TEST(SongEditorCommands, EveryNamedIdHasOneEntryWithItsName)
{
    // The note layer's commands, the tool bars' and mark rows' commands, the main panel's commands.
    const std::map<juce::CommandID, const char*> noteLayer{
        {1, "Set Slur"},
        {2, "Set Accent"},
        {3, "Unset Accent"},
        {4, "Set Staccato"},
        {5, "Unset Staccato"},
        {6, "Set Breath"},
        {7, "Unset Breath"},
        {8, "Set Falsetto"},
        {9, "Unset Falsetto"},
        {10, "Batch lyric entry"},
        {11, "Quantize"},
        {12, "Property"},
        {25, "Insert Measure"},
        {26, "Insert Measures"},
        {52, "Unset Slur"},
        {53, "Paste only Lyrics"},
        {57, "Select first note"},
        {58, "Select last note"},
        {59, "Select all before selected note"},
        {60, "Select all after selected note"},
        {61, "Set Breathy"},
        {70, "Unset Pitch Flip Up"},
        {86, "Unset Whisper"},
        {88, "Enter Phoneme Edit"},
        {4098, "Delete"},
        {4099, "Cut"},
        {4100, "Copy"},
        {4101, "Paste"},
        {4102, "Select All"},
    };
    // Ids 10, 12, 25 and 26 recur from the note layer's map, and 10 and 53 recur in the main
    // panel's. Their names must agree between the maps, because an id has a single table entry.
    const std::map<juce::CommandID, const char*> toolBars{
        {27, "Edit Score"},
        {28, "Edit Timing"},
        {29, "Edit Volume"},
        {30, "Edit Pitch"},
        {31, "Edit Vibrato"},
        {32, "Edit Alpha Details"},
        {33, "Edit Huskiness"},
        {34, "Selection Tool"},
        {35, "Bulk Selection Tool"},
        {36, "Draw Tool"},
        {37, "Line Tool"},
        {38, "Eraser Tool"},
        {39, "Split and Join Tool"},
        {40, "Show Next Tab"},
        {41, "Show Previous Tab"},
        {46, "Select Next Quantize"},
        {47, "Select Prev Quantize"},
        {10, "Batch lyric entry"},
        {12, "Property"},
        {25, "Insert Measure"},
        {26, "Insert Measures"},
        {51, "Switch Tempo Sync"},
    };
    const std::map<juce::CommandID, const char*> mainPanel{
        {10, "Batch lyric entry"},
        {17, "Move Up"},
        {18, "Move Down"},
        {19, "Move Left"},
        {20, "Move Right"},
        {21, "Move up an octave"},
        {22, "Move down an octave"},
        {23, "Select a series of notes (right)"},
        {24, "Select a series of notes (left)"},
        {42, "Zoom In Horizontal"},
        {43, "Zoom Out Horizontal"},
        {44, "Zoom In Vertical"},
        {45, "Zoom Out Vertical"},
        {53, "Paste only Lyrics"},
        {87, "Vowel Timing Correction"},
        {4103, "Deselect All"},
    };
    for (const auto* table : {&noteLayer, &toolBars, &mainPanel})
        for (const auto& [id, name] : *table)
        {
            const auto* command = findSongEditorCommand(id);
            ASSERT_NE(command, nullptr) << id;
            EXPECT_STREQ(command->name, name) << id;
        }

    // Each id once, ascending; 61-86 are the expression pairs; nothing beyond the named ids.
    std::set<juce::CommandID> ids;
    // Starting at 0 makes the first comparison demand a positive id.
    juce::CommandID last = 0;
    for (const auto& command : SongEditorCommands())
    {
        EXPECT_TRUE(ids.insert(command.id).second) << "twice: " << command.id;
        EXPECT_GT(command.id, last);
        last = command.id;
    }
    // Both ends of a range are included, so the three give 47 + 38 + 6 = 91 ids, with 48 to 50 and
    // 89 to 4097 unused. Comparing whole sets catches an extra id as well as a missing one.
    std::set<juce::CommandID> expected;
    for (const auto& [first, end] : std::vector<std::pair<int, int>>{{1, 47}, {51, 88}, {4098, 4103}})
        for (int id = first; id <= end; ++id)
            expected.insert(id);
    EXPECT_EQ(ids, expected);
    // Together with the map above, these samples show the pairing: 61 sets and 62 unsets Breathy,
    // 85 sets and 86 unsets Whisper.
    EXPECT_STREQ(findSongEditorCommand(62)->name, "Unset Breathy");
    EXPECT_STREQ(findSongEditorCommand(85)->name, "Set Whisper");
    // 48 falls in the gap between the first two ranges, so the lookup has to give null.
    EXPECT_EQ(findSongEditorCommand(48), nullptr);

    // The panel toggles on Alt and a letter; the tuning dialog has no key and stays out of the key editor.
    const std::pair<juce::CommandID, char> toggles[]{{13, 'g'}, {14, 't'}, {15, 'b'}, {16, 'k'}, {54, 'd'}, {56, 'p'}};
    // Id 55 is left out of the list, between 54 and 56, because its entry differs; it is checked
    // after the loop.
    for (const auto& [id, letter] : toggles)
    {
        juce::ApplicationCommandInfo info(id);
        ASSERT_TRUE(getSongEditorCommandInfo(id, info)) << id;
        EXPECT_EQ(info.categoryName, "Panel") << id;
        ASSERT_EQ(info.defaultKeypresses.size(), 1) << id;
        EXPECT_EQ(info.defaultKeypresses[0], juce::KeyPress(letter, juce::ModifierKeys::altModifier, 0)) << id;
        // Flags of 0 mean that the command is enabled, unticked and visible in the key editor.
        EXPECT_EQ(info.flags, 0) << id;
    }
    juce::ApplicationCommandInfo tuning(55);
    ASSERT_TRUE(getSongEditorCommandInfo(55, tuning));
    EXPECT_EQ(tuning.shortName, "Change Tuning Pitch");
    EXPECT_TRUE(tuning.defaultKeypresses.isEmpty());
    EXPECT_EQ(tuning.flags, juce::ApplicationCommandInfo::hiddenFromKeyEditor);
}

TEST(SongEditorCommands, RegisteredWithTheirCategoriesAndKeysOnce)
{
    TranslationReset reset;
    // In English the description equals the name, which the loop over the cases expects.
    setDisplayLanguage("en");
    juce::ApplicationCommandManager manager;
    registerSongEditorCommands(manager);
    const auto count = manager.getNumCommands();
    EXPECT_EQ(count, static_cast<int>(SongEditorCommands().size()));

    const auto ctrl = juce::ModifierKeys::commandModifier;
    struct Case
    {
        juce::CommandID id;
        const char* name;
        const char* category;
        juce::Array<juce::KeyPress> keys;
    };
    // An empty key list demands that the command has no default key, and an empty category that it
    // is registered without one.
    const Case cases[]{
        {36, "Draw Tool", "Edit Tool", {juce::KeyPress('3', ctrl, 0)}},
        {40, "Show Next Tab", "Panel", {juce::KeyPress(juce::KeyPress::tabKey, ctrl, 0)}},
        {41,
         "Show Previous Tab",
         "Panel",
         {juce::KeyPress(juce::KeyPress::tabKey, ctrl | juce::ModifierKeys::shiftModifier, 0)}},
        {28, "Edit Timing", "Edit Mode", {juce::KeyPress('2', 0, 0)}},
        {46, "Select Next Quantize", "Note", {juce::KeyPress('q', juce::ModifierKeys::altModifier, 0)}},
        {1, "Set Slur", "", {juce::KeyPress('r', ctrl, 0)}},
        {10, "Batch lyric entry", "Panel", {juce::KeyPress(juce::KeyPress::F8Key)}},
        {51, "Switch Tempo Sync", "Transport", {}},
        {87, "Vowel Timing Correction", "", {}},
        {4103, "Deselect All", "", {}},
    };
    for (const auto& c : cases)
    {
        const auto* info = manager.getCommandForID(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(info->shortName, c.name);
        EXPECT_EQ(info->description, c.name);
        EXPECT_EQ(info->categoryName, c.category);
        EXPECT_EQ(manager.getKeyMappings()->getKeyPressesAssignedToCommand(c.id), c.keys) << c.name;
    }
    EXPECT_EQ(manager.getKeyMappings()->getKeyPressesAssignedToCommand(36)[0].getTextDescription(), "ctrl + 3");
    // The same mapping read the other way, from key to command: a plain 2, without a modifier,
    // finds Edit Timing.
    EXPECT_EQ(manager.getKeyMappings()->findCommandForKeyPress(juce::KeyPress('2', 0, 0)), 28);

    // Again: the same entries, no second key.
    registerSongEditorCommands(manager);
    EXPECT_EQ(manager.getNumCommands(), count);
    EXPECT_EQ(manager.getKeyMappings()->getKeyPressesAssignedToCommand(36).size(), 1);

    // The description follows the display language in force when the entry is made.
    juce::LocalisedStrings::setCurrentMappings(
        new juce::LocalisedStrings("language: Test\ncountries: xx\n\n\"Draw Tool\" = \"Pencil\" \n", false));
    // The manager plays no part here: the info is filled directly under the new mapping. The short
    // name stays the fixed one from the table, while the description is translated.
    juce::ApplicationCommandInfo info(0);
    ASSERT_TRUE(getSongEditorCommandInfo(36, info));
    EXPECT_EQ(info.shortName, "Draw Tool");
    EXPECT_EQ(info.description, "Pencil");
    // info goes in still holding the Draw Tool entry, so the return value is what tells a caller
    // that 48 is unknown.
    EXPECT_FALSE(getSongEditorCommandInfo(48, info));
}
