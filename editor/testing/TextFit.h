#pragma once
// Measuring a text against the box the editor draws it into: the look-and-feel's CJK face at a height
// (the face every display language draws with), and the width of a text's widest line, since a text of
// several lines must fit line by line. Message thread.

#include <juce_graphics/juce_graphics.h>

namespace editor_testing
{

// The program's CJK face at `height` pixels.
juce::Font cjkFont(float height);

// The width of the widest of the text's lines at `font`.
float widestLine(const juce::Font& font, const juce::String& text);

} // namespace editor_testing
