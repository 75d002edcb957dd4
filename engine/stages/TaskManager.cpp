/*
 * Runs queued tasks on worker threads, with one mutex guarding the queues, counters, spare tasks
 * and running flag. Add puts a task into the urgent or the ordinary queue and wakes a worker; Work
 * takes tasks from the back of a queue, urgent ones first, and runs them without the lock.
 * Finished or removed tasks pass through Recycle, which keeps the reusable kind for TakeSpare.
 * Terminate clears the flag and joins the threads, while Shared hands out one common pool whose
 * size follows its holders' demand.
 */
#include "engine/stages/TaskManager.h"

#include "engine/platform/Platform.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <thread>
#include <utility>

namespace hvsinger2
{

TaskManager::~TaskManager()
{
    Terminate();
}

uint64_t TaskManager::GetMaxWorkerCount()
{
    return platform::GetUsableProcessorCount();
}

bool TaskManager::Initialize(uint64_t count)
{
    // Before the lock, since Terminate takes the same mutex and joins workers that need it.
    Terminate();
    std::lock_guard lock(mutex_);
    StartWorkers(std::min(count, GetMaxWorkerCount()));
    // New workers block on the mutex until this is set, so they do not see a stopped pool and
    // leave.
    running_ = true;
    return true;
}

void TaskManager::StartWorkers(uint64_t count)
{
    if (count > 0 && urgentWorker_ == nullptr)
    {
        auto worker = std::make_unique<Thread>();
        worker->Start(&TaskManager::UrgentThreadFunction, this);
        urgentWorker_ = std::move(worker);
    }
    // Reserved up front so that push_back cannot fail once a thread is running.
    workers_.reserve(count);
    while (workers_.size() < count)
    {
        auto worker = std::make_unique<Thread>();
        // A failed start leaves the flag as it was: on a pool that did not run yet, the workers
        // started so far end at once and wait for the next Terminate to join them.
        worker->Start(&TaskManager::ThradFunction, this);
        workers_.push_back(std::move(worker));
    }
}

void TaskManager::EnsureWorkers(uint64_t count)
{
    std::lock_guard lock(mutex_);
    EnsureWorkersLocked(count);
}

void TaskManager::EnsureWorkersLocked(uint64_t count)
{
    // The target is never below the present size: with 3 workers a count of 2 keeps 3, and with 8
    // processors a count of 12 gives 8.
    StartWorkers(std::max<uint64_t>(workers_.size(), std::min(count, GetMaxWorkerCount())));
    running_ = true;
}

std::shared_ptr<TaskManager> TaskManager::Shared(uint64_t count)
{
    // A holder's share of the workers, given back when its last copy goes; the pool goes with the
    // last share.
    class Share
    {
    public:
        Share(std::shared_ptr<TaskManager> pool, uint64_t count) : pool_(std::move(pool)), count_(count)
        {
            std::lock_guard lock(pool_->mutex_);
            // Demand 2 and a count of 3 ask for 5 workers. The demand is raised only afterwards:
            // if a thread fails to start, the constructor throws, no destructor runs, and nothing
            // would take the count back.
            pool_->EnsureWorkersLocked(pool_->demand_ + count_);
            pool_->demand_ += count_;
        }
        ~Share()
        {
            // The lock ends with the destructor body, before pool_ is released, so the mutex is
            // not destroyed while held.
            std::lock_guard lock(pool_->mutex_);
            pool_->demand_ -= count_;
        }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        std::shared_ptr<TaskManager> pool_;
        uint64_t count_;
    };

    static std::mutex sharedMutex;
    static std::weak_ptr<TaskManager> shared;
    // Covers lookup and creation together, so two first callers cannot each make a pool.
    std::lock_guard lock(sharedMutex);
    std::shared_ptr<TaskManager> pool = shared.lock();
    if (!pool)
    {
        pool = std::make_shared<TaskManager>();
        shared = pool;
    }
    TaskManager* const raw = pool.get();
    // The returned pointer addresses the pool but owns the Share, so its last copy gives back the
    // demand. The raw address is saved first because pool is moved away here.
    return std::shared_ptr<TaskManager>(std::make_shared<Share>(std::move(pool), count), raw);
}

uint64_t TaskManager::AddTask(ITask* task, bool afterQueued)
{
    return Add(task, afterQueued ? Place::kAfterQueued : Place::kFirst);
}

uint64_t TaskManager::AddUrgentTask(ITask* task)
{
    return Add(task, Place::kUrgent);
}

bool TaskManager::MakeRoom(std::unique_lock<std::mutex>& lock, std::vector<std::unique_ptr<ITask>>& queue,
                           std::vector<std::unique_ptr<ITask>>& storage)
{
    // Checked again after each allocation, because other threads may fill, grow or drain the queue
    // while the lock is open. Capacity goes from 0 to 16, then 32.
    while (queue.size() == queue.capacity())
    {
        const size_t capacity = std::max<size_t>(16, 2 * queue.capacity());
        lock.unlock();
        storage = std::vector<std::unique_ptr<ITask>>();
        storage.reserve(capacity);
        lock.lock();
        // The pool may have been stopped during the unlocked allocation.
        if (!running_ || workers_.empty())
            return false;
        if (queue.size() == queue.capacity() && capacity > queue.capacity())
        {
            std::move(queue.begin(), queue.end(), std::back_inserter(storage));
            queue.swap(storage);
            // `storage` now holds the old, empty slots.
            storage.clear();
        }
    }
    return true;
}

uint64_t TaskManager::Add(ITask* task, Place place)
{
    // Storage the queue grew out of (or did not need), freed after the lock.
    std::vector<std::unique_ptr<ITask>> storage;
    std::unique_lock lock(mutex_);
    if (!running_ || workers_.empty())
        return 0;
    // Room first, so that a failed allocation leaves the task with the caller.
    auto& queue = place == Place::kUrgent ? urgent_ : queue_;
    if (!MakeRoom(lock, queue, storage))
        return 0;
    // Wraps to 1, since 0 tells the caller that nothing was queued.
    lastId_ = lastId_ == std::numeric_limits<uint64_t>::max() ? 1 : lastId_ + 1;
    task->SetId(lastId_);
    // The back runs first; the room is there, so neither way allocates.
    if (place == Place::kAfterQueued)
        queue.emplace(queue.begin(), task);
    else
        queue.emplace_back(task);
    // Copied under the lock; after the unlock another thread may change lastId_, and the task may
    // already have run.
    const uint64_t id = lastId_;
    lock.unlock();
    // An urgent task wakes both kinds of worker, and whichever comes too late finds nothing and
    // waits again.
    condition_.notify_one();
    if (place == Place::kUrgent)
        urgentCondition_.notify_one();
    return id;
}

bool TaskManager::RemoveTask(uint64_t id)
{
    if (id == 0)
        return false;
    // Declared outside the locked block so that a task Recycle does not keep is deleted after the
    // unlock.
    std::unique_ptr<ITask> removed;
    {
        std::lock_guard lock(mutex_);
        auto [queue, found] = FindQueued(id);
        // Also the result for a task a worker has already taken, so false does not mean it has
        // finished.
        if (queue == nullptr)
            return false;
        removed = std::move(*found);
        queue->erase(found);
        removed = Recycle(std::move(removed));
    }
    return true;
}

bool TaskManager::MoveToFront(uint64_t id)
{
    if (id == 0)
        return false;
    std::lock_guard lock(mutex_);
    auto [queue, found] = FindQueued(id);
    if (queue == nullptr)
        return false;
    // Moves the task to the back and keeps the order of the rest: ids 5, 6, 7, 8 with 6 chosen
    // become 5, 7, 8, 6. An urgent task stays in the urgent queue.
    std::rotate(found, found + 1, queue->end());
    return true;
}

// The iterator holds only until the queue changes or the lock is released.
std::pair<TaskManager::Queue*, TaskManager::Queue::iterator> TaskManager::FindQueued(uint64_t id)
{
    for (Queue* queue : {&urgent_, &queue_})
    {
        auto found = std::find_if(queue->begin(), queue->end(), [id](const auto& task) { return task->GetId() == id; });
        if (found != queue->end())
            return {queue, found};
    }
    return {nullptr, {}};
}

std::unique_ptr<TaskManager::ClassFunctionTaskWithoutArgument> TaskManager::TakeSpare()
{
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty())
        {
            std::unique_ptr<ClassFunctionTaskWithoutArgument> task = std::move(spare_.back());
            spare_.pop_back();
            return task;
        }
    }
    return std::make_unique<ClassFunctionTaskWithoutArgument>();
}

