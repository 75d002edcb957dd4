#include "engine/stages/TaskManager.h"
#include "engine/testing/AllocationCounting.h"
#include "engine/testing/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::MessageOf;

// Records which of its bodies ran, in order; the first body can be held until released.
class Owner
{
public:
    void A() { Record("A"); }
    void B() { Record("B"); }
    void C() { Record("C"); }
    void Hold()
    {
        started_.set_value();
        release_.get_future().wait();
        Record("Hold");
    }
    void Throw()
    {
        Record("Throw");
        throw std::runtime_error("Owner::Throw() Broken.");
    }
    void OnTaskFailure(std::exception_ptr failure)
    {
        try
        {
            std::rethrow_exception(failure);
        }
        catch (const std::exception& e)
        {
            Record(std::string("failed: ") + e.what());
        }
    }

    void WaitUntilHeld() { started_.get_future().wait(); }
    void WaitForRuns(size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ran_.size() >= count; });
    }
    void Release() { release_.set_value(); }
    std::vector<std::string> Ran()
    {
        std::lock_guard lock(mutex_);
        return ran_;
    }

private:
    void Record(const std::string& what)
    {
        {
            std::lock_guard lock(mutex_);
            ran_.push_back(what);
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> ran_;
    std::promise<void> started_;
    std::promise<void> release_;
};

// Counts its own destruction, so that tests see who deleted it.
class CountedTask : public TaskManager::ITask
{
public:
    explicit CountedTask(int& deleted) : deleted_(deleted) {}
    ~CountedTask() override { ++deleted_; }
    void SetId(uint64_t id) override { id_ = id; }
    uint64_t GetId() const override { return id_; }
    void Run() override {}
    void OnFailure(std::exception_ptr) noexcept override {}

private:
    int& deleted_;
    uint64_t id_ = 0;
};

TEST(TaskManager, RefusesTasksWhileNotRunningOrWithoutWorkers)
{
    Owner owner; // outlives the pool, whose workers may still run its tasks
    TaskManager pool;
    int deleted = 0;
    CountedTask task(deleted);
    EXPECT_EQ(pool.AddTask(&task), 0u);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(pool.AddTask(&owner, &Owner::A), 0u);
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { pool.AddTask<Owner>(&owner, nullptr); }),
              "TaskManager::AddTask() Function pointer is nullptr.");

    // Without workers nothing would ever run a queued task: refused, so the owner works itself.
    ASSERT_TRUE(pool.Initialize(0));
    EXPECT_EQ(pool.AddTask(&owner, &Owner::A), 0u);
    ASSERT_TRUE(pool.Initialize(1));
    pool.Terminate();
    EXPECT_EQ(pool.AddTask(&owner, &Owner::A), 0u);
    EXPECT_TRUE(owner.Ran().empty());
}

TEST(TaskManager, RunsTheNewestTaskFirstAndRemovesQueuedOnes)
{
    Owner owner; // outlives the pool, whose workers may still run its tasks
    TaskManager pool;
    ASSERT_TRUE(pool.Initialize(1));
    const uint64_t held = pool.AddTask(&owner, &Owner::Hold);
    owner.WaitUntilHeld();
    const uint64_t a = pool.AddTask(&owner, &Owner::A);
    const uint64_t b = pool.AddTask(&owner, &Owner::B);
    const uint64_t c = pool.AddTask(&owner, &Owner::C);
    const uint64_t removed = pool.AddTask(&owner, &Owner::Throw);
    EXPECT_EQ(std::vector<uint64_t>({held, a, b, c, removed}), std::vector<uint64_t>({1, 2, 3, 4, 5}));
    EXPECT_TRUE(pool.RemoveTask(removed));
    EXPECT_FALSE(pool.RemoveTask(removed));
    EXPECT_FALSE(pool.RemoveTask(held));
    EXPECT_FALSE(pool.RemoveTask(0));
    owner.Release();
    owner.WaitForRuns(4);
    EXPECT_EQ(owner.Ran(), (std::vector<std::string>{"Hold", "C", "B", "A"}));
    EXPECT_FALSE(pool.RemoveTask(a));
}

TEST(TaskManager, AFillsNextChunkWaitsForTheQueuedTasksUnlessBroughtToTheFront)
{
    struct Case
    {
        bool moveLast;
        std::vector<std::string> ran;
    };
    // A queued first, then B and C each after everything queued; C brought back to the front.
    for (const Case& c : {Case{false, {"Hold", "A", "B", "C"}}, Case{true, {"Hold", "C", "A", "B"}}})
    {
        Owner owner;
        TaskManager pool;
        ASSERT_TRUE(pool.Initialize(1));
        const uint64_t held = pool.AddTask(&owner, &Owner::Hold);
        owner.WaitUntilHeld();
        pool.AddTask(&owner, &Owner::A);
        pool.AddTask(&owner, &Owner::B, true);
        const uint64_t last = pool.AddTask(&owner, &Owner::C, true);
        EXPECT_FALSE(pool.MoveToFront(held));
        EXPECT_FALSE(pool.MoveToFront(0));
        EXPECT_EQ(c.moveLast && pool.MoveToFront(last), c.moveLast);
        owner.Release();
        owner.WaitForRuns(4);
        EXPECT_EQ(owner.Ran(), c.ran);
        EXPECT_FALSE(pool.MoveToFront(last));
    }
}

