#pragma once
// The fill lock of a cache with a background fill. A fill chunk that re-queues itself takes the
// lock again within microseconds of dropping it, sooner than a blocked reader wakes, so with a
// plain mutex a reader could wait for chunk after chunk up to the end of the song. Here a chunk
// first waits until no reader waits for the lock: a reader waits for at most the chunk that holds
// it (and one that slipped in as it came). Readers are everyone else: the owner's reader, the
// prefetcher, and the chunks of the caches below that read these frames.
//
// Threads: lock/unlock from any reader; LockBehindReaders from the cache's own background chunk,
// which holds no other fill lock then.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace hvsinger2
{

class ReaderFirstMutex
{
public:
    void lock()
    {
        waiting_.fetch_add(1);
        mutex_.lock();
        if (waiting_.fetch_sub(1) == 1 && parked_.load() != 0)
        {
            // Under the gate, so that a chunk between its check and its wait cannot miss it.
            std::lock_guard gate(gateMutex_);
            gate_.notify_all();
        }
    }

    void unlock() { mutex_.unlock(); }

    // A background chunk: waits while any reader waits, then takes the lock.
    void LockBehindReaders()
    {
        if (waiting_.load() != 0)
        {
            std::unique_lock gate(gateMutex_);
            parked_.fetch_add(1);
            gate_.wait(gate, [this] { return waiting_.load() == 0; });
            parked_.fetch_sub(1);
        }
        mutex_.lock();
    }

    // Readers that wait for the lock now.
    uint64_t GetWaitingCount() const { return waiting_.load(); }

private:
    std::mutex mutex_;
    std::atomic<uint64_t> waiting_{0};
    std::atomic<uint64_t> parked_{0};
    std::mutex gateMutex_;
    std::condition_variable gate_;
};

} // namespace hvsinger2
