/*
 * Pins the constant tables to literal values, so that an accidental edit, a reordering or a lost
 * entry fails a test. The first test compares chosen entries and whole short lists, then sizes,
 * and then the tables that must match each other index by index. The second checks how the paired
 * piano-roll palettes differ and samples a few colours.
 */
#include "editor/settings/ConstantTables.h"

#include "document/LyricRules.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// StringArray gives an empty string for an index out of range, which would look like an empty
// entry. The marker text makes a table that is too short recognisable in the failure message.
juce::String at(const juce::StringArray& array, int index)
{
    return index >= 0 && index < array.size() ? array[index] : juce::String("<out of range>");
}

} // namespace

TEST(ConstantTables, HoldTheirEntriesInOrder)
{
    struct Case
    {
        const char* what;
        juce::String actual;
        juce::String expected;
    };
    const auto& keys = KeyList();
    // All rows are evaluated here, before the size checks further down have run. That is why the
    // key-list and parameter-id rows test the size first and give an empty text for a missing
    // entry, which then fails the comparison.
    const Case cases[]{
        {"major 0", at(MajorKeyNames(), 0), "Cb"},
        {"major 14", at(MajorKeyNames(), 14), "C#"},
        {"minor 0", at(MinorKeyNames(), 0), "Abm"},
        {"minor 14", at(MinorKeyNames(), 14), "A#m"},
        {"key list 15", keys.size() > 15 ? keys[15].name : "", "Abm"},
        {"key list 29", keys.size() > 29 ? keys[29].name : "", "A#m"},
        {"dynamics 0", at(DynamicsMarks(), 0), "pppp"},
        {"dynamics 5", at(DynamicsMarks(), 5), "N"},
        {"dynamics 10", at(DynamicsMarks(), 10), "ffff"},
        {"note lengths", NoteLengthDenominators().joinIntoString(" "), "1 2 4 8 16 32"},
        {"pitch classes", PitchClassNames().joinIntoString(" "), "C C# D Eb E F F# G G# A Bb B"},
        {"first English phoneme", at(EnglishPhonemeSymbols(), 0), "aa"},
        {"last English phoneme", at(EnglishPhonemeSymbols(), 42), "cl"},
        {"half-width marks", HalfWidthMarks().joinIntoString(" "), "@ $ % # $ ^"},
        {"global parameter 1", at(GlobalParameterNames(), 1), "Global Vibrato Amplitude"},
        {"global parameter id 4", GlobalParameterIds().size() == 5 ? GlobalParameterIds()[4].toString() : "",
         "GlobalHusky"},
        {"numerical display", NumericalValueDisplayOptions().joinIntoString("|"),
         "Hide|Current value only|Current value + Difference|Only difference"},
        {"score background", ScoreEditScreenBackgroundOptions().joinIntoString("|"), "Rainbow|Gray"},
        {"adjust background", AdjustScreenBackgroundOptions().joinIntoString("|"), "Default|Gray"},
        {"language codes", DisplayLanguageCodes().joinIntoString(" "), "ja en zh"},
        {"language names", DisplayLanguageNames().joinIntoString("|"),
         juce::String::fromUTF8("日本語|English|简体中文")},
        {"colour modes", ColourModeNames().joinIntoString("|"), "Dark Mode|Light Mode"},
        {"zqx", ZqxExtensions().joinIntoString(" "), "zqx zqxt"},
        {"musicxml", MusicXmlExtensions().joinIntoString(" "), "xml musicxml"},
        {"midi", MidiExtensions().joinIntoString(" "), "mid midi"},
        {"track file", TrackFileExtensions().joinIntoString(" "), "hvsprj"},
        {"zqx project", ZqxProjectExtensions().joinIntoString(" "), ".zqx"},
        {"zqx track", ZqxTrackExtensions().joinIntoString(" "), ".zqxt"},
        {"dotted musicxml", DottedMusicXmlExtensions().joinIntoString(" "), ".xml .musicxml"},
        {"dotted midi", DottedMidiExtensions().joinIntoString(" "), ".mid .midi"},
        {"dotted track file", DottedTrackFileExtensions().joinIntoString(" "), ".hvsprj"},
        {"first expression", SpecialSymbolNames().front().displayName, "Breathy"},
        {"last expression", SpecialSymbolNames().back().identifier.toString(), "SpecialSymbolWhisper"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    EXPECT_EQ(MajorKeyNames().size(), 15);
    EXPECT_EQ(MinorKeyNames().size(), 15);
    EXPECT_EQ(DynamicsMarks().size(), 11);
    EXPECT_EQ(EnglishPhonemeSymbols().size(), 43);
    // A set drops duplicates, so 43 elements out of 43 entries show that no phoneme symbol is
    // listed twice.
    EXPECT_EQ(std::set<juce::String>(EnglishPhonemeSymbols().begin(), EnglishPhonemeSymbols().end()).size(), 43u);
    EXPECT_EQ(SpecialSymbolNames().size(), 14u);
    EXPECT_FALSE(MouseWheelDirectionDefault[0] || MouseWheelDirectionDefault[1] || MouseWheelDirectionDefault[2]);

    // The key list: item i is Mode 0 and Fifths i - 7 below 15, else Mode 1 and Fifths i - 22.
    ASSERT_EQ(keys.size(), 30u);
    // Worked through: item 15 is the first minor key with Fifths 15 - 22 = -7, the seven flats of
    // Abm, and item 29 is 29 - 22 = 7, the seven sharps of A#m. The size is asserted first because
    // the loop indexes all 30 items.
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_EQ(keys[static_cast<size_t>(i)].mode, i < 15 ? 0 : 1) << i;
        EXPECT_EQ(keys[static_cast<size_t>(i)].fifths, i < 15 ? i - 7 : i - 22) << i;
    }

    // The half-width marks stay index-aligned with the document's full-width ones.
    ASSERT_EQ(static_cast<size_t>(HalfWidthMarks().size()), kFullWidthSpecialSymbols.size());
    // Converting the full-width mark at an index must give the half-width mark at the same index.
    // "$" stands at both 1 and 4, so the conversion cannot be reversed by looking up the
    // half-width mark.
    for (int i = 0; i < HalfWidthMarks().size(); ++i)
        EXPECT_EQ(ReplaceFullWidthSymbols(kFullWidthSpecialSymbols[static_cast<size_t>(i)]),
                  HalfWidthMarks()[i].toStdString());

    // The rows are not sorted by type, and a row's index is not its type: row 1 has type 8 and row
    // 5 has type 12. Code that wants a given type has to search for it.
    std::vector<int> types;
    for (const auto& row : FrameParameterTable())
        types.push_back(row.type);
    EXPECT_EQ(types, (std::vector<int>{7, 8, 9, 10, 6, 12}));
    EXPECT_STREQ(FrameParameterTable()[1].frameTreeName, "LogF0");
    EXPECT_STREQ(FrameParameterTable()[5].tickTreeName, "HuskyCTick");

    // One icon per expression, same order, each an SVG document with the 40 x 40 view box.
    ASSERT_EQ(SpecialSymbolIcons().size(), SpecialSymbolNames().size());
    for (size_t i = 0; i < SpecialSymbolIcons().size(); ++i)
    {
        const auto& icon = SpecialSymbolIcons()[i];
        EXPECT_EQ(icon.identifier, SpecialSymbolNames()[i].identifier);
        // parseXML gives null for text that is not well formed, so a broken icon stops the test
        // here, with its identifier in the message, before the attributes are read.
        const auto xml = juce::parseXML(icon.svg);
        ASSERT_NE(xml, nullptr) << icon.identifier.toString();
        EXPECT_TRUE(xml->hasTagName("svg"));
        EXPECT_EQ(xml->getStringAttribute("viewBox"), "0 0 40 40") << icon.identifier.toString();
    }
}

TEST(ConstantTables, PalettePairsDifferExactlyAtCAndA)
{
    using namespace PianoRollPalettes;
    ASSERT_EQ(all.size(), 13u);
    // Each pair is one colour scheme in two variants, named by the note whose row they set apart.
    const std::pair<const PianoRollPalette*, const PianoRollPalette*> pairs[]{
        {&RowsDarkC, &RowsDarkA},         {&RowsLightC, &RowsLightA}, {&RainbowDarkC, &RainbowDarkA},
        {&RainbowLightC, &RainbowLightA}, {&GrayC, &GrayA},
    };
    int pair = 0;
    for (const auto& [c, a] : pairs)
    {
        std::vector<size_t> differing;
        // Entries go by pitch class from C, so 0 is C and 9 is A. Both must differ within a pair
        // and the other ten must be equal; a colour changed in only one of the two palettes shows
        // up as an extra index.
        for (size_t i = 0; i < 12; ++i)
            if ((*c)[i] != (*a)[i])
                differing.push_back(i);
        EXPECT_EQ(differing, (std::vector<size_t>{0, 9})) << "pair " << pair++;
    }
    // The loop compares the palettes of a pair only with each other, so the same change made to
    // both would pass it. These literals fix a few actual colours.
    EXPECT_EQ(RowsDarkC[0], 0xff484854u);
    EXPECT_EQ(RainbowLightA[9], 0xffd8f4f9u);
    EXPECT_EQ(GrayA[9], 0xffbbbbbbu);
    EXPECT_EQ(AdjustGray[0], 0xffc2c2c2u);
}
