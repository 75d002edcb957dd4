// The background behind the notes over a real song document, painted into an image: the row colours by
// scale degree in the key in force, the neutral first measure, the fade outside the recommended range,
// the tables in use and what a range or a time signature that would divide by zero leaves.
#include "editor/pianoroll/KeyRows.h"
#include "editor/pianoroll/PianoRollBackground.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/testing/Screenshots.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include "document/EventTrees.h"
#include "services/catalogue/SpecialSymbolTable.h"

#include <gtest/gtest.h>

namespace
{
using Table = std::array<juce::uint32, 12>;

// The thirteen tables as the background's colour rules give them.
const std::vector<std::pair<const char*, Table>> givenTables{
    {"dark A",
     {0xFF7B615A, 0xFF382E34, 0xFF5B3949, 0xFF372F3C, 0xFF523F5E, 0xFF473C5D, 0xFF2F2E3E, 0xFF3E3C64, 0xFF2D303F,
      0xFF365261, 0xFF2E373C, 0xFF4C5D44}},
    {"dark B",
     {0xFF5F4639, 0xFF382E34, 0xFF5B3949, 0xFF372F3C, 0xFF523F5E, 0xFF473C5D, 0xFF2F2E3E, 0xFF3E3C64, 0xFF2D303F,
      0xFF537080, 0xFF2E373C, 0xFF4C5D44}},
    {"dark C",
     {0xFF484854, 0xFF19191F, 0xFF303038, 0xFF19191F, 0xFF303038, 0xFF303038, 0xFF19191F, 0xFF303038, 0xFF19191F,
      0xFF303038, 0xFF19191F, 0xFF303038}},
    {"dark D",
     {0xFF303038, 0xFF19191F, 0xFF303038, 0xFF19191F, 0xFF303038, 0xFF303038, 0xFF19191F, 0xFF303038, 0xFF19191F,
      0xFF484854, 0xFF19191F, 0xFF303038}},
    {"dark E",
     {0xFF303038, 0xFF19191F, 0xFF303038, 0xFF19191F, 0xFF303038, 0xFF303038, 0xFF19191F, 0xFF303038, 0xFF19191F,
      0xFF303038, 0xFF19191F, 0xFF303038}},
    {"light A",
     {0xFFF7EFE5, 0xFFA78C90, 0xFFDCB5C9, 0xFFA48EA8, 0xFFD1BCE3, 0xFFC3B9E2, 0xFF8F8DAE, 0xFFB8B9EA, 0xFF8893B3,
      0xFFAED4E7, 0xFF8AA7A7, 0xFFC9E2C3}},
    {"light B",
     {0xFFE1C6B4, 0xFFA78C90, 0xFFDCB5C9, 0xFFA48EA8, 0xFFD1BCE3, 0xFFC3B9E2, 0xFF8F8DAE, 0xFFB8B9EA, 0xFF8893B3,
      0xFFD8F4F9, 0xFF8AA7A7, 0xFFC9E2C3}},
    {"light C",
     {0xFFFAFAFA, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFA6A9B4,
      0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF}},
    {"light D",
     {0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFA6A9B4,
      0xFFFAFAFA, 0xFFA6A9B4, 0xFFDEE3EF}},
    {"light E",
     {0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF, 0xFFA6A9B4,
      0xFFDEE3EF, 0xFFA6A9B4, 0xFFDEE3EF}},
    {"grey A",
     {0xFFD0D0D0, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFB3B3B3,
      0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2}},
    {"grey B",
     {0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFB3B3B3,
      0xFFBBBBBB, 0xFFB3B3B3, 0xFFC2C2C2}},
    {"grey E",
     {0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2, 0xFFB3B3B3,
      0xFFC2C2C2, 0xFFB3B3B3, 0xFFC2C2C2}},
};

const Table& given(const std::string& name)
{
    for (const auto& [n, table] : givenTables)
        if (name == n)
            return table;
    throw std::out_of_range(name);
}

TEST(PianoRollTables, TheThirteenBackgroundTablesAreThePianoRollPalettes)
{
    using namespace PianoRollPalettes;
    const std::vector<std::pair<const char*, const PianoRollPalette*>> names{
        {"dark A", &RainbowDarkC}, {"dark B", &RainbowDarkA},   {"dark C", &RowsDarkC},      {"dark D", &RowsDarkA},
        {"dark E", &AdjustDark},   {"light A", &RainbowLightC}, {"light B", &RainbowLightA}, {"light C", &RowsLightC},
        {"light D", &RowsLightA},  {"light E", &AdjustLight},   {"grey A", &GrayC},          {"grey B", &GrayA},
        {"grey E", &AdjustGray}};
    for (const auto& [name, palette] : names)
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ((*palette)[i], given(name)[i]) << name << " index " << i;
}

TEST(PianoRollTables, TheCatalogueSpecialSymbolTableIsTheEditorsInOrder)
{
    const auto& table = getSpecialSymbolTable();
    const auto& names = SpecialSymbolNames();
    ASSERT_EQ(table.size(), names.size());
    ASSERT_EQ(table.size(), 14u);
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].first, names[i].identifier) << i;
        EXPECT_EQ(table[i].second, names[i].displayName) << i;
    }
}

