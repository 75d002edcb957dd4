/*
 * Sets JUCE's process-wide defaults and later resets them to none, not to their earlier values, so
 * instances must not nest.
 */
#include "editor/testing/ScopedTheme.h"

#include "editor/settings/Translations.h"

namespace editor_testing
{

ScopedTheme::ScopedTheme(bool dark, const char* language) : lookAndFeel(dark)
{
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    setDisplayLanguage(language);
}

ScopedTheme::~ScopedTheme()
{
    // This body runs before the member lookAndFeel is destroyed, so the default never dangles.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::LocalisedStrings::setCurrentMappings(nullptr);
}

} // namespace editor_testing
