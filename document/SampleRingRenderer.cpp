#include "document/SampleRingRenderer.h"
#include "document/RealtimeProbe.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace
{

// Waits after a failed render, so that a failing source does not spin.
constexpr int kFailureWaits = 50;

} // namespace

SampleRingRenderer::SampleRingRenderer(std::size_t capacity, Render render, Changes changes, Length length)
    : capacity_(std::max<std::size_t>(capacity, 1)), render_(std::move(render)), changes_(std::move(changes)),
      length_(std::move(length)), ring_(capacity_, 0.0)
{
    block_.reserve(capacity_);
    thread_ = std::thread([this] { Run(); });
}

SampleRingRenderer::~SampleRingRenderer()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    realtime_probe::Note(realtime_probe::Event::Notify);
    wakeWord_.fetch_add(1);
    wakeWord_.notify_all();
    wake_.notify_all();
    thread_.join();
}

void SampleRingRenderer::Kick()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        kicked_ = true;
    }
    realtime_probe::Note(realtime_probe::Event::Notify);
    wakeWord_.fetch_add(1);
    wakeWord_.notify_all();
    wake_.notify_all();
}

bool SampleRingRenderer::Read(std::int64_t start, int count, double rate, double* out)
{
    // Counted before the renderer's sleep is looked at, which the renderer sets before it counts the
    // reads: one of the two sees the other.
    reads_.fetch_add(1);
    const bool held = ReadHeld(start, count, rate, out);
    WakeOnRead();
    return held;
}

void SampleRingRenderer::WakeOnRead()
{
    // Only the first read after the reader stopped finds the renderer asleep: one wake per start.
    if (!asleep_.load() || !asleep_.exchange(false))
        return;
    ++readerWakes_;
    realtime_probe::Note(realtime_probe::Event::Notify);
    wakeWord_.fetch_add(1);
    wakeWord_.notify_one();
}

bool SampleRingRenderer::ReadHeld(std::int64_t start, int count, double rate, double* out)
{
    if (count < 0 || static_cast<std::size_t>(count) > capacity_ || start < 0)
        return false;
    const auto capacity = static_cast<std::int64_t>(capacity_);
    requestBlock_.store(count, std::memory_order_relaxed);
    if (readerRequest_ != 0 && segment_.load(std::memory_order_acquire) == readerRequest_)
    {
        if (segmentRate_.load(std::memory_order_relaxed) == rate &&
            segmentTag_.load(std::memory_order_relaxed) == changes_())
        {
            const std::int64_t read = readPosition_.load(std::memory_order_relaxed);
            const std::int64_t written = writePosition_.load(std::memory_order_acquire);
            if (start >= read && start + count <= written)
            {
                const auto first = static_cast<std::size_t>(start % capacity);
                const auto n = static_cast<std::size_t>(count);
                const std::size_t head = std::min(n, capacity_ - first);
                std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(first), head, out);
                std::copy_n(ring_.begin(), n - head, out + head);
                readPosition_.store(start + count, std::memory_order_release);
                return true;
            }
            // Not made yet, within reach: the renderer goes on from here (what lies before is not
            // needed again).
            if (start >= read && start < read + capacity)
            {
                readPosition_.store(start, std::memory_order_release);
                return false;
            }
        }
    }
    else if (readerRequest_ != 0)
    {
        // Still waiting for the segment asked for; it serves this start too.
        const std::int64_t asked = requestStart_.load(std::memory_order_relaxed);
        if (start >= asked && start < asked + capacity && requestRate_.load(std::memory_order_relaxed) == rate)
            return false;
    }
    // A new segment from here: the renderer starts again where the reader is.
    ++readerRequest_;
    requestStart_.store(start, std::memory_order_relaxed);
    requestRate_.store(rate, std::memory_order_relaxed);
    request_.store(readerRequest_, std::memory_order_release);
    return false;
}

std::int64_t SampleRingRenderer::GetSamplesAhead(std::int64_t start)
{
    const std::uint64_t segment = segment_.load(std::memory_order_acquire);
    if (segment == 0 || segment != request_.load(std::memory_order_acquire) ||
        segmentTag_.load(std::memory_order_relaxed) != changes_())
        return 0;
    const std::int64_t read = readPosition_.load(std::memory_order_acquire);
    const std::int64_t written = writePosition_.load(std::memory_order_acquire);
    if (start < read || start > written)
        return 0;
    return written - start;
}

std::uint64_t SampleRingRenderer::GetFailureCount() const
{
    return failures_.load();
}