// A reader's helper must not wait behind long fills: with the one counted worker held, an urgent
// task still runs (on the worker kept for them), and once the held one is free the urgent tasks
// queued meanwhile run before the others. Urgent tasks are counted, removed and moved as any.
TEST(TaskManager, UrgentTasksStartWhileEveryWorkerIsBusyAndRunFirst)
{
    Owner owner; // outlives the pool, whose workers may still run its tasks
    TaskManager pool;
    ASSERT_TRUE(pool.Initialize(1));
    EXPECT_EQ(pool.GetWorkerCount(), 1u);
    ASSERT_NE(pool.AddTask(&owner, &Owner::Hold), 0u);
    owner.WaitUntilHeld();
    ASSERT_NE(pool.AddUrgentTask(&owner, &Owner::A), 0u);
    owner.WaitForRuns(1);
    EXPECT_EQ(owner.Ran(), (std::vector<std::string>{"A"}));

    // The urgent worker held too: everything queues.
    Owner urgentHolder;
    ASSERT_NE(pool.AddUrgentTask(&urgentHolder, &Owner::Hold), 0u);
    urgentHolder.WaitUntilHeld();
    pool.AddTask(&owner, &Owner::B);
    const uint64_t removed = pool.AddUrgentTask(&owner, &Owner::Throw);
    const uint64_t c = pool.AddUrgentTask(&owner, &Owner::C);
    pool.AddUrgentTask(&owner, &Owner::A);
    EXPECT_EQ(pool.GetTaskCount(), 6u);
    EXPECT_TRUE(pool.RemoveTask(removed));
    EXPECT_TRUE(pool.MoveToFront(c));
    owner.Release();
    owner.WaitForRuns(5);
    EXPECT_EQ(owner.Ran(), (std::vector<std::string>{"A", "Hold", "C", "A", "B"}));
    urgentHolder.Release();
    urgentHolder.WaitForRuns(1);
    pool.Terminate();
    EXPECT_EQ(pool.AddUrgentTask(&owner, &Owner::A), 0u);
}

TEST(TaskManager, IdsKeepRisingAcrossRestartsAndWorkersAreBounded)
{
    Owner owner; // outlives the pool, whose workers may still run its tasks
    TaskManager pool;
    ASSERT_TRUE(pool.Initialize(4));
    EXPECT_EQ(pool.GetWorkerCount(), std::min<uint64_t>(4, TaskManager::GetMaxWorkerCount()));
    ASSERT_TRUE(pool.Initialize(2));
    EXPECT_EQ(pool.GetWorkerCount(), std::min<uint64_t>(2, TaskManager::GetMaxWorkerCount()));
    const uint64_t first = pool.AddTask(&owner, &Owner::A);
    pool.Terminate();
    ASSERT_TRUE(pool.Initialize(1));
    EXPECT_EQ(pool.AddTask(&owner, &Owner::B), first + 1);
    ASSERT_TRUE(pool.Initialize(1000000));
    EXPECT_EQ(pool.GetWorkerCount(), TaskManager::GetMaxWorkerCount());
}

TEST(TaskManager, AFailingTaskReachesItsOwnerAndTheWorkerCarriesOn)
{
    Owner owner; // outlives the pool, whose workers may still run its tasks
    TaskManager pool;
    ASSERT_TRUE(pool.Initialize(1));
    ASSERT_NE(pool.AddTask(&owner, &Owner::Hold), 0u);
    owner.WaitUntilHeld();
    ASSERT_NE(pool.AddTask(&owner, &Owner::A), 0u);
    ASSERT_NE(pool.AddTask(&owner, &Owner::Throw), 0u);
    owner.Release();
    owner.WaitForRuns(4);
    EXPECT_EQ(owner.Ran(), (std::vector<std::string>{"Hold", "Throw", "failed: Owner::Throw() Broken.", "A"}));
}

TEST(TaskManager, TerminateLeavesQueuedTasksForTheirOwnersToRemove)
{
    Owner owner; // outlives the pool, whose workers may still run its tasks
    TaskManager pool;
    ASSERT_TRUE(pool.Initialize(1));
    ASSERT_NE(pool.AddTask(&owner, &Owner::Hold), 0u);
    owner.WaitUntilHeld();
    const uint64_t queued = pool.AddTask(&owner, &Owner::A);
    auto terminated = std::async(std::launch::async, [&] { pool.Terminate(); });
    // Once the pool refuses tasks, Terminate has stopped it; the held worker is still busy.
    for (uint64_t probe = pool.AddTask(&owner, &Owner::B); probe != 0; probe = pool.AddTask(&owner, &Owner::B))
        ASSERT_TRUE(pool.RemoveTask(probe));
    owner.Release();
    terminated.wait();
    EXPECT_EQ(owner.Ran(), (std::vector<std::string>{"Hold"}));
    EXPECT_TRUE(pool.RemoveTask(queued));
}

