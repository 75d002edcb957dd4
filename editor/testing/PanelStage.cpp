#include "editor/testing/PanelStage.h"

#include "editor/testing/Pump.h"

namespace editor_testing
{

ScopedProgramLook::ScopedProgramLook(bool dark) : lookAndFeel(dark)
{
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
}

ScopedProgramLook::~ScopedProgramLook()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void waitForSplash(WindowDriver& driver)
{
    pumpUntil(
        [&]
        {
            for (auto* child : driver.window().getChildren())
                if (juce::String(typeid(*child).name()).contains("JUCESplashScreen"))
                    return false;
            return true;
        },
        "JUCE's splash to go", juce::RelativeTime::seconds(20));
    pumpFor(juce::RelativeTime::milliseconds(200));
}

} // namespace editor_testing
