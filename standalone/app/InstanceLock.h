#pragma once
// One running program per user: an exclusive lock on a file in the user's settings folder, held while
// the object lives. Another user, or a process with another home, has another file and is not held
// up. The operating system drops the lock when the process ends, so a crash leaves no stale lock.
//
// Message thread.

#include <juce_core/juce_core.h>

class InstanceLock
{
public:
    // Tries once; never waits.
    explicit InstanceLock(const juce::File& lockFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the file, or it cannot be created.
    bool isHeld() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};
