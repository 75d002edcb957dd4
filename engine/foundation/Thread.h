#pragma once
// The engine's own thread: runs one plain function with one data pointer. Starting again joins
// the previous run first, so one object never has two runs alive.

#include <memory>
#include <thread>

namespace hvsinger2
{

class Thread
{
public:
    using Function = void (*)(void* data);

    Thread() = default;
    // Joins a held thread; a failure there ends the program.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Joins a previous run, then runs function(data); `data` must outlive the run. Raises
    // std::system_error (resource_unavailable_try_again) when no thread can be created.
    bool Start(Function function, void* data);
    // Waits for the held thread and releases it. Raises std::system_error: invalid_argument when it
    // cannot be joined, resource_deadlock_would_occur from the thread itself, no_such_process when
    // the wait fails.
    bool Join();
    // True from Start until Join, even after the function has returned.
    bool IsStarted() const { return thread_ != nullptr; }

private:
    std::unique_ptr<std::thread> thread_;
};

} // namespace hvsinger2
