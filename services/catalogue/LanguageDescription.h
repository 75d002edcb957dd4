#pragma once
// A speaker's or a singing expression's texts in one language, as the catalogue gives them: the
// language's name as the service writes it ("ja", "en-US", ...), the display name and the description
// in that language. Plain data; any thread.

#include <juce_core/juce_core.h>

struct LanguageDescription
{
    juce::String language;
    juce::String name;
    juce::String description;
};
