#pragma once
// The worker pool that fills synthesizers' caches. Tasks run newest first, so the reader's latest
// request is served before older ones; the next chunk of a long fill goes after the tasks queued
// by then, so that the fills of every cache and every singer take turns. A task that throws does not end the process:
// its failure goes back to the task (and from a typed task to its owner), which reports it at the owner's next read.
// One pool may serve every synthesizer of the process (Shared): each owner cancels its own tasks before it goes, so the
// pool never needs stopping for one of them. Each holder of the shared pool adds the workers it asks for, up to the
// processors the process may use: one singer's phrase needs its few workers at once, and several singers reach
// their phrases at the same time. An urgent task (work a reader is about to wait for) runs before every other
// one, and one more worker, beside those counted, takes urgent tasks only: a reader's helper starts at once
// even while every worker is in a long fill.
//
// Threads: AddTask, AddUrgentTask, MoveToFront and RemoveTask from any thread, tasks included; Initialize,
// EnsureWorkers and Terminate from an owner's thread only, never from a worker.

#include "engine/foundation/Thread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace hvsinger2
{

class TaskManager
{
public:
    class ITask
    {
    public:
        virtual ~ITask() = default;
        virtual void SetId(uint64_t id) = 0;
        virtual uint64_t GetId() const = 0;
        virtual void Run() = 0;
        // Receives, on the worker, what escaped Run.
        virtual void OnFailure(std::exception_ptr failure) noexcept = 0;
    };

    // Calls a member function of its owner; the owner's OnTaskFailure receives what the call throws.
    // The pool keeps it after it has run or been removed, for the next one, whatever the owner's class:
    // once as many tasks have been in flight as a reader ever queues at once, queueing allocates nothing.
    class ClassFunctionTaskWithoutArgument final : public ITask
    {
    public:
        template <typename T>
        void Set(T* object, void (T::*function)())
        {
            using Function = void (T::*)();
            static_assert(sizeof(Function) <= sizeof(function_));
            object_ = object;
            std::memcpy(function_, &function, sizeof(Function));
            run_ = [](void* o, const unsigned char* f)
            {
                Function called;
                std::memcpy(&called, f, sizeof(Function));
                (static_cast<T*>(o)->*called)();
            };
            fail_ = [](void* o, std::exception_ptr failure) noexcept { static_cast<T*>(o)->OnTaskFailure(failure); };
        }
        void SetId(uint64_t id) override { id_ = id; }
        uint64_t GetId() const override { return id_; }
        void Run() override { run_(object_, function_); }
        void OnFailure(std::exception_ptr failure) noexcept override { fail_(object_, failure); }

    private:
        void* object_ = nullptr;
        alignas(std::max_align_t) unsigned char function_[2 * sizeof(void*)] = {};
        void (*run_)(void*, const unsigned char*) = nullptr;
        void (*fail_)(void*, std::exception_ptr) noexcept = nullptr;
        uint64_t id_ = 0;
    };

    TaskManager() = default;
    virtual ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Stops any previous workers, then starts `count` of them, at most one per usable processor.
    // A thread that cannot be started raises the thread's std::system_error; the pool then does not run.
    bool Initialize(uint64_t count);
    // Starts the pool when it does not run and adds workers until it has `count` (at most one per
    // usable processor); the workers it has keep running.
    void EnsureWorkers(uint64_t count);
    // The process's one shared pool; it lives while anyone holds it. The holder's `count` workers are
    // added to those of the other holders (at most one per usable processor) until the last copy of
    // the returned pointer goes; the workers started stay until the pool goes.
    static std::shared_ptr<TaskManager> Shared(uint64_t count);
    // Queues the task and returns its id (1, 2, ... across restarts, never 0); the pool owns it
    // from then on. 0 when the pool does not run or has no worker: the task stays with the caller,
    // which does the work itself, so nothing waits in a queue no worker serves.
    uint64_t AddTask(ITask* task, bool afterQueued = false);
    // Raises std::invalid_argument for a null function. The task object comes from the pool's spares.
    template <typename T>
    // `afterQueued`: the task runs after every task queued now, as the next chunk of a long fill
    // does, so that one fill that re-queues itself cannot keep the workers from every other one.
    uint64_t AddTask(T* object, void (T::*function)(), bool afterQueued = false);
    // Queues a task that a reader will soon wait for: it runs before every task not urgent, on the
    // first worker free, the one kept for urgent tasks included. 0 as AddTask.
    uint64_t AddUrgentTask(ITask* task);
    template <typename T>
    uint64_t AddUrgentTask(T* object, void (T::*function)());
    // True when the task was still queued: it runs next, as a new task would.
    bool MoveToFront(uint64_t id);
    // True when the task was still queued: it is deleted and never runs.
    bool RemoveTask(uint64_t id);
    // Stops and joins every worker after its current task; queued tasks stay queued.
    void Terminate();

    // The workers that take every task (the one kept for urgent tasks is not counted).
    uint64_t GetWorkerCount() const;
    // Tasks queued or running.
    uint64_t GetTaskCount() const;
    // The processors the process may run on.
    static uint64_t GetMaxWorkerCount();

private:
    enum class Place
    {
        kFirst,
        kAfterQueued,
        kUrgent,
    };
    template <typename T>
    uint64_t Add(T* object, void (T::*function)(), Place place);
    uint64_t Add(ITask* task, Place place);
    // With the lock held: makes room for one more task in `queue`, growing it by doubling into
    // storage allocated without the lock; what is left in `storage` is for the caller to free
    // after the lock. False when the pool stopped meanwhile.
    bool MakeRoom(std::unique_lock<std::mutex>& lock, std::vector<std::unique_ptr<ITask>>& queue,
                  std::vector<std::unique_ptr<ITask>>& storage);
    using Queue = std::vector<std::unique_ptr<ITask>>;
    // With the lock held: the queue that holds the task `id` and its place there, or null.
    std::pair<Queue*, Queue::iterator> FindQueued(uint64_t id);
    static void ThradFunction(void* argument);
    static void UrgentThreadFunction(void* argument);
    // With the lock held: starts workers until there are `count`.
    void StartWorkers(uint64_t count);
    // EnsureWorkers with the lock held.
    void EnsureWorkersLocked(uint64_t count);
    // `urgentOnly`: the worker kept for urgent tasks.
    void Work(bool urgentOnly);
    std::unique_ptr<ClassFunctionTaskWithoutArgument> TakeSpare();
    // With the lock held. Keeps a recycled task for the next AddTask; any other kind is handed back
    // to be deleted outside the lock.
    std::unique_ptr<ITask> Recycle(std::unique_ptr<ITask> task);

    std::vector<std::unique_ptr<Thread>> workers_;
    std::unique_ptr<Thread> urgentWorker_;
    bool running_ = false;
    uint64_t runningTasks_ = 0;
    uint64_t lastId_ = 0;
    // The workers the shared pool's holders ask for together.
    uint64_t demand_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::condition_variable urgentCondition_;
    // Used as stacks: the back runs first, every urgent task before the others.
    Queue queue_;
    Queue urgent_;
    std::vector<std::unique_ptr<ClassFunctionTaskWithoutArgument>> spare_;
};

template <typename T>
uint64_t TaskManager::AddTask(T* object, void (T::*function)(), bool afterQueued)
{
    return Add(object, function, afterQueued ? Place::kAfterQueued : Place::kFirst);
}

template <typename T>
uint64_t TaskManager::AddUrgentTask(T* object, void (T::*function)())
{
    return Add(object, function, Place::kUrgent);
}

template <typename T>
uint64_t TaskManager::Add(T* object, void (T::*function)(), Place place)
{
    if (function == nullptr)
        throw std::invalid_argument("TaskManager::AddTask() Function pointer is nullptr.");
    // Without workers the caller does the work: no task is made, so a reader on the audio thread
    // allocates nothing.
    if (GetWorkerCount() == 0)
        return 0;
    std::unique_ptr<ClassFunctionTaskWithoutArgument> task = TakeSpare();
    task->Set(object, function);
    const uint64_t id = Add(task.get(), place);
    if (id != 0)
    {
        task.release();
    }
    else
    {
        std::lock_guard lock(mutex_);
        Recycle(std::move(task));
    }
    return id;
}

} // namespace hvsinger2
