/*
 * Draws a triangle from 5 pixels below the top down to the bottom corner on the handle's own side,
 * so the apex marks the exact loop boundary.
 */
#include "standalone/trackview/LoopMarker.h"

LoopMarker::LoopMarker(bool isStart) : startKind(isStart)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void LoopMarker::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    juce::Path triangle;
    triangle.addTriangle(0.0f, 5.0f, w, 5.0f, startKind ? 0.0f : w, h);
    g.setColour(juce::Colour(0xFF808080));
    g.fillPath(triangle);
}
