#pragma once
// A fixed ring of samples that a background thread fills ahead of the reader, so that an audio
// callback only copies. The reader asks for [start, start + count); when the ring holds it for the
// source's current change count the samples are copied, otherwise the read misses and the renderer
// starts again from `start`, in blocks of `count` samples laid on the reader's own block grid (so a
// reader with a steady block size gets exactly the samples it would have rendered itself).
//
// Threads: Read from the audio thread (it only tries a mutex that is held while samples are copied in
// or out, never waits for it, makes no system call and allocates nothing); the other methods from any
// thread; the render, change and length functions run on the renderer's own thread.

#include <atomic>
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
    // asks the renderer for them and returns false (also when the renderer holds the lock this very
    // moment). `count` must not exceed the capacity.
    bool Read(std::int64_t start, int count, double rate, double* out);
    // Any thread: samples held from `start` on for the current change count.
    std::int64_t GetSamplesAhead(std::int64_t start);
    // Any thread: renders that failed.
    std::uint64_t GetFailureCount() const;

private:
    void Run();

    const std::size_t capacity_;
    Render render_;
    Changes changes_;
    Length length_;
    std::vector<double> ring_;
    std::vector<double> block_;
    mutable std::mutex mutex_;
    // Under mutex_: what the ring holds, [begin_, end_) at `rate_` for `tag_`, and what the reader
    // wants next.
    std::int64_t begin_ = 0;
    std::int64_t end_ = 0;
    double rate_ = 0.0;
    std::uint64_t tag_ = 0;
    std::int64_t wanted_ = 0;
    double wantedRate_ = 0.0;
    int wantedBlock_ = 0;
    std::uint64_t failures_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