std::unique_ptr<TaskManager::ITask> TaskManager::Recycle(std::unique_ptr<ITask> task)
{
    if (auto* recycled = dynamic_cast<ClassFunctionTaskWithoutArgument*>(task.get()))
    {
        // Growing the spares happens only while the number of tasks in flight still grows.
        if (spare_.size() == spare_.capacity())
        {
            try
            {
                spare_.reserve(std::max<size_t>(4, 2 * spare_.capacity()));
            }
            catch (const std::bad_alloc&)
            {
                // Without room for a spare the task goes back to the caller to be deleted, so low
                // memory costs only the reuse.
                return task;
            }
        }
        // Room is certain by now, so emplace_back cannot throw and lose the released task.
        task.release();
        spare_.emplace_back(recycled);
        return nullptr;
    }
    return task;
}

void TaskManager::Terminate()
{
    {
        std::lock_guard lock(mutex_);
        // Changed under the lock so that a worker between testing its condition and sleeping
        // cannot miss the wake-up.
        running_ = false;
    }
    condition_.notify_all();
    urgentCondition_.notify_all();
    // Joined without the lock: a worker finishing its task needs it.
    for (auto& worker : workers_)
        worker->Join();
    if (urgentWorker_ != nullptr)
        urgentWorker_->Join();
    std::lock_guard lock(mutex_);
    workers_.clear();
    urgentWorker_.reset();
}

