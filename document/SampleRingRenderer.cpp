#include "document/SampleRingRenderer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace
{

// How long the renderer sleeps when the ring is full, the source has ended or nobody read yet: the
// reader never signals (a wake-up would be a system call on the audio thread), so this is the delay
// before a freed block is filled again.
constexpr std::chrono::milliseconds kIdleWait{1};
// Idle waits after a failed render, so that a failing source does not spin.
constexpr int kFailureWaits = 50;
// Tries of the lock before a read gives up on its block (tens of microseconds): the renderer holds it
// for one block's copy at most, so only a renderer descheduled inside costs a block.
constexpr int kLockTries = 4096;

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
    stop_ = true;
    thread_.join();
}

bool SampleRingRenderer::Read(std::int64_t start, int count, double rate, double* out)
{
    bool hit = false;
    {
        // Never blocks: the renderer holds the lock only to copy a block or move an index, and a
        // renderer descheduled inside costs this block, not the callback's deadline.
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        for (int tries = 0; !lock.owns_lock() && tries < kLockTries; ++tries)
        {
            // A pause, not a yield: a yield on a busy machine can give the core away for milliseconds.
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            lock.try_lock();
        }
        if (!lock.owns_lock())
            return false;
        const std::int64_t end = start + count;
        hit = count >= 0 && rate == rate_ && tag_ == changes_() && start >= begin_ && end <= end_;
        if (hit)
        {
            const auto first = static_cast<std::size_t>(start % static_cast<std::int64_t>(capacity_));
            const std::size_t n = static_cast<std::size_t>(count);
            const std::size_t head = std::min(n, capacity_ - first);
            std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(first), head, out);
            std::copy_n(ring_.begin(), n - head, out + head);
            begin_ = end;
            wanted_ = end;
        }
        else
        {
            // What lies before the reader is not needed again.
            if (rate == rate_ && start > begin_)
                begin_ = std::min(start, end_);
            wanted_ = start;
        }
        wantedRate_ = rate;
        wantedBlock_ = std::clamp<int>(count, 0, static_cast<int>(std::min<std::size_t>(capacity_, 1 << 30)));
    }
    return hit;
}

std::int64_t SampleRingRenderer::GetSamplesAhead(std::int64_t start)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (tag_ != changes_() || start < begin_ || start > end_)
        return 0;
    return end_ - start;
}

std::uint64_t SampleRingRenderer::GetFailureCount() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return failures_;
}

void SampleRingRenderer::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto idle = [&lock]
    {
        lock.unlock();
        std::this_thread::sleep_for(kIdleWait);
        lock.lock();
    };
    while (!stop_)
    {
        if (wantedBlock_ <= 0 || !(wantedRate_ > 0.0))
        {
            idle();
            continue;
        }
        const std::uint64_t now = changes_();
        if (tag_ != now || rate_ != wantedRate_ || wanted_ < begin_ || wanted_ > end_)
        {
            begin_ = end_ = wanted_;
            tag_ = now;
            rate_ = wantedRate_;
        }
        const std::int64_t next = end_;
        const std::int64_t count = std::min<std::int64_t>(wantedBlock_, length_() - next);
        if (count <= 0 || end_ - begin_ + count > static_cast<std::int64_t>(capacity_))
        {
            idle();
            continue;
        }
        const std::uint64_t tag = tag_;
        const double rate = rate_;
        lock.unlock();
        block_.clear();
        const bool rendered = render_(next, static_cast<int>(count), rate, block_);
        // A change that began before the render ended may have reached it.
        const bool current = changes_() == tag;
        lock.lock();
        if (!rendered)
        {
            ++failures_;
            for (int wait = 0; wait < kFailureWaits && !stop_; ++wait)
                idle();
            continue;
        }
        const std::size_t n = std::min<std::size_t>(block_.size(), static_cast<std::size_t>(count));
        if (n == 0)
        {
            idle();
            continue;
        }
        if (current && tag_ == tag && rate_ == rate && end_ == next)
        {
            const auto first = static_cast<std::size_t>(next % static_cast<std::int64_t>(capacity_));
            const std::size_t head = std::min(n, capacity_ - first);
            std::copy_n(block_.begin(), head, ring_.begin() + static_cast<std::ptrdiff_t>(first));
            std::copy_n(block_.begin() + static_cast<std::ptrdiff_t>(head), n - head, ring_.begin());
            end_ += static_cast<std::int64_t>(n);
        }
    }
}
