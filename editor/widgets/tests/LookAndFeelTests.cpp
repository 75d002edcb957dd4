/*
 * Checks the colours and the drawing of LookAndFeel_HV without opening a window. The colour tests
 * compare findColour with the ColourScheme table, with values computed from base colours and with
 * a plain LookAndFeel_V4, in both themes. The drawing tests either paint a component into a
 * transparent image through paintComponent or call a draw method on an image directly, and then
 * probe pixels whose positions follow from the sizes set just before. A new size or shape
 * therefore means working out those positions again. The glyph test also changes the process-wide
 * default look and feel and the typeface cache, and puts both back at its end.
 */
#include "editor/settings/ColourScheme.h"
#include "editor/settings/Config.h"
#include "editor/testing/Screenshots.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

using UIColour = juce::LookAndFeel_V4::ColourScheme::UIColour;

// JUCE ids the table leaves to V4.
const std::vector<int> idsOutsideTheTable{
    juce::ScrollBar::backgroundColourId,
    juce::ScrollBar::trackColourId,
    juce::Slider::rotarySliderFillColourId,
    juce::Slider::rotarySliderOutlineColourId,
    juce::Slider::textBoxOutlineColourId,
    juce::TextEditor::outlineColourId,
    juce::TextEditor::focusedOutlineColourId,
    juce::CaretComponent::caretColourId,
    juce::ComboBox::buttonColourId,
    juce::ComboBox::focusedOutlineColourId,
    juce::PopupMenu::headerTextColourId + 1,
    juce::TreeView::linesColourId,
    juce::DirectoryContentsDisplayComponent::highlightColourId,
};

// Takes a snapshot in a fixed order, table first, so that two snapshots can be compared as whole
// vectors. The ids outside the table are included to catch a theme switch that disturbs V4's own
// colours.
std::vector<juce::Colour> everyColour(const juce::LookAndFeel& lookAndFeel)
{
    std::vector<juce::Colour> colours;
    for (const auto& record : ColourScheme)
        colours.push_back(lookAndFeel.findColour(record.id));
    for (int id : idsOutsideTheTable)
        colours.push_back(lookAndFeel.findColour(id));
    return colours;
}

// Reads the table directly, without a look and feel. A missing id is reported as a failure and
// yields a transparent colour, so the calling test goes on with its other ids.
juce::Colour valueOf(int id, bool dark)
{
    for (const auto& record : ColourScheme)
        if (record.id == id)
            return juce::Colour(dark ? record.dark : record.light);
    ADD_FAILURE() << "no record for " << id;
    return {};
}

// The image starts fully transparent, so alpha 0 in the result means that nothing was painted
// there. Children are painted too, and no window is needed, but the component must have been given
// a size first.
juce::Image paintComponent(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

} // namespace

TEST(LookAndFeel_HV, SetsTheTableInEachThemeAndLeavesOtherIdsToV4)
{
    juce::LookAndFeel_V4 v4;
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A fresh object for each theme, so this covers what the constructor sets; changing the
        // theme of an existing object is tested separately.
        LookAndFeel_HV lookAndFeel(dark);
        for (const auto& record : ColourScheme)
            EXPECT_EQ(lookAndFeel.findColour(record.id).getARGB(), dark ? record.dark : record.light)
                << std::hex << record.id;
        for (int id : idsOutsideTheTable)
            EXPECT_EQ(lookAndFeel.findColour(id), v4.findColour(id)) << std::hex << id;
        EXPECT_EQ(lookAndFeel.getCurrentColourScheme().getUIColour(UIColour::widgetBackground).getARGB(),
                  dark ? 0xff02020au : 0xffc7cddeu);
        // The other entries of V4's scheme stay V4's dark ones.
        EXPECT_EQ(lookAndFeel.getCurrentColourScheme().getUIColour(UIColour::windowBackground),
                  v4.getCurrentColourScheme().getUIColour(UIColour::windowBackground));
        // Fully transparent in both themes, so a combo box has no visible outline.
        EXPECT_EQ(lookAndFeel.findColour(juce::ComboBox::outlineColourId).getARGB(), 0x00000000u);
    }
}

