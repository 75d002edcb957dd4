#pragma once

namespace editor_testing
{

// Makes Xlib thread-safe and keeps X errors from ending the process; both must happen before JUCE
// opens its display. Returns whether the display (DISPLAY) can be opened.
bool prepareX11();

} // namespace editor_testing
