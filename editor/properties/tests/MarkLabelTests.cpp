// Mark labels in a row of a real window: the text from the row's getter, the face at rest, selected and
// in a disabled row (pixel checks), and the in-place editor that a double-click opens and a click does not.
#include "editor/properties/MarkLabel.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include "document/EventTrees.h"
#include "document/MarkTexts.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::WindowDriver;

juce::String tempoText(const juce::ValueTree& mark)
{
    return juce::String(static_cast<double>(mark["Tempo"]), 1);
}

// A symbol row with a tempo label and a selected one.
struct Row : juce::Component
{
    explicit Row(bool dark)
        : lookAndFeel(dark), mark(CreateTempoTree(0, 120.0)), plain(mark, tempoText),
          selected(CreateTempoTree(3840, 98.5), tempoText)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setLookAndFeel(&lookAndFeel);
        selected.setSelected(true);
        addAndMakeVisible(plain);
        addAndMakeVisible(selected);
        setSize(240, 30);
    }
    ~Row() override
    {
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    void resized() override
    {
        plain.setBounds(10, 2, 90, 26);
        selected.setBounds(120, 2, 90, 26);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    LookAndFeel_HV lookAndFeel;
    juce::ValueTree mark;
    MarkLabel plain, selected;
};

juce::Image paintAlone(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}

// The share of the label's text area darker than `limit` in brightness.
double inked(const juce::Image& image, float limit)
{
    int dark = 0, all = 0;
    for (int y = 6; y < image.getHeight() - 6; ++y)
        for (int x = 4; x < image.getWidth() - 4; ++x, ++all)
            dark += image.getPixelAt(x, y).getBrightness() < limit ? 1 : 0;
    return static_cast<double>(dark) / all;
}

} // namespace

TEST(MarkLabel, ShowsTheGetterTextInArialAndEditsOnlyByDoubleClick)
{
    Row row(true);
    EXPECT_EQ(row.plain.getText(), "120.0");
    EXPECT_EQ(row.plain.getName(), "");
    EXPECT_EQ(row.plain.getMark(), row.mark);
    EXPECT_EQ(row.plain.getFont().getTypefaceName(), "Arial");
    EXPECT_EQ(row.plain.getFont().getHeight(), 15.0f);
    EXPECT_FALSE(row.plain.getFont().isBold());
    EXPECT_FALSE(row.plain.isEditableOnSingleClick());
    EXPECT_TRUE(row.plain.isEditableOnDoubleClick());
    EXPECT_FALSE(row.plain.doesLossOfFocusDiscardChanges());
    EXPECT_TRUE(row.plain.getWantsKeyboardFocus());
    EXPECT_EQ(row.plain.findColour(juce::Label::textWhenEditingColourId), juce::Colours::black);
    EXPECT_EQ(row.plain.findColour(juce::Label::backgroundWhenEditingColourId), juce::Colour(0x00000000));
    EXPECT_EQ(row.plain.findColour(juce::Label::outlineWhenEditingColourId), juce::Colour(0x00000000));
    EXPECT_TRUE(row.plain.getMouseCursor() == juce::MouseCursor::ParentCursor);
    EXPECT_FALSE(row.plain.isSelected());
    EXPECT_TRUE(row.selected.isSelected());
    // The getter's own text, for any kind of mark.
    MarkLabel key(CreateKeyTree(0, 1, -3), GetKeyName);
    EXPECT_EQ(key.getText(), "Cm");

    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Row shown(dark);
        WindowDriver driver(shown);
        editor_testing::pumpPosted();
        editor_testing::saveScreenshot(driver.snapshot(), dark ? "dark" : "light");

        driver.click(driver.centreOf(shown.plain));
        editor_testing::pumpPosted();
        EXPECT_FALSE(shown.plain.isBeingEdited());
        // Past the double-click interval, so that the next press starts a new gesture.
        driver.passDoubleClickTime();
        driver.doubleClick(driver.centreOf(shown.plain));
        ASSERT_TRUE(editor_testing::pumpUntil([&] { return shown.plain.isBeingEdited(); }, "the editor"));
        editor_testing::saveScreenshot(driver.snapshot(), dark ? "editing.dark" : "editing.light");
        driver.pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
        editor_testing::pumpUntil([&] { return !shown.plain.isBeingEdited(); }, "the editor to close");
        editor_testing::pumpPosted();
        EXPECT_FALSE(shown.plain.isBeingEdited());
        EXPECT_EQ(shown.plain.getText(), "120.0");
    }
}

TEST(MarkLabel, FaceAtRestSelectedAndInADisabledRow)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Row row(dark);
        const auto face = row.lookAndFeel.findColour(18);

        const auto rest = paintAlone(row.plain);
        EXPECT_EQ(rest.getPixelAt(80, 5), face);
        // The rounded face leaves the outer pixel rows and columns clear.
        EXPECT_EQ(rest.getPixelAt(45, 1).getAlpha(), 0);
        EXPECT_EQ(rest.getPixelAt(0, 13).getAlpha(), 0);
        EXPECT_EQ(rest.getPixelAt(45, 24).getAlpha(), 0);

        // Selected: the yellow gradient from colour 25 at the bottom to colour 26 at the top, black text.
        const auto selected = paintAlone(row.selected);
        const auto low = selected.getPixelAt(80, 21), high = selected.getPixelAt(80, 5);
        for (const auto& pixel : {low, high})
        {
            EXPECT_EQ(pixel.getRed(), 255);
            EXPECT_EQ(pixel.getBlue(), 0);
        }
        EXPECT_LT(low.getGreen(), high.getGreen());
        EXPECT_NEAR(low.getGreen(), 0xd4, 12);
        EXPECT_NEAR(high.getGreen(), 0xff, 12);
        EXPECT_GT(inked(selected, 0.3f), 0.01);

        // A disabled row: colour 18 at half alpha, the text still drawn.
        row.setEnabled(false);
        const auto disabled = paintAlone(row.plain);
        const auto pixel = disabled.getPixelAt(80, 5);
        EXPECT_EQ(pixel.getAlpha(), 128);
        EXPECT_NEAR(pixel.getRed(), face.getRed(), 2);
        EXPECT_NEAR(pixel.getGreen(), face.getGreen(), 2);
        EXPECT_NEAR(pixel.getBlue(), face.getBlue(), 2);
        // Enabled again, the face is opaque.
        row.setEnabled(true);
        EXPECT_EQ(paintAlone(row.plain).getPixelAt(80, 5).getAlpha(), 255);

        // Deselecting repaints in the face colour.
        row.selected.setSelected(false);
        EXPECT_EQ(paintAlone(row.selected).getPixelAt(80, 21), face);
        row.selected.setSelected(true);
        row.setEnabled(false);
        juce::Image both(juce::Image::ARGB, row.getWidth(), row.getHeight() * 2, true);
        {
            juce::Graphics g(both);
            g.drawImageAt(row.createComponentSnapshot(row.getLocalBounds()), 0, 0);
            row.setEnabled(true);
            g.drawImageAt(row.createComponentSnapshot(row.getLocalBounds()), 0, row.getHeight());
        }
        editor_testing::saveScreenshot(both, dark ? "dark" : "light");
    }
}
