#pragma once
// One singing expression that a voice supports, as its catalogue lists it: the expression's display
// name (such as "Breathy", the name the special-symbol table knows it by), its symbol texts and its
// texts per language. Plain data, copied as a value; any thread.

#include "services/catalogue/LanguageDescription.h"

#include <juce_core/juce_core.h>

#include <vector>

class SpecialSymbolInformation
{
public:
    SpecialSymbolInformation() = default;
    SpecialSymbolInformation(juce::String displayName, std::vector<LanguageDescription> texts = {})
        : name(std::move(displayName)), descriptions(std::move(texts))
    {
    }
    SpecialSymbolInformation(const SpecialSymbolInformation&) = default;
    SpecialSymbolInformation(SpecialSymbolInformation&&) = default;
    SpecialSymbolInformation& operator=(const SpecialSymbolInformation&) = default;
    SpecialSymbolInformation& operator=(SpecialSymbolInformation&&) = default;
    virtual ~SpecialSymbolInformation() = default;

    // One element of a voice's "special_symbols"; never fails: what is missing or of the wrong type
    // stays at its default. Any thread.
    static SpecialSymbolInformation readFromJson(const juce::var& entry);

    juce::String name;
    juce::StringArray symbols;
    std::vector<LanguageDescription> descriptions;
};
