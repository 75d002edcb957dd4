/*
 * Runs tasks on a set of worker threads that share one queue, with the newest task taken first.
 * Initialize starts the workers, AddTask queues a task and wakes one, and Terminate clears
 * running_ and joins them. The mutex guards the queue, the spares and the running flag, and is not
 * held while a task runs. Finished or removed tasks of the reusable kind pass through Recycle into
 * spare_, from which TakeSpare hands them out again.
 */
#include "engine/synthesis/stages/TaskManager.h"

#include <algorithm>
#include <limits>
#include <new>
#include <thread>

namespace hvsinger2
{

TaskManager::~TaskManager()
{
    Terminate();
}

uint64_t TaskManager::GetMaxWorkerCount()
{
    // hardware_concurrency may answer 0 when the number is unknown.
    return std::max<uint64_t>(1, std::thread::hardware_concurrency());
}

bool TaskManager::Initialize(uint64_t count)
{
    Terminate();
    count = std::min(count, GetMaxWorkerCount());
    // Held until running_ is set: a new worker waits for this lock in Work and would otherwise
    // find the flag clear and end.
    std::lock_guard lock(mutex_);
    workers_.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
    {
        auto worker = std::make_unique<Thread>();
        // A failed start leaves the flag clear: the workers started so far end at once and wait
        // for the next Terminate to join them.
        worker->Start(&TaskManager::ThradFunction, this);
        workers_.push_back(std::move(worker));
    }
    running_ = true;
    return true;
}

// Returns 0 when there is no running worker, and the task then stays with the caller. No task gets
// 0 as its id: the counter wraps from its maximum to 1.
uint64_t TaskManager::AddTask(ITask* task)
{
    std::lock_guard lock(mutex_);
    if (!running_ || workers_.empty())
        return 0;
    // Room first, so that a failed allocation leaves the task with the caller.
    queue_.reserve(queue_.size() + 1);
    lastId_ = lastId_ == std::numeric_limits<uint64_t>::max() ? 1 : lastId_ + 1;
    task->SetId(lastId_);
    queue_.emplace_back(task);
    condition_.notify_one();
    return lastId_;
}

// Finds queued tasks only; for one that a worker has already taken it returns false.
bool TaskManager::RemoveTask(uint64_t id)
{
    if (id == 0)
        return false;
    std::unique_ptr<ITask> removed;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(queue_.begin(), queue_.end(), [id](const auto& task) { return task->GetId() == id; });
        if (found == queue_.end())
            return false;
        removed = std::move(*found);
        queue_.erase(found);
        removed = Recycle(std::move(removed));
    }
    return true;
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

// Call with mutex_ held. A task that is returned is the caller's to destroy.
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
                return task;
            }
        }
        // Room is certain by now, so emplace_back cannot throw and lose the released pointer.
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
        running_ = false;
    }
    condition_.notify_all();
    // Joined without the lock: a worker finishing its task needs it.
    for (auto& worker : workers_)
        worker->Join();
    std::lock_guard lock(mutex_);
    workers_.clear();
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
    static_cast<TaskManager*>(argument)->Work();
}

void TaskManager::Work()
{
    std::unique_lock lock(mutex_);
    while (true)
    {
        condition_.wait(lock, [this] { return !running_ || !queue_.empty(); });
        if (!running_)
            return;
        std::unique_ptr<ITask> task = std::move(queue_.back());
        queue_.pop_back();
        // Tasks are left, so the wake-up is passed on to another worker.
        if (!queue_.empty())
            condition_.notify_one();
        lock.unlock();
        try
        {
            task->Run();
        }
        catch (...)
        {
            task->OnFailure(std::current_exception());
        }
        lock.lock();
        task = Recycle(std::move(task));
        // Not reusable: destroyed without the lock, so its destructor does not hold up the others.
        if (task)
        {
            lock.unlock();
            task.reset();
            lock.lock();
        }
    }
}

} // namespace hvsinger2
