/*
 * Polls from a JUCE timer until the main window is showing with no splash over it, then leaves a
 * file behind as the signal. Construction starts the polling, and the first tick that passes the
 * check ends it.
 */
#include "standalone/app/ReadinessReport.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
constexpr int kIntervalMilliseconds = 50;
} // namespace

ReadinessReport::ReadinessReport(juce::Component& mainWindow, const juce::File& readyFile)
    : window(mainWindow), file(readyFile)
{
    startTimer(kIntervalMilliseconds);
}

ReadinessReport::~ReadinessReport()
{
    stopTimer();
}

bool ReadinessReport::takesInput(juce::Component& mainWindow)
{
    if (!mainWindow.isShowing())
        return false;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::SplashScreen*>(desktop.getComponent(i)) != nullptr)
            return false;
    for (auto* child : mainWindow.getChildren())
        if (dynamic_cast<juce::JUCESplashScreen*>(child) != nullptr && child->isVisible())
            return false;
    return true;
}

void ReadinessReport::timerCallback()
{
    if (!takesInput(window))
        return;
    stopTimer();
    // The text goes to a sibling first, "ready.txt.part" for "ready.txt", so a process watching
    // for the final name never opens a half-written file.
    const auto temporary = file.getSiblingFile(file.getFileName() + ".part");
    if (!temporary.replaceWithText("ready\n") || !temporary.moveFileTo(file))
        DBG("ReadinessReport: could not write " << file.getFullPathName());
}
