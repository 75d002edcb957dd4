/*
 * Checks that artwork is found and drawn by name, and that an unknown name yields null or empty
 * data.
 */
#include "editor/widgets/Artwork.h"

#include <gtest/gtest.h>

namespace
{

TEST(Artwork, SampleIsDrawnByName)
{
    EXPECT_TRUE(Artwork::getFileNames().contains("sample.svg"));
    auto drawable = Artwork::createDrawable("sample.svg");
    ASSERT_NE(drawable, nullptr);

    // sample.svg: a red disc centred at (16, 12), radius 10, and a blue bar over y 26..32, in 32 x 32.
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    {
        // The scope ends the Graphics before the pixels are read, so that all drawing has reached
        // the image.
        juce::Graphics g(image);
        drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    struct Case
    {
        int x, y;
        juce::Colour expected;
    };
    // The 32-unit drawing is stretched to 64 pixels, so coordinates double: the disc's centre
    // lands on (32, 24) and the bar on y 52 to 64. The last two points lie outside both shapes.
    for (const auto& c : {Case{32, 24, juce::Colour(0xffe02020)}, Case{32, 58, juce::Colour(0xff2040e0)},
                          Case{2, 2, juce::Colours::transparentBlack}, Case{60, 40, juce::Colours::transparentBlack}})
        EXPECT_EQ(image.getPixelAt(c.x, c.y).getARGB(), c.expected.getARGB()) << c.x << "," << c.y;
}

TEST(Artwork, UnknownNameGivesNothing)
{
    EXPECT_EQ(Artwork::createDrawable("no-such.svg"), nullptr);
    EXPECT_TRUE(Artwork::getData("no-such.svg").isEmpty());
}

} // namespace
