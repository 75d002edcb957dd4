#include "engine/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <system_error>

namespace hvsinger2
{
namespace
{

struct GatedRun
{
    std::promise<void> release;
    std::shared_future<void> released{release.get_future().share()};
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
};

void WaitForRelease(void* data)
{
    auto* run = static_cast<GatedRun*>(data);
    ++run->started;
    run->released.wait();
    ++run->finished;
}

void Count(void* data)
{
    ++*static_cast<std::atomic<int>*>(data);
}

TEST(Thread, JoinWithoutThreadReturnsAtOnce)
{
    Thread thread;
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_TRUE(thread.Join());
}

TEST(Thread, StaysStartedUntilJoined)
{
    std::atomic<int> count{0};
    Thread thread;
    ASSERT_TRUE(thread.Start(&Count, &count));
    while (count.load() == 0)
        std::this_thread::yield();
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(count.load(), 1);
}

TEST(Thread, SecondStartWaitsForTheFirstRun)
{
    GatedRun first;
    std::atomic<int> second{0};
    Thread thread;
    thread.Start(&WaitForRelease, &first);
    auto restart = std::async(std::launch::async, [&] { return thread.Start(&Count, &second); });
    EXPECT_EQ(restart.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_EQ(second.load(), 0);
    first.release.set_value();
    EXPECT_TRUE(restart.get());
    EXPECT_EQ(first.finished.load(), 1);
    thread.Join();
    EXPECT_EQ(second.load(), 1);
}

struct SelfJoin
{
    Thread* thread = nullptr;
    std::promise<void> ready;
    std::error_code code;
};

void JoinItself(void* data)
{
    auto* self = static_cast<SelfJoin*>(data);
    self->ready.get_future().wait();
    try
    {
        self->thread->Join();
    }
    catch (const std::system_error& error)
    {
        self->code = error.code();
    }
}

TEST(Thread, JoinFromInsideTheRunRaisesDeadlock)
{
    Thread thread;
    SelfJoin self;
    self.thread = &thread;
    thread.Start(&JoinItself, &self);
    self.ready.set_value();
    thread.Join();
    EXPECT_EQ(self.code, std::errc::resource_deadlock_would_occur);
}

TEST(Thread, DestructorWaitsForTheRun)
{
    GatedRun run;
    std::future<void> releaser;
    {
        Thread thread;
        thread.Start(&WaitForRelease, &run);
        releaser = std::async(std::launch::async,
                              [&]
                              {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                  run.release.set_value();
                              });
    }
    EXPECT_EQ(run.finished.load(), 1);
    releaser.get();
}

} // namespace
} // namespace hvsinger2