TEST(LookAndFeel_HV, TableHasEveryRecordOnceWithItsDerivedValuesComputed)
{
    // The count goes together with the uniqueness check below: adding or removing a record means
    // changing this number.
    ASSERT_EQ(ColourScheme.size(), 81u);
    std::set<int> ids;
    for (const auto& record : ColourScheme)
        EXPECT_TRUE(ids.insert(record.id).second) << "twice: " << std::hex << record.id;
    // The application's own ids are the small numbers 0 to 33 and must have no gaps. JUCE's ids
    // are far larger, so the two kinds do not collide in the set.
    for (int id = 0; id <= 33; ++id)
        EXPECT_EQ(ids.count(id), 1u) << id;

    const auto white = juce::Colours::white, black = juce::Colours::black;
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        const auto accent = juce::Colour(dark ? 0xffeb7f00 : 0xfff8960a);
        const auto ink = dark ? white : black;
        // The table holds finished numbers; here they are computed again from the accent and from
        // white or black, so a changed base colour with a forgotten derived value shows up. The
        // comparison is exact and includes the colour under a zero alpha: the dark tooltip outline
        // is 0x00ffffff, not 0x00000000.
        const std::vector<std::pair<int, juce::Colour>> derived{
            {0, accent},
            {1, accent},
            {juce::Slider::trackColourId, accent.withAlpha(0.5f)},
            {juce::ProgressBar::foregroundColourId, accent.withAlpha(0.5f)},
            {juce::TreeView::selectedItemBackgroundColourId, accent.withAlpha(0.5f)},
            {juce::ToggleButton::tickDisabledColourId, ink.withAlpha(0.5f)},
            {juce::TreeView::evenItemsColourId, ink.withAlpha(0.05f)},
            {32,
             dark ? white.withAlpha(static_cast<juce::uint8>(242)) : black.withAlpha(static_cast<juce::uint8>(204))},
            {juce::HyperlinkButton::textColourId, ink.interpolatedWith(juce::Colour(0xff0000ff), 0.4f)},
            {juce::ComboBox::outlineColourId, juce::Colour(0x00000000)},
            {juce::TooltipWindow::outlineColourId, ink.withAlpha(static_cast<juce::uint8>(0))},
        };
        for (const auto& [id, expected] : derived)
            EXPECT_EQ(valueOf(id, dark), expected) << std::hex << id;
    }
    // brighter(0.4) divides each channel's distance from 255 by 1.4: red 0xa6 = 166 becomes 255 -
    // 89 / 1.4, about 191. darker(0.4) divides the channel itself, so white becomes 182.
    EXPECT_EQ(valueOf(juce::ComboBox::backgroundColourId, false), juce::Colour(0xffa6a3a6).brighter(0.4f));
    EXPECT_EQ(valueOf(juce::ListBox::backgroundColourId, false), juce::Colour(0xffa6a3a6).brighter(0.4f));
    EXPECT_EQ(valueOf(27, true), white.darker(0.4f));
    // Colours that do not change with the theme.
    for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 25, 26})
        EXPECT_EQ(valueOf(id, true), valueOf(id, false)) << id;
}

TEST(LookAndFeel_HV, SwitchingThemesRestoresEveryColour)
{
    LookAndFeel_HV lookAndFeel(true);
    const auto dark = everyColour(lookAndFeel);
    lookAndFeel.setDarkMode(false);
    // Without this the final comparison would also pass if switching did nothing at all.
    EXPECT_NE(everyColour(lookAndFeel), dark);
    EXPECT_FALSE(lookAndFeel.isDarkMode());
    lookAndFeel.setDarkMode(true);
    EXPECT_EQ(everyColour(lookAndFeel), dark);

    // Setting the current theme does nothing, not even undo a colour someone changed.
    lookAndFeel.setColour(15, juce::Colours::green);
    // The look and feel is already dark here, so the call must return early; reloading the table
    // would replace the green.
    lookAndFeel.setDarkMode(true);
    EXPECT_EQ(lookAndFeel.findColour(15), juce::Colours::green);
}