uint64_t TaskManager::GetTaskCount() const
{
    std::lock_guard lock(mutex_);
    // Work pops a task and counts it as running under one hold of the lock, so none is missed in
    // between.
    return queue_.size() + urgent_.size() + runningTasks_;
}

uint64_t TaskManager::GetWorkerCount() const
{
    std::lock_guard lock(mutex_);
    return workers_.size();
}

void TaskManager::ThradFunction(void* argument)
{
    if (argument == nullptr)
        throw std::invalid_argument("TaskManager::Initialize() Argument of ThradFunction() is nullptr.");
    static_cast<TaskManager*>(argument)->Work(false);
}

void TaskManager::UrgentThreadFunction(void* argument)
{
    static_cast<TaskManager*>(argument)->Work(true);
}

void TaskManager::Work(bool urgentOnly)
{
    std::unique_lock lock(mutex_);
    auto& condition = urgentOnly ? urgentCondition_ : condition_;
    while (true)
    {
        condition.wait(lock, [&] { return !running_ || !urgent_.empty() || (!urgentOnly && !queue_.empty()); });
        // Stopping comes before queued work, which stays in the queues for a later start.
        if (!running_)
            return;
        // The urgent-only worker gets here only with urgent_ filled, so it does not take an
        // ordinary task.
        auto& queue = urgent_.empty() ? queue_ : urgent_;
        std::unique_ptr<ITask> task = std::move(queue.back());
        queue.pop_back();
        ++runningTasks_;
        // Passes the wake-up on while tasks remain, so that a backlog spreads over idle workers.
        if (!queue_.empty() || !urgent_.empty())
            condition_.notify_one();
        // Released while the task runs, so other workers proceed and the task itself may queue or
        // remove tasks.
        lock.unlock();
        try
        {
            task->Run();
        }
        catch (...)
        {
            // An exception leaving the thread function would end the process, so it is handed to
            // the task instead.
            task->OnFailure(std::current_exception());
        }
        lock.lock();
        --runningTasks_;
        task = Recycle(std::move(task));
        if (task)
        {
            // Deleted unlocked, because the destructor of an unknown task kind may be slow or call
            // the pool.
            lock.unlock();
            task.reset();
            lock.lock();
        }
    }
}

} // namespace hvsinger2
