#pragma once
// The one task an owner (a cache or the prefetcher) may have in a TaskManager, and the protocol
// that cancels it: the pending id is cleared, a still-queued task is removed, a task already taken
// by a worker is waited for. A task that starts after the clear sees no pending id and ends at once.
// A failure of the task is kept here until the owner's next read reports it.
//
// Everything but GetMutex and MayHaveFailed runs under the mutex; the owner's task body takes it too.

#include "engine/stages/TaskManager.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>

namespace hvsinger2
{

class PendingTask
{
public:
    using Lock = std::unique_lock<std::mutex>;

    std::mutex& GetMutex() { return mutex_; }
    bool IsPending(const Lock&) const { return id_ != 0; }

    // Queues owner->body when no task is pending; a pending one still queued (a chunk waiting for
    // its turn) runs next instead, as a new one would. False when none could be queued (no pool, or
    // the pool refused): the owner then does the work on its own thread.
    template <typename T>
    bool Start(const Lock& lock, TaskManager* tasks, T* owner, void (T::*body)())
    {
        if (id_ != 0)
        {
            if (tasks != nullptr)
                tasks->MoveToFront(id_);
            return true;
        }
        return Queue(lock, tasks, owner, body);
    }
    // From the end of a running body: queues its successor, which takes over the pending slot,
    // after the tasks queued now (the owners' fills take turns).
    template <typename T>
    bool Requeue(const Lock& lock, TaskManager* tasks, T* owner, void (T::*body)())
    {
        id_ = 0;
        active_ = false;
        const bool queued = Queue(lock, tasks, owner, body, true);
        if (!queued)
            condition_.notify_all();
        return queued;
    }
    // The body has ended without a successor.
    void Finish(const Lock&)
    {
        id_ = 0;
        active_ = false;
        condition_.notify_all();
    }
    // The body has failed: the failure waits for the owner's next read.
    void Fail(const Lock& lock, std::exception_ptr failure)
    {
        failure_ = failure;
        failed_.store(true, std::memory_order_release);
        Finish(lock);
    }
    // Returns once no task of this owner is queued or running.
    void Cancel(Lock& lock, TaskManager* tasks)
    {
        while (id_ != 0)
        {
            const uint64_t id = id_;
            id_ = 0;
            if (tasks != nullptr && tasks->RemoveTask(id))
                active_ = false;
            else
                condition_.wait(lock, [this] { return !active_; });
        }
    }
    // Any thread, without the mutex: false when no failure is kept, so that a read, which asks
    // before every frame, takes the mutex only when there is one to report.
    bool MayHaveFailed() const { return failed_.load(std::memory_order_acquire); }
    // Rethrows a failure kept from a task, once.
    void RethrowFailure(const Lock& lock)
    {
        if (failure_)
        {
            std::exception_ptr failure = failure_;
            ForgetFailure(lock);
            std::rethrow_exception(failure);
        }
    }
    void ForgetFailure(const Lock&)
    {
        failure_ = nullptr;
        failed_.store(false, std::memory_order_relaxed);
    }

private:
    template <typename T>
    bool Queue(const Lock&, TaskManager* tasks, T* owner, void (T::*body)(), bool afterQueued = false)
    {
        if (tasks == nullptr)
            return false;
        id_ = tasks->AddTask(owner, body, afterQueued);
        active_ = id_ != 0;
        return active_;
    }

    std::mutex mutex_;
    std::condition_variable condition_;
    uint64_t id_ = 0;
    // From queueing until the body has ended: what Cancel waits for.
    bool active_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
};

} // namespace hvsinger2