TEST(LookAndFeel_HV, ColourModeZeroIsDarkAndAnyOtherLight)
{
    // Declared before the Config that works in this folder, so the folder is removed after the
    // Config is gone. The test uses its own Config and leaves the shared instance alone.
    const hvsinger2::test::TempFolder temp("colour-mode");
    const juce::File folder(temp.Path());
    const auto layout = FolderLayout::make({}, SettingsWord::host);
    Config config(folder, juce::File(), layout, WebConfiguration{});
    for (const auto& [mode, panel] :
         std::vector<std::pair<int, juce::uint32>>{{0, 0xff282830}, {1, 0xfffafafa}, {7, 0xfffafafa}})
    {
        // The mode makes the full trip through the setting and isDarkColourMode. Mode 7 stands for
        // an unexpected stored number, which is treated as light just like 1.
        config.setColorMode(mode);
        LookAndFeel_HV lookAndFeel(isDarkColourMode(config.getColorMode()));
        EXPECT_EQ(lookAndFeel.findColour(15).getARGB(), panel) << mode;
        EXPECT_EQ(lookAndFeel.findColour(juce::ComboBox::outlineColourId).getARGB(), 0u) << mode;
    }
}

TEST(LookAndFeel_HV, RadioTogglesShowACircleAndOthersLookLikeV4)
{
    // A toggle with a radio group gets the look and feel's own circle; one without a group must
    // come out exactly as V4 draws it.
    LookAndFeel_HV lookAndFeel(true);
    juce::ToggleButton radio("Radio");
    radio.setLookAndFeel(&lookAndFeel);
    radio.setRadioGroupId(1);
    radio.setSize(120, 20);
    // s = 15, m = 16.5: the circle spans x 4 to 20.5 around y 10.
    const int centreX = 12, centreY = 10;
    const auto tick = lookAndFeel.findColour(juce::ToggleButton::tickColourId);

    radio.setToggleState(true, juce::dontSendNotification);
    const auto on = paintComponent(radio);
    // The middle of the circle, (4 + 20.5) / 2 rounded down to 12, has the tick colour when on and
    // stays transparent when off, so the fill is what shows the state.
    EXPECT_EQ(on.getPixelAt(centreX, centreY), tick);
    radio.setToggleState(false, juce::dontSendNotification);
    const auto off = paintComponent(radio);
    EXPECT_EQ(off.getPixelAt(centreX, centreY).getAlpha(), 0);
    // The outline is there both times.
    EXPECT_GT(off.getPixelAt(4, centreY).getAlpha(), 0);
    EXPECT_GT(on.getPixelAt(4, centreY).getAlpha(), 0);
    radio.setLookAndFeel(nullptr);

    // V4 is given the same three colours, so any difference left between the two images comes from
    // the drawing itself.
    juce::LookAndFeel_V4 v4;
    for (int id :
         {juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId})
        v4.setColour(id, lookAndFeel.findColour(id));
    for (bool state : {false, true})
    {
        juce::ToggleButton plain("Plain");
        plain.setSize(120, 20);
        plain.setToggleState(state, juce::dontSendNotification);
        plain.setLookAndFeel(&lookAndFeel);
        const auto ours = paintComponent(plain);
        plain.setLookAndFeel(&v4);
        const auto theirs = paintComponent(plain);
        plain.setLookAndFeel(nullptr);
        // Zero means identical in every pixel, for the ticked and the unticked state.
        EXPECT_EQ(editor_testing::fractionDiffering(ours, theirs, ours.getBounds()), 0.0) << state;
    }
}

