#pragma once

namespace editor_testing
{

// Chooses this test's display and takes it for the process's lifetime, so that no other GUI test
// sends events to it meanwhile: the one ctest assigned (./test starts several displays and hands
// each GUI test one through ctest's resources), else DISPLAY, taken in turn with any other test
// process on it through a lock file. Returns false (with a message) when the lock cannot be had.
bool claimDisplay();

// Makes Xlib thread-safe and keeps X errors from ending the process; both must happen before JUCE
// opens its display. Puts the display's pointer at the screen's centre, where a fresh display has
// it. Returns whether the display (DISPLAY) can be opened.
bool prepareX11();

} // namespace editor_testing
