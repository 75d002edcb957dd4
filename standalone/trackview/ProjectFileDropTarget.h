#pragma once
// What the lanes hand a dropped score or project file to: the main component, which sits above this
// library, imports it as new tracks. The lanes find it among their parents
// (findParentComponentOfClass). Message thread.

#include <juce_core/juce_core.h>

class ProjectFileDropTarget
{
public:
    virtual ~ProjectFileDropTarget() = default;
    // Message thread. False, with nothing done, when the file is no score or project kind.
    virtual bool ImportDroppedFile(const juce::File& file) = 0;
};
