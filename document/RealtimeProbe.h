#pragma once
// Counting points on the paths the audio thread may reach: a wait for a lock another thread holds, a
// wake-up of another thread (notify_*, a system call when someone sleeps) and a message posted to the
// message thread (a write to its queue). Nothing happens unless a test installs a hook, so a probe
// costs one relaxed atomic load. The real-time tests install one that counts what their audio thread
// reaches; the code marks each such point with Note.
//
// Threads: any; the hook runs on the thread that reaches the point and must not block.

#include <atomic>

namespace realtime_probe
{

enum class Event
{
    LockWait,
    Notify,
    MessagePost,
};

using Hook = void (*)(Event);

inline std::atomic<Hook>& InstalledHook()
{
    static std::atomic<Hook> hook{nullptr};
    return hook;
}

inline void Note(Event event)
{
    if (const Hook hook = InstalledHook().load(std::memory_order_relaxed))
        hook(event);
}

} // namespace realtime_probe
