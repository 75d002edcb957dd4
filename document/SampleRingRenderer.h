#pragma once
// A fixed ring of samples that a background thread fills ahead of the reader, so that an audio
// callback only copies. The reader asks for [start, start + count); when the ring holds it for the
// source's current change count the samples are copied, otherwise the read misses and the renderer
// starts again from `start`, in blocks of `count` samples laid on the reader's own block grid (so a
// reader with a steady block size gets exactly the samples it would have rendered itself).
//
// The renderer's thread sleeps whenever it has nothing to do. While the reader reads (it read within
// kReaderIdleMilliseconds) and the ring is full or the source has ended, it looks again every
// kBusyWaitMilliseconds, so that the reader never signals while it plays. Once the reader has stopped
// reading (the transport stopped) the thread sleeps with no time-out until Kick, or until the reader's
// next read, which then wakes it once through an atomic (a stopped track costs nothing; the one wake
// at a start is the reader's only system call).
//
// The reader and the renderer share no lock: the reader asks for a stretch of samples (a segment) by
// publishing its start, rate and block size under a new request number, and from then on reads only a
// segment published under that number. The renderer fills the ring only between the reader's position
// and one capacity ahead of it, so the samples the reader copies are never being written.
//
// Threads: Read from the audio thread (atomics and copies only: no lock, no allocation, and no system
// call but the one wake after the reader stopped); Kick from any thread but the audio thread; the
// other methods from any thread; the render, change and length functions run on the renderer's own
// thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SampleRingRenderer
{
public:
    // Fills `out` with up to `count` samples from `start` at `rate`; false on a failure (the renderer
    // then tries again after a pause).
    using Render = std::function<bool(std::int64_t start, int count, double rate, std::vector<double>& out)>;
    // The source's change count: samples rendered under another count are never delivered.
    using Changes = std::function<std::uint64_t()>;
    // How many samples the source has (nothing is rendered from there on).
    using Length = std::function<std::int64_t()>;

    // Starts the renderer thread; `capacity` samples are reserved here, once.
    SampleRingRenderer(std::size_t capacity, Render render, Changes changes, Length length);
    // Stops the thread after the block it renders.
    ~SampleRingRenderer();
    SampleRingRenderer(const SampleRingRenderer&) = delete;
    SampleRingRenderer& operator=(const SampleRingRenderer&) = delete;

    // Audio. Copies `count` samples from `start` into `out` when the ring holds them (true), else
    // asks the renderer for them and returns false. `count` must not exceed the capacity.
    bool Read(std::int64_t start, int count, double rate, double* out);
    // Any thread: samples held from `start` on for the current change count.
    std::int64_t GetSamplesAhead(std::int64_t start);
    // Any thread: renders that failed.
    std::uint64_t GetFailureCount() const;
    // Any thread but the audio thread: wakes a sleeping renderer (a new position or a start is near).
    void Kick();
    // Any thread: times the renderer's thread has woken up, for the idle benchmark and tests.
    std::uint64_t GetWakeCount() const { return wakes_.load(); }
    // Any thread: the renderer sleeps until a read or a kick (the reader has stopped), for tests.
    bool IsAsleep() const { return asleep_.load(); }
    // Any thread: times a read woke the sleeping renderer.
    std::uint64_t GetReaderWakeCount() const { return readerWakes_.load(); }

    static constexpr int kBusyWaitMilliseconds = 1;
    static constexpr int kReaderIdleMilliseconds = 200;

private:
    void Run();
    // Audio: Read's copy or request.
    bool ReadHeld(std::int64_t start, int count, double rate, double* out);
    // Renderer thread, under mutex_: a wait while there is nothing to do.
    void Idle(std::unique_lock<std::mutex>& lock, int attempts = 1);
    // Renderer thread, under mutex_: the sleep until a read, a kick or the end.
    void Sleep(std::unique_lock<std::mutex>& lock);
    // Audio: wakes the renderer when it sleeps until a read.
    void WakeOnRead();

    const std::size_t capacity_;
    Render render_;
    Changes changes_;
    Length length_;
    std::vector<double> ring_;
    std::vector<double> block_;

    // The reader's request (written by the reader; its number last, with release).
    std::atomic<std::uint64_t> request_{0};
    std::atomic<std::int64_t> requestStart_{0};
    std::atomic<double> requestRate_{0.0};
    std::atomic<int> requestBlock_{0};
    std::uint64_t readerRequest_ = 0; // the reader's own copy
    // The segment the renderer fills: its request number (published last, with release), the change
    // count and rate it was made for, and what it holds, [readPosition_, writePosition_). The reader
    // moves readPosition_ on; the renderer sets it only while the reader waits for a new segment.
    std::atomic<std::uint64_t> segment_{0};
    std::atomic<std::uint64_t> segmentTag_{0};
    std::atomic<double> segmentRate_{0.0};
    std::atomic<std::int64_t> readPosition_{0};
    std::atomic<std::int64_t> writePosition_{0};
    std::atomic<std::uint64_t> reads_{0};
    std::atomic<std::uint64_t> failures_{0};

    // The renderer's sleep (never taken by the reader).
    std::mutex mutex_;
    std::condition_variable wake_;
    bool kicked_ = false;
    // The renderer's note of the reads it saw last and when they changed (its thread only).
    std::uint64_t seenReads_ = 0;
    std::chrono::steady_clock::time_point lastRead_{};
    std::atomic<std::uint64_t> wakes_{0};
    // The renderer's sleep until a read: a reader that finds asleep_ set takes it and moves wakeWord_
    // on, which ends the sleep (the word is what the renderer waits on, with no lock).
    std::atomic<bool> asleep_{false};
    std::atomic<std::uint32_t> wakeWord_{0};
    std::atomic<std::uint64_t> readerWakes_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