// A 4/4 song (measure 1 from 3840) in F major, D minor from clock 19200, over 1200 x 700 pixels showing
// the clocks [0, 24000) and keys 16 ... 115.
struct Background : ::testing::Test
{
    Background()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        Config::getInstance().setAdjustBackgroundAndLyrics(true);
        Config::getInstance().setScoreEditScreenBackgroundType(0);
        auto& keys = score.GetKeyTrack();
        keys.Clear(nullptr);
        EXPECT_TRUE(keys.AddEvent(CreateKeyTree(0, 0, -1), nullptr));
        EXPECT_TRUE(keys.AddEvent(CreateKeyTree(19200, 1, -1), nullptr));
        view.viewStart = 0;
        view.viewEnd = 24000;
        view.top = -0.5;
        view.bottom = 0.5;
        background = std::make_unique<PianoRollBackground>(&score, &view, 0);
        background->setBounds(0, 0, 1200, 700);
        background->applyColourSettings();
    }
    ~Background() override
    {
        background.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    juce::Image paint() const
    {
        juce::Image image(juce::Image::ARGB, 1200, 700, true);
        juce::Graphics g(image);
        background->paintEntireComponent(g, false);
        return image;
    }
    // The middle of key k's row at clock c (away from the lines, which lie on row edges and beats).
    juce::Colour at(const juce::Image& image, int clock, int key) const
    {
        const KeyRows rows(view, 1200, 700);
        return image.getPixelAt(static_cast<int>(rows.xOf(clock)), static_cast<int>(rows.rowTop(key) + 3.5));
    }

    LookAndFeel_HV lookAndFeel{true};
    Score score;
    MainPanelStatus view;
    std::unique_ptr<PianoRollBackground> background;
};

TEST_F(Background, RowsFollowTheKeyAndTheFirstMeasureIsNeutral)
{
    using namespace PianoRollPalettes;
    const auto image = paint();
    editor_testing::saveScreenshot(image);
    // F major: F is the tonic, table A index 0 after measure 1, table C index 0 inside it.
    EXPECT_EQ(at(image, 6000, 65).getARGB(), RainbowDarkC[0]);
    EXPECT_EQ(at(image, 1000, 65).getARGB(), RowsDarkC[0]);
    // D minor later in the song: D uses table B at index 9.
    EXPECT_EQ(at(image, 21000, 62).getARGB(), RainbowDarkA[9]);
    // G (two above the tonic F) in F major.
    EXPECT_EQ(at(image, 6000, 67).getARGB(), RainbowDarkC[2]);
}

TEST_F(Background, RowsOutsideTheRecommendedRangeFadeTowardsNeutral)
{
    using namespace PianoRollPalettes;
    background->setRecommendedRange(48, 72);
    const auto image = paint();
    // key: proportion towards table C (F major: relative class (key - 5) mod 12).
    const std::vector<std::pair<int, float>> cases{{36, 0.8f}, {30, 0.8f},      {47, 1.0f / 15}, {48, 0.0f},
                                                   {72, 0.0f}, {73, 1.0f / 15}, {84, 0.8f}};
    for (const auto& [key, p] : cases)
    {
        const int relative = (((key - 5) % 12) + 12) % 12;
        const auto expected =
            juce::Colour(RainbowDarkC[relative]).interpolatedWith(juce::Colour(RowsDarkC[relative]), p);
        EXPECT_EQ(at(image, 6000, key).getARGB(), expected.getARGB()) << "key " << key;
    }
}

TEST_F(Background, KeySwitchOffGivesEveryKeyShiftZero)
{
    using namespace PianoRollPalettes;
    Config::getInstance().setAdjustBackgroundAndLyrics(false);
    background->applyColourSettings();
    const auto image = paint();
    Config::getInstance().setAdjustBackgroundAndLyrics(true);
    EXPECT_EQ(at(image, 6000, 60).getARGB(), RainbowDarkC[0]);
    EXPECT_EQ(at(image, 21000, 62).getARGB(), RainbowDarkC[2]); // the minor mark counts as major
}

TEST_F(Background, SevenSharpsWrapIntoTheTable)
{
    using namespace PianoRollPalettes;
    auto& keys = score.GetKeyTrack();
    keys.Clear(nullptr);
    EXPECT_TRUE(keys.AddEvent(CreateKeyTree(0, 0, 7), nullptr));
    const auto image = paint();
    // (16 - 49) mod 12 = 3.
    EXPECT_EQ(at(image, 6000, 16).getARGB(), RainbowDarkC[3]);
}

TEST_F(Background, DisabledShowsTheAdjustTableOnly)
{
    using namespace PianoRollPalettes;
    background->setEnabled(false);
    const auto image = paint();
    EXPECT_EQ(at(image, 1000, 65).getARGB(), AdjustDark[0]);
    EXPECT_EQ(at(image, 6000, 66).getARGB(), AdjustDark[1]);
}

// Painted before the main panel sets a range, and over a time signature that never passed the track's
// check: painting finishes (no division by zero, no endless loop).
TEST_F(Background, ZeroRangeAndBrokenTimeSignaturesPaintSafely)
{
    const auto blank = juce::Colour(0x00000000);
    view.viewStart = view.viewEnd = 0;
    view.top = view.bottom = 0.0;
    const auto empty = paint();
    EXPECT_EQ(editor_testing::fractionDiffering(empty, {0, 0, 1200, 700}, blank), 0.0);

    view.viewStart = 0;
    view.viewEnd = 24000;
    view.top = -0.5;
    view.bottom = 0.5;
    auto broken = CreateTimeSignatureTree(7680, 4, 4);
    broken.setProperty("BeatType", 5000, nullptr);
    score.GetTimeSignatureTrack().GetTree().appendChild(broken, nullptr);
    auto zero = CreateTimeSignatureTree(15360, 0, 4);
    score.GetTimeSignatureTrack().GetTree().appendChild(zero, nullptr);
    const auto image = paint();
    // Rows are there; the broken segments draw no measure lines (x of clock 11520 is a plain row).
    const KeyRows rows(view, 1200, 700);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(rows.xOf(11520)), static_cast<int>(rows.rowTop(65) + 3.5)).getARGB(),
              PianoRollPalettes::RainbowDarkC[0]);
}
} // namespace
