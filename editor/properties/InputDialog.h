#pragma once
// Shows a small input dialog's content in a modal dialog window without a modal loop: no native title
// bar, not resizable, the escape key not closing it, the panel colour 15 of the default look-and-feel
// behind it, centred on `centreAround` (the top-level window; may be null). The content ends the
// dialog with its result as the exit code, which reaches `onResult` (0 for cancel).
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// `owned`: the dialog window deletes the content when it closes; otherwise the caller keeps it.
juce::DialogWindow* launchInputDialog(juce::Component* content, bool owned, const juce::String& title,
                                      juce::Component* centreAround, std::function<void(int)> onResult);

// Ends the dialog window that holds `content` with `result`; nothing outside one.
void exitInputDialog(juce::Component& content, int result);
