/*
 * Names and writes a PNG for the running test, and measures how much of an image differs from a
 * colour or from another image. saveScreenshot takes its path from screenshotFile, so the same
 * test and variant overwrite their earlier picture. The two measures clip the area first and
 * compare colours exactly.
 */
#include "editor/testing/Screenshots.h"

#include <gtest/gtest.h>

namespace editor_testing
{

juce::File screenshotFile(const juce::String& variant)
{
    const auto executable = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // Without "_tests" in its name, the executable's whole name is kept.
    const auto library = executable.getFileNameWithoutExtension().upToLastOccurrenceOf("_tests", false, false);
    juce::String name = "unnamed";
    // Outside a running test there is no test info, and the name stays "unnamed".
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name = juce::String(test->test_suite_name()) + "." + test->name();
    // Parameterised tests carry slashes in their names.
    name = name.replaceCharacter('/', '_');
    if (variant.isNotEmpty())
        name += "." + variant;
    return juce::File(VOXTREL_BINARY_DIR).getChildFile("screenshots").getChildFile(library).getChildFile(name + ".png");
}

juce::File saveScreenshot(const juce::Image& image, const juce::String& variant)
{
    const auto file = screenshotFile(variant);
    const auto made = file.getParentDirectory().createDirectory();
    EXPECT_TRUE(made.wasOk()) << made.getErrorMessage();
    // JUCE's FileOutputStream appends to an existing file, so without this the new picture would
    // land behind the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    EXPECT_TRUE(out.openedOk() && png.writeImageToStream(image, out))
        << "cannot write the screenshot " << file.getFullPathName();
    return file;
}

double fractionDiffering(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // Clipping keeps the pixel reads in bounds and sets the divisor: of a 10 x 10 area half
    // outside the image, 50 pixels count, and 5 differing ones give 0.1.
    area = area.getIntersection(image.getBounds());
    if (area.isEmpty())
        return 0.0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += pixels.getPixelColour(x, y) != background ? 1 : 0;
    return differing / static_cast<double>(area.getWidth() * area.getHeight());
}

double fractionDiffering(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Images of unequal size are compared only where they overlap; the size difference itself does
    // not count.
    area = area.getIntersection(a.getBounds()).getIntersection(b.getBounds());
    if (area.isEmpty())
        return 0.0;
    const juce::Image::BitmapData pixelsA(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB(b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += pixelsA.getPixelColour(x, y) != pixelsB.getPixelColour(x, y) ? 1 : 0;
    return differing / static_cast<double>(area.getWidth() * area.getHeight());
}

} // namespace editor_testing