// Counts its runs; the count is the last thing a task touches, so the owner may go once it is seen.
class CountingOwner
{
public:
    void Count() { ++runs; }
    void OnTaskFailure(std::exception_ptr) {}
    bool WaitForRuns(int count)
    {
        for (int i = 0; i < 10000 && runs.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return runs.load() >= count;
    }
    std::atomic<int> runs{0};
};

// Eight singers reach their phrases at once: each holder adds its workers, up to the processors, and
// a holder's share goes back with its last copy. Workers once started stay while the pool lives.
TEST(TaskManager, TheSharedPoolAddsEveryHoldersWorkersUpToTheProcessors)
{
    const uint64_t processors = TaskManager::GetMaxWorkerCount();
    std::shared_ptr<TaskManager> first = TaskManager::Shared(2);
    std::shared_ptr<TaskManager> second = TaskManager::Shared(3);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->GetWorkerCount(), std::min<uint64_t>(5, processors));
    std::shared_ptr<TaskManager> copy = second;
    EXPECT_EQ(TaskManager::Shared(1)->GetWorkerCount(), std::min<uint64_t>(6, processors));
    // The passing holder's share went back and a copy is no new holder: 5 + 2 asked for.
    std::shared_ptr<TaskManager> third = TaskManager::Shared(2);
    EXPECT_EQ(third->GetWorkerCount(), std::min<uint64_t>(7, processors));
    second.reset();
    EXPECT_EQ(TaskManager::Shared(1)->GetWorkerCount(), std::min<uint64_t>(8, processors));
    // Only the last copy gives the share back: 2 + 2 + 4.
    copy.reset();
    std::shared_ptr<TaskManager> fourth = TaskManager::Shared(4);
    EXPECT_EQ(fourth->GetWorkerCount(), std::min<uint64_t>(8, processors));
    EXPECT_EQ(TaskManager::Shared(1000000)->GetWorkerCount(), processors);
    CountingOwner owner;
    EXPECT_NE(first->AddTask(&owner, &CountingOwner::Count), 0u);
    EXPECT_NE(fourth->AddTask(&owner, &CountingOwner::Count), 0u);
    EXPECT_TRUE(owner.WaitForRuns(2));
    // With every holder gone the pool goes; the next one starts from its first holder's workers.
    first.reset();
    third.reset();
    fourth.reset();
    EXPECT_EQ(TaskManager::Shared(1)->GetWorkerCount(), 1u);
}

// A reader queueing many tasks at once makes the queue grow a logarithmic number of times, not once
// per task: every allocation here but a handful is a task object of its own.
TEST(TaskManager, TheQueueGrowsByDoubling)
{
    TaskManager pool;
    ASSERT_TRUE(pool.Initialize(1));
    Owner holder;
    ASSERT_NE(pool.AddTask(&holder, &Owner::Hold), 0u);
    holder.WaitUntilHeld();
    constexpr uint64_t kTasks = 1000;
    Owner owner;
    uint64_t allocations = 0;
    {
        test::CountedAllocations counter;
        for (uint64_t i = 0; i < kTasks; ++i)
            ASSERT_NE(pool.AddTask(&owner, &Owner::A), 0u);
        allocations = counter.Count();
    }
    EXPECT_LE(allocations, kTasks + 10);
    holder.Release();
    owner.WaitForRuns(kTasks);
    pool.Terminate();
}

TEST(TaskManager, QueueingAgainAllocatesNothingOnceAsManyTasksHaveBeenInFlight)
{
    TaskManager pool;
    uint64_t allocations[2] = {};
    for (uint64_t& counted : allocations)
    {
        ASSERT_TRUE(pool.Initialize(1));
        Owner owner;
        uint64_t ids[4] = {};
        {
            test::CountedAllocations counter;
            ids[0] = pool.AddTask(&owner, &Owner::Hold);
            counted = counter.Count();
        }
        owner.WaitUntilHeld();
        {
            // The worker holds the first task, so these three wait in the queue together.
            test::CountedAllocations counter;
            ids[1] = pool.AddTask(&owner, &Owner::A);
            ids[2] = pool.AddTask(&owner, &Owner::B);
            ids[3] = pool.AddTask(&owner, &Owner::C);
            counted += counter.Count();
        }
        for (uint64_t id : ids)
            ASSERT_NE(id, 0u);
        owner.Release();
        owner.WaitForRuns(4);
        // Joining the worker hands every finished task back to the spares.
        pool.Terminate();
        EXPECT_EQ(owner.Ran(), (std::vector<std::string>{"Hold", "C", "B", "A"}));
    }
    EXPECT_GT(allocations[0], 0u);
    EXPECT_EQ(allocations[1], 0u);
}

} // namespace
} // namespace hvsinger2
