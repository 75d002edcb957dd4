#pragma once
// Screenshots of GUI tests, for a person to look at: screenshots/<library>/<suite>.<test>.png in the
// build folder, <library> being the test executable's name without "_tests". Pixel checks read the
// juce::Image itself, never the file.

#include <juce_graphics/juce_graphics.h>

namespace editor_testing
{

// The file the running test's screenshot goes to; a variant (say "dark") goes before the extension, so
// that one test can keep several pictures.
juce::File screenshotFile(const juce::String& variant = {});

// Writes `image` to screenshotFile(variant), making its folder; returns the file. A failed write fails
// the test.
juce::File saveScreenshot(const juce::Image& image, const juce::String& variant = {});

// The share of pixels inside `area` whose colour is not `background`, from 0 to 1.
double fractionDiffering(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background);

// The share of pixels inside `area` where the two images differ, from 0 to 1.
double fractionDiffering(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

} // namespace editor_testing