TEST(LookAndFeel_HV, ComboBoxCornersAreSquareOnlyInAChoiceProperty)
{
    LookAndFeel_HV lookAndFeel(true);
    const auto background = lookAndFeel.findColour(juce::ComboBox::backgroundColourId);

    juce::ComboBox alone;
    alone.setLookAndFeel(&lookAndFeel);
    alone.setSize(120, 24);
    const auto round = paintComponent(alone);
    alone.setLookAndFeel(nullptr);
    // A rounded corner leaves pixel (0, 0) mostly uncovered, while a point near the middle of the
    // top edge has the plain background.
    EXPECT_LT(round.getPixelAt(0, 0).getAlpha(), 128);
    EXPECT_EQ(round.getPixelAt(60, 2), background);

    juce::Value value(juce::var(1));
    juce::ChoicePropertyComponent property(value, "Choice", {"One", "Two"}, {1, 2});
    property.setLookAndFeel(&lookAndFeel);
    property.setSize(240, 24);
    juce::ComboBox* inside = nullptr;
    // The property component does not hand out its combo box, so it is searched for among the
    // children. The assertion after the loop protects the accesses that follow if none is found.
    for (auto* child : property.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            inside = box;
    ASSERT_NE(inside, nullptr);
    // Brought to the size of the free-standing box, so the same four corner positions apply to
    // both images and the parent is the difference under test.
    inside->setSize(120, 24);
    const auto square = paintComponent(*inside);
    property.setLookAndFeel(nullptr);
    // Full, but for the rasteriser's last bit at the far edges.
    for (const auto& corner : {juce::Point<int>{0, 0}, {119, 0}, {0, 23}, {119, 23}})
    {
        EXPECT_GE(square.getPixelAt(corner.x, corner.y).getAlpha(), 250) << corner.toString();
        EXPECT_LT(round.getPixelAt(corner.x, corner.y).getAlpha(), 128) << corner.toString();
    }

    // The label leaves room for the chevron.
    juce::Label label;
    // The box is 120 by 24: the label keeps 1 pixel at the left, top and bottom and ends at x =
    // 101, which leaves 19 pixels for the chevron.
    lookAndFeel.positionComboBoxText(alone, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(1, 1, 100, 22));
}

TEST(LookAndFeel_HV, TooltipMenuBarAndResizerBarsFillAsTheyShould)
{
    LookAndFeel_HV lookAndFeel(false);
    juce::Image tooltip(juce::Image::ARGB, 80, 24, true);
    {
        // The inner scope ends the Graphics, and with it all drawing, before the pixels are read.
        // The other direct draw calls in this test do the same.
        juce::Graphics g(tooltip);
        lookAndFeel.drawTooltip(g, "Tip", 80, 24);
    }
    const auto background = lookAndFeel.findColour(juce::TooltipWindow::backgroundColourId);
    // Solid background in all four corners means the tooltip is filled as a plain rectangle
    // without rounding.
    for (const auto& corner : {juce::Point<int>{0, 0}, {79, 0}, {0, 23}, {79, 23}})
        EXPECT_EQ(tooltip.getPixelAt(corner.x, corner.y), background) << corner.toString();

    juce::MenuBarComponent menuBar;
    juce::Image bar(juce::Image::ARGB, 40, 10, true);
    {
        juce::Graphics g(bar);
        lookAndFeel.drawMenuBarBackground(g, 40, 10, false, menuBar);
    }
    EXPECT_EQ(bar.getPixelAt(20, 5), lookAndFeel.findColour(16));

    // Hovering and dragging are tried one at a time, because either must be enough to highlight
    // the bar.
    for (const auto& [over, dragging] :
         std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, true}})
    {
        juce::Image resizer(juce::Image::ARGB, 6, 30, true);
        {
            juce::Graphics g(resizer);
            lookAndFeel.drawStretchableLayoutResizerBar(g, 6, 30, true, over, dragging);
        }
        const auto pixel = resizer.getPixelAt(3, 15);
        if (over || dragging)
        {
            // Within the rounding of premultiplied pixels.
            const auto accent = lookAndFeel.findColour(0);
            // The accent at half opacity: 0.5 * 255 rounds to 128. An idle bar, in contrast, draws
            // nothing and lets what lies behind show through.
            EXPECT_EQ(pixel.getAlpha(), 0x80);
            EXPECT_NEAR(pixel.getRed(), accent.getRed(), 1);
            EXPECT_NEAR(pixel.getGreen(), accent.getGreen(), 1);
            EXPECT_NEAR(pixel.getBlue(), accent.getBlue(), 1);
        }
        else
        {
            EXPECT_EQ(pixel.getAlpha(), 0);
        }
    }
    EXPECT_TRUE(lookAndFeel.areScrollbarButtonsVisible());
}

