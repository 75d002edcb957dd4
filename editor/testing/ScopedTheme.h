#pragma once
// The program's look-and-feel, dark or light, as the default for a test's lifetime, with the English
// texts or those of another display language ("ja", "zh"); both are undone on destruction so the next
// test starts clean. Message thread.

#include "editor/widgets/LookAndFeel_HV.h"

namespace editor_testing
{

class ScopedTheme
{
public:
    explicit ScopedTheme(bool dark = true, const char* language = "en");
    ~ScopedTheme();
    ScopedTheme(const ScopedTheme&) = delete;
    ScopedTheme& operator=(const ScopedTheme&) = delete;

    LookAndFeel_HV lookAndFeel;
};

} // namespace editor_testing
