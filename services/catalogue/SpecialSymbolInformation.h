#pragma once
// One singing expression that a voice supports, as its catalogue lists it: the expression's name (the
// English display name, such as "Breathy") and its descriptions, each a language code and a text.
// Plain data; any thread.

#include <juce_core/juce_core.h>

#include <vector>

struct SpecialSymbolInformation
{
    struct Description
    {
        juce::String language; // such as "en", "en-US", "ja"
        juce::String text;
    };

    juce::String name;
    std::vector<Description> descriptions;
};
