#pragma once
// A translation for a test's lifetime that maps each given key to "T:" + the key, so that a test can
// tell which texts went through the translation lookup. Message thread.

#include <juce_core/juce_core.h>

namespace editor_testing
{

class ScopedPrefixTranslation
{
public:
    explicit ScopedPrefixTranslation(const juce::StringArray& keys);
    ~ScopedPrefixTranslation();
    ScopedPrefixTranslation(const ScopedPrefixTranslation&) = delete;
    ScopedPrefixTranslation& operator=(const ScopedPrefixTranslation&) = delete;

    static juce::String translated(const juce::String& key) { return "T:" + key; }
};

} // namespace editor_testing
