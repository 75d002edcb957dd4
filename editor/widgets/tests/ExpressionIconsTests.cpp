/*
 * Draws the icon of every named special symbol and counts its pixels, so that a missing icon, an
 * unreadable SVG or coloured artwork fails. Names and icons are two tables joined by identifier.
 */
#include "editor/settings/ConstantTables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST(SpecialSymbolIcons, EveryExpressionHasAnIconThatDrawsWhite)
{
    ASSERT_EQ(SpecialSymbolIcons().size(), 14u);
    for (const auto& symbol : SpecialSymbolNames())
    {
        SCOPED_TRACE(symbol.identifier.toString());
        const SpecialSymbolIcon* icon = nullptr;
        for (const auto& candidate : SpecialSymbolIcons())
            if (candidate.identifier == symbol.identifier)
                icon = &candidate;
        // Stops here because the next line reads through the pointer, which stays null when no
        // icon has this identifier.
        ASSERT_NE(icon, nullptr);
        const auto xml = juce::parseXML(icon->svg);
        ASSERT_NE(xml, nullptr);
        const auto drawable = juce::Drawable::createFromSVG(*xml);
        ASSERT_NE(drawable, nullptr);
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        {
            // The context lives in its own block so that drawing is over before the pixels are
            // read.
            juce::Graphics g(image);
            drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        // Pixels with alpha of 32 or less count as neither: with so little alpha, rounding in the
        // premultiplied image can shift their colour.
        int opaqueWhite = 0, coloured = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const auto pixel = image.getPixelAt(x, y);
                if (pixel.getAlpha() == 255 && pixel.getARGB() == 0xffffffffu)
                    ++opaqueWhite;
                // Edges are white with less alpha; nothing else is drawn.
                else if (pixel.getAlpha() > 32 && std::min({pixel.getRed(), pixel.getGreen(), pixel.getBlue()}) < 200)
                    ++coloured;
            }
        EXPECT_GT(opaqueWhite, 10);
        EXPECT_EQ(coloured, 0);
    }
}
