#include "services/diagnostics/RealTimeThread.h"

namespace
{
thread_local int markDepth = 0;
std::atomic<std::uint64_t> dropped{0};
} // namespace

ScopedRealTimeThread::ScopedRealTimeThread() noexcept
{
    ++markDepth;
}

ScopedRealTimeThread::~ScopedRealTimeThread() noexcept
{
    --markDepth;
}

bool ScopedRealTimeThread::isCurrentThreadMarked() noexcept
{
    return markDepth > 0;
}

std::uint64_t droppedRealTimeDiagnostics() noexcept
{
    return dropped.load(std::memory_order_relaxed);
}

void countDroppedRealTimeDiagnostic() noexcept
{
    dropped.fetch_add(1, std::memory_order_relaxed);
}
