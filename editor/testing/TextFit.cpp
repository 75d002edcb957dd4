/*
 * cjkFont supplies a font that widestLine can measure with; lines are split only at the text's own
 * line breaks, never wrapped.
 */
#include "editor/testing/TextFit.h"

#include "editor/widgets/LookAndFeel_HV.h"

#include <algorithm>

namespace editor_testing
{

juce::Font cjkFont(float height)
{
    return juce::Font(LookAndFeel_HV::cjkTypeface(false)).withHeight(height);
}

float widestLine(const juce::Font& font, const juce::String& text)
{
    float widest = 0.0f;
    for (const auto& line : juce::StringArray::fromLines(text))
        widest = std::max(widest, font.getStringWidthFloat(line));
    return widest;
}

} // namespace editor_testing
