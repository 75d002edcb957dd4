/*
 * Polls a window's direct children until no visible JUCE splash is among them, then drains the
 * messages its removal posted. The driver overload only forwards its window.
 */
#include "editor/testing/PanelStage.h"

#include "editor/testing/Pump.h"

namespace editor_testing
{

void waitForSplash(juce::Component& window)
{
    pumpUntil(
        [&]
        {
            // A splash that is hidden but not yet deleted counts as gone.
            for (auto* child : window.getChildren())
                if (dynamic_cast<juce::JUCESplashScreen*>(child) != nullptr && child->isVisible())
                    return false;
            return true;
        },
        "JUCE's splash to go", juce::RelativeTime::seconds(20));
    // What its going posted (its deletion) has arrived too.
    pumpPosted();
}

void waitForSplash(WindowDriver& driver)
{
    waitForSplash(driver.window());
}

} // namespace editor_testing