TEST(LookAndFeel_HV, JapaneseKoreanAndChineseTextAreRealGlyphs)
{
    LookAndFeel_HV lookAndFeel(true);
    // Fonts find their typeface through the default look and feel, so it has to be installed here.
    // The cache is emptied as well, or typefaces looked up earlier under another default could be
    // returned.
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
    const juce::StringArray texts{juce::String::fromUTF8("さくら"), juce::String::fromUTF8("사랑"),
                                  juce::String::fromUTF8("你好"), "Voxtrel"};
    for (const auto& font :
         {juce::Font(15.0f), juce::Font("Arial", 15.0f, juce::Font::plain), juce::Font(15.0f, juce::Font::bold)})
    {
        SCOPED_TRACE(font.getTypefaceName().toStdString() + (font.isBold() ? " bold" : ""));
        auto typeface = font.getTypefacePtr();
        ASSERT_NE(typeface, nullptr);
        // The default font, a request for "Arial" and the bold font must all end at the same CJK
        // family, with the weight preserved.
        EXPECT_EQ(typeface->getName(), "Noto Sans CJK JP");
        EXPECT_EQ(typeface->getStyle(), font.isBold() ? "Bold" : "Regular");

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // An unassigned character yields the font's placeholder glyph. Its outline is kept as the
        // pattern that real characters must not match.
        typeface->getGlyphPositions(juce::String::charToString(0x0378), glyphs, offsets); // unassigned
        ASSERT_EQ(glyphs.size(), 1);
        juce::Path missing;
        typeface->getOutlineForGlyph(glyphs[0], missing);

        for (const auto& text : texts)
        {
            glyphs.clear();
            offsets.clear();
            typeface->getGlyphPositions(text, glyphs, offsets);
            // One glyph for each character, which holds for these texts as they contain no
            // combining marks or surrogate pairs. They contain no spaces either, so each outline
            // can be required to be non-empty.
            ASSERT_EQ(glyphs.size(), text.length()) << text;
            for (int glyph : glyphs)
            {
                juce::Path outline;
                typeface->getOutlineForGlyph(glyph, outline);
                EXPECT_FALSE(outline.isEmpty()) << text;
                EXPECT_NE(outline.toString(), missing.toString()) << text;
            }
        }
    }

    // A label in each theme, one above the other.
    juce::Image both(juce::Image::ARGB, 320, 80, true);
    // The theme is switched before the label is made, so the label picks up the colours of that
    // theme. The dark image goes to the upper 40 rows and the light one below it.
    for (bool dark : {true, false})
    {
        lookAndFeel.setDarkMode(dark);
        juce::Label label("text", texts.joinIntoString(" "));
        label.setFont(juce::Font(20.0f));
        label.setColour(juce::Label::backgroundColourId, lookAndFeel.findColour(15));
        label.setSize(320, 40);
        const auto image = paintComponent(label);
        juce::Graphics g(both);
        g.drawImageAt(image, 0, dark ? 0 : 40);
        // At least some text must be visible: more than 2 % of the 320 * 40 pixels, that is over
        // 256, have to differ from the background.
        EXPECT_GT(editor_testing::fractionDiffering(image, image.getBounds(), lookAndFeel.findColour(15)), 0.02);
    }
    EXPECT_TRUE(editor_testing::saveScreenshot(both).existsAsFile());
    // The local look and feel is about to be destroyed, so it must stop being the default first.
    // Clearing the cache then keeps its typefaces from reaching later tests.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
}

