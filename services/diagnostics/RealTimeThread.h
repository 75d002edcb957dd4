#pragma once
// A per-thread mark for threads that must never wait, allocate or write files (the audio device's
// callback). The crash-report wrapper checks it: a call that arrives on a marked thread is only
// counted, so a stray breadcrumb on the audio thread costs one atomic add.

#include <atomic>
#include <cstdint>

// Marks the calling thread as real-time for its lifetime; nests. Any thread (set on the audio thread).
class ScopedRealTimeThread
{
public:
    ScopedRealTimeThread() noexcept;
    ~ScopedRealTimeThread() noexcept;

    ScopedRealTimeThread(const ScopedRealTimeThread&) = delete;
    ScopedRealTimeThread& operator=(const ScopedRealTimeThread&) = delete;

    // Any thread: whether the calling thread is marked.
    static bool isCurrentThreadMarked() noexcept;
};

// Any thread: how many diagnostics calls arrived on a marked thread and were dropped, in this process.
std::uint64_t droppedRealTimeDiagnostics() noexcept;

// Any thread: notes one dropped call (lock-free, no allocation).
void countDroppedRealTimeDiagnostic() noexcept;
