// The tool strips' icon toggle button: its icon area, the on-state recolouring, the artwork it draws
// and the show/hide tooltip with the command's keys.
#include "editor/testing/Screenshots.h"
#include "editor/widgets/AbstractPanelController.h"
#include "editor/widgets/Artwork.h"

#include <gtest/gtest.h>

namespace
{

using IconButton = AbstractPanelController::IconButton;

const char* const panelIcons[]{
    "PanelLyric.svg", "PanelGlobalParameter.svg", "PanelProperty.svg", "PanelTempo.svg", "PanelBeat.svg",
    "PanelKey.svg",   "PanelDynamics.svg"};

// Draws the component without a window, at one image pixel per unit, so positions in the button
// are also positions in the image. The component needs a size first.
juce::Image paint(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, true);
    return image;
}

TEST(IconButton, ImageAreaIsInsetByThreeAndNeverNegative)
{
    IconButton button("tempo button");
    struct Case
    {
        int w, h;
        juce::Rectangle<float> expected;
    };
    // Each side loses 3 pixels, so 40 x 12 leaves 40 - 6 = 34 by 12 - 6 = 6. For 4 x 0 the
    // subtraction would give -2 and -6, and both are held at 0.
    for (const auto& c : {Case{26, 26, {3, 3, 20, 20}}, Case{40, 12, {3, 3, 34, 6}}, Case{6, 6, {3, 3, 0, 0}},
                          Case{4, 0, {3, 3, 0, 0}}})
    {
        button.setSize(c.w, c.h);
        EXPECT_EQ(button.getImageBounds(), c.expected) << c.w << " x " << c.h;
    }
}

TEST(IconButton, OnStateTurnsPureWhiteBlackAndKeepsOtherColours)
{
    // Left half pure white, right half red, across the whole 20 x 20 icon area of a 26 x 26 button.
    const juce::String svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
        <rect x="0" y="0" width="10" height="20" fill="#ffffff"/><rect x="10" y="0" width="10" height="20"
        fill="#ff0000"/></svg>)";
    IconButton button("b");
    ASSERT_TRUE(button.setIcon(svg));
    EXPECT_TRUE(button.getClickingTogglesState());
    button.setSize(26, 26);

    // The same button is painted twice, so the toggle state is the only thing that differs between
    // the images.
    const auto off = paint(button);
    button.setToggleState(true, juce::dontSendNotification);
    const auto on = paint(button);
    // The icon starts at x = 3, so white covers 3 to 12 and red 13 to 22. Sampling at 7 and 18
    // stays well clear of the edge between them.
    EXPECT_EQ(off.getPixelAt(7, 13).getARGB(), 0xffffffffu);
    EXPECT_EQ(on.getPixelAt(7, 13).getARGB(), 0xff000000u);
    EXPECT_EQ(off.getPixelAt(18, 13).getARGB(), 0xffff0000u);
    EXPECT_EQ(on.getPixelAt(18, 13).getARGB(), 0xffff0000u);
    // Nothing is drawn in the 3-pixel frame but the button's own background.
    EXPECT_NE(on.getPixelAt(1, 13).getARGB(), 0xff000000u);
}

TEST(IconButton, TextThatIsNoSvgGivesNoImage)
{
    IconButton button("b");
    // Two ways to fail: the first text isn't XML at all, the second is XML whose root element
    // isn't svg.
    EXPECT_FALSE(button.setIcon("not svg"));
    EXPECT_FALSE(button.setIcon("<html/>"));
    EXPECT_EQ(button.getNormalImage(), nullptr);
}

// Each panel icon is white on transparent, so the on state (white made black) shows the whole drawing.
TEST(IconButton, PanelIconsAreWhiteOnTransparent)
{
    for (const char* name : panelIcons)
    {
        SCOPED_TRACE(name);
        auto drawable = Artwork::createDrawable(name);
        ASSERT_NE(drawable, nullptr);
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g(image);
            drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        int opaque = 0, tinted = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const auto p = image.getPixelAt(x, y);
                opaque += p.getAlpha() == 255 ? 1 : 0;
                // Antialiased edges keep white with less alpha; premultiplying may lose a unit or two.
                if (p.getAlpha() > 32 && juce::jmin(p.getRed(), p.getGreen(), p.getBlue()) < 245)
                    ++tinted;
            }
        // Guards against a blank drawing, which would have no tinted pixels either and so pass the
        // next check.
        EXPECT_GT(opaque, 60);
        EXPECT_EQ(tinted, 0);

        IconButton button(name);
        EXPECT_TRUE(button.setIcon(Artwork::getData(name).toString()));
        button.setSize(26, 26);
        const auto off = paint(button);
        button.setToggleState(true, juce::dontSendNotification);
        // The icon area is 20 x 20 = 400 pixels, and more than a tenth of it must change when the
        // button is turned on.
        EXPECT_GT(editor_testing::fractionDiffering(off, paint(button), {3, 3, 20, 20}), 0.1);
    }
}

TEST(IconButton, TooltipSaysShowOrHideThenEveryMappedKey)
{
    juce::ApplicationCommandManager commands;
    juce::ApplicationCommandInfo info(14);
    info.setInfo("Show/Hide Tempo Panel", "", "Panel", 0);
    commands.registerCommand(info);
    juce::ApplicationCommandInfo bare(15);
    bare.setInfo("Show/Hide Time Signature Panel", "", "Panel", 0);
    commands.registerCommand(bare);
    // Command 14 gets two keys and 15 none, which gives both forms of the tooltip: with brackets
    // and without.
    commands.getKeyMappings()->addKeyPress(14, juce::KeyPress('t', juce::ModifierKeys::ctrlModifier, 0));
    commands.getKeyMappings()->addKeyPress(14, juce::KeyPress(juce::KeyPress::F2Key));
    // Built from JUCE's own key descriptions, so the expected text follows whatever the platform
    // calls the keys.
    const juce::String keys = " [" + juce::KeyPress('t', juce::ModifierKeys::ctrlModifier, 0).getTextDescription() +
                              "] [" + juce::KeyPress(juce::KeyPress::F2Key).getTextDescription() + "]";

    struct Case
    {
        bool on;
        juce::CommandID command;
        const char* translations;
        juce::String expected;
    };
    // The wording comes from the name passed in, not from the command: 15 is registered for the
    // time signature panel, yet its row expects "Show Tempo". In the last row "Hide Tempo" is
    // looked up as one phrase, and the keys are added after it untranslated.
    const Case cases[]{
        {true, 14, nullptr, "Hide Tempo" + keys},
        {false, 14, nullptr, "Show Tempo" + keys},
        {false, 15, nullptr, "Show Tempo"},
        {true, 14, "\"Hide Tempo\" = \"Tempo ausblenden\"", "Tempo ausblenden" + keys},
    };
    for (const auto& c : cases)
    {
        // JUCE takes ownership of the new mappings and deletes the ones they replace, so nothing
        // here frees them. Null means no translation.
        juce::LocalisedStrings::setCurrentMappings(
            c.translations == nullptr ? nullptr : new juce::LocalisedStrings(c.translations, false));
        IconButton button("tempo button");
        // Set before updateTooltip, which picks "Hide" for a button that is on and "Show" for one
        // that is off.
        button.setToggleState(c.on, juce::dontSendNotification);
        button.updateTooltip("Tempo", c.command, commands);
        EXPECT_EQ(button.getTooltip(), c.expected) << c.on << " " << c.command;
    }
    // The mappings are global, so the last row's translation would otherwise reach later tests.
    juce::LocalisedStrings::setCurrentMappings(nullptr);
}

} // namespace