// A message box's icon lies whole inside the box, clear of its edges, and the text starts right of it.
TEST(LookAndFeel_HV, AMessageBoxShowsItsIconWholeInsideTheBox)
{
    for (const auto type : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon,
                            juce::MessageBoxIconType::QuestionIcon})
    {
        LookAndFeel_HV lookAndFeel(true);
        juce::AlertWindow alert("Voxtrel", "The file could not be saved. song.hvsln", type);
        alert.setLookAndFeel(&lookAndFeel);
        alert.addButton("OK", 1);
        // Set after the button is added, so this size replaces the one the alert worked out for
        // itself and the pixel limits below apply.
        alert.setSize(420, 160);
        const auto image = paintComponent(alert);
        const auto background = lookAndFeel.findColour(juce::AlertWindow::backgroundColourId);
        const auto text = lookAndFeel.findColour(juce::AlertWindow::textColourId);
        // The icon's pixels: neither background nor text, within the left column above the buttons.
        int iconPixels = 0;
        juce::Rectangle<int> iconBounds;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto pixel = image.getPixelAt(x, y);
                // The hue and saturation limits keep out the grey blends at the edges of the
                // letters and shades of the background, which are equal to neither colour exactly.
                if (pixel.getAlpha() == 0xff && pixel != background && pixel != text &&
                    std::abs(pixel.getHue() - background.getHue()) > 0.05f && pixel.getSaturation() > 0.3f)
                {
                    ++iconPixels;
                    iconBounds = iconPixels == 1 ? juce::Rectangle<int>(x, y, 1, 1) : iconBounds.getUnion({x, y, 1, 1});
                }
            }
        // The pixel count shows that an icon is there at all; the bounds then show that it keeps 8
        // pixels from the left and top edges and is at least 30 high, so it is not cut off.
        EXPECT_GT(iconPixels, 200) << static_cast<int>(type);
        EXPECT_GE(iconBounds.getX(), 8) << iconBounds.toString();
        EXPECT_GE(iconBounds.getY(), 8) << iconBounds.toString();
        EXPECT_GE(iconBounds.getHeight(), 30) << iconBounds.toString();
        alert.setLookAndFeel(nullptr);
        // All three icon types are checked, but one picture is enough to keep.
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            EXPECT_TRUE(editor_testing::saveScreenshot(image, "message-box").existsAsFile());
        }
    }
}

// A progress bar at a few percent is a sliver of the bar's full height from its left end, not an oval.
TEST(LookAndFeel_HV, AProgressBarFillsFromItsLeftEndAtAnyPercentage)
{
    LookAndFeel_HV lookAndFeel(true);
    // The bar holds a reference to this variable, so it must be declared before the bar and
    // outlive it.
    double progress = 0.03;
    juce::ProgressBar bar(progress);
    bar.setLookAndFeel(&lookAndFeel);
    // Without the percentage text the rows contain nothing but track and fill, so pixels can be
    // compared between columns.
    bar.setPercentageDisplay(false);
    bar.setSize(400, 20);
    const auto image = paintComponent(bar);
    // 3 % of 400 pixels: the fill ends square, so its last column (x = 11) is filled over the track's whole
    // height there (it differs from the empty track further right), where a fill of its own rounded shape
    // leaves its corners out; the column at x = 20 is empty track.
    int filled = 0;
    for (int y = 0; y < 20; ++y)
    {
        // Each pixel is compared with one of the same row at x = 200, well inside the empty track,
        // so shading that varies from top to bottom does not count as fill.
        if (image.getPixelAt(11, y) != image.getPixelAt(200, y))
            ++filled;
        EXPECT_EQ(image.getPixelAt(20, y), image.getPixelAt(200, y)) << y;
    }
    // Two of the 20 rows may be missing, which leaves room for blended pixels at the top and
    // bottom edges.
    EXPECT_GE(filled, 18);
    bar.setLookAndFeel(nullptr);
}
