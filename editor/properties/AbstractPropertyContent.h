#pragma once
// The base of every property page (marks, one note, several notes). The owner may set
// onBeforeChange; a page calls it just before it asks the document to change, so that the owner can
// remember the selection and restore it after the document rebuilds its views.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AbstractPropertyContent : public juce::Component
{
public:
    // Empty unless the owner sets it.
    std::function<void()> onBeforeChange;

protected:
    // Pages call this immediately before each change they write.
    void notifyBeforeChange()
    {
        if (onBeforeChange)
            onBeforeChange();
    }
};