void SampleRingRenderer::Idle(std::unique_lock<std::mutex>& lock, int attempts)
{
    using Clock = std::chrono::steady_clock;
    for (int attempt = 0; attempt < attempts && !stop_; ++attempt)
    {
        const auto now = Clock::now();
        const std::uint64_t reads = reads_.load();
        if (reads != seenReads_)
        {
            seenReads_ = reads;
            lastRead_ = now;
        }
        // A reader that reads gets its next block within a millisecond; a stopped one wakes us itself.
        const bool reading = now - lastRead_ < std::chrono::milliseconds(kReaderIdleMilliseconds);
        if (!reading && !kicked_)
        {
            Sleep(lock);
            ++wakes_;
            if (kicked_)
            {
                kicked_ = false;
                lastRead_ = Clock::now();
            }
            return;
        }
        wake_.wait_for(lock, std::chrono::milliseconds(kBusyWaitMilliseconds),
                       [this] { return stop_.load() || kicked_; });
        if (kicked_)
        {
            kicked_ = false;
            lastRead_ = Clock::now();
        }
        ++wakes_;
    }
}

void SampleRingRenderer::Sleep(std::unique_lock<std::mutex>& lock)
{
    asleep_.store(true);
    const std::uint32_t word = wakeWord_.load();
    // Anything that came before the word was read is seen here; anything after it moves the word on.
    if (!stop_ && !kicked_ && reads_.load() == seenReads_)
    {
        lock.unlock();
        wakeWord_.wait(word);
        lock.lock();
    }
    asleep_.store(false);
}

void SampleRingRenderer::Run()
{
    const auto capacity = static_cast<std::int64_t>(capacity_);
    std::unique_lock<std::mutex> lock(mutex_);
    double rate = 0.0;
    std::uint64_t tag = 0;
    while (!stop_)
    {
        const std::uint64_t request = request_.load(std::memory_order_acquire);
        if (request == 0)
        {
            Idle(lock);
            continue;
        }
        if (request != segment_.load(std::memory_order_relaxed))
        {
            const std::int64_t start = requestStart_.load(std::memory_order_relaxed);
            rate = requestRate_.load(std::memory_order_relaxed);
            // A newer request while these were read: take that one.
            if (request_.load(std::memory_order_acquire) != request)
                continue;
            tag = changes_();
            // The reader reads nothing until the segment is published: its position is ours to set.
            writePosition_.store(start, std::memory_order_relaxed);
            readPosition_.store(start, std::memory_order_relaxed);
            segmentTag_.store(tag, std::memory_order_relaxed);
            segmentRate_.store(rate, std::memory_order_relaxed);
            segment_.store(request, std::memory_order_release);
            continue;
        }
        // A change made the segment stale: the reader asks for a new one at its next read.
        if (changes_() != tag || !(rate > 0.0))
        {
            Idle(lock);
            continue;
        }
        const std::int64_t read = readPosition_.load(std::memory_order_acquire);
        std::int64_t next = writePosition_.load(std::memory_order_relaxed);
        if (read > next)
        {
            // The reader went past what was made: on from where it is.
            next = read;
            writePosition_.store(next, std::memory_order_release);
        }
        const int block = std::clamp(requestBlock_.load(std::memory_order_relaxed), 0, static_cast<int>(capacity_));
        // Whole blocks only (the reader's grid), the last one ending with the source.
        const std::int64_t count = std::min<std::int64_t>(block, length_() - next);
        if (count <= 0 || next + count > read + capacity)
        {
            Idle(lock);
            continue;
        }
        lock.unlock();
        block_.clear();
        const bool rendered = render_(next, static_cast<int>(count), rate, block_);
        // A change that began before the render ended may have reached it.
        const bool current = changes_() == tag;
        lock.lock();
        if (!rendered)
        {
            ++failures_;
            Idle(lock, kFailureWaits);
            continue;
        }
        const std::size_t n = std::min<std::size_t>(block_.size(), static_cast<std::size_t>(count));
        if (n == 0)
        {
            Idle(lock);
            continue;
        }
        // Only into the free part of the ring (the reader copies from [read, next) meanwhile).
        if (current && request_.load(std::memory_order_acquire) == request)
        {
            const auto first = static_cast<std::size_t>(next % capacity);
            const std::size_t head = std::min(n, capacity_ - first);
            std::copy_n(block_.begin(), head, ring_.begin() + static_cast<std::ptrdiff_t>(first));
            std::copy_n(block_.begin() + static_cast<std::ptrdiff_t>(head), n - head, ring_.begin());
            writePosition_.store(next + static_cast<std::int64_t>(n), std::memory_order_release);
        }
    }
}
