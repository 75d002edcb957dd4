/*
 * Renders artwork files into square images and wraps each in a mouse cursor with its hot spot. The
 * constructor builds all four at once, so later use only reads the members.
 */
#include "editor/widgets/CustomMouseCursor.h"

#include "editor/widgets/Artwork.h"

namespace
{

juce::MouseCursor makeCursor(const char* fileName, int hotSpotX, int hotSpotY)
{
    const juce::Image image = CustomMouseCursor::drawCursorImage(fileName);
    // Without a picture the ordinary arrow stands in, so the member still holds a usable cursor.
    if (!image.isValid())
        return juce::MouseCursor::NormalCursor;
    return juce::MouseCursor(image, hotSpotX, hotSpotY);
}

} // namespace

juce::Image CustomMouseCursor::drawCursorImage(const juce::String& fileName)
{
    auto drawable = Artwork::createDrawable(fileName);
    if (drawable == nullptr)
        return {};
    // Drawing text and paths touches the typeface and image caches, which belong to the message thread.
    const juce::MessageManagerLock lock;
    // The final true clears the image, so pixels the artwork leaves uncovered stay transparent.
    juce::Image image(juce::Image::ARGB, cursorSize, cursorSize, true);
    juce::Graphics g(image);
    drawable->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, cursorSize, cursorSize),
                         juce::RectanglePlacement::centred, 1.0f);
    return image;
}

CustomMouseCursor::CustomMouseCursor()
    : eraserCursor(makeCursor(eraserFile, 5, 5)), pencilCursor(makeCursor(pencilFile, 0, 0)),
      scissorsCursor(makeCursor(scissorsFile, 10, 5)), joinCursor(makeCursor(joinFile, 10, 5))
{
}
