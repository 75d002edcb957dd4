/*
 * Builds a JUCE translation table in memory and keeps it installed as the current one while the
 * object lives.
 */
#include "editor/testing/PrefixTranslation.h"

namespace editor_testing
{

ScopedPrefixTranslation::ScopedPrefixTranslation(const juce::StringArray& keys)
{
    juce::String text = "language: Test\n";
    for (const auto& key : keys)
        text << "\"" << key << "\" = \"" << translated(key) << "\"\n";
    // JUCE takes ownership of the table here.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(text, false));
}

ScopedPrefixTranslation::~ScopedPrefixTranslation()
{
    // Null makes JUCE delete the table.
    juce::LocalisedStrings::setCurrentMappings(nullptr);
}

} // namespace editor_testing
