#pragma once
// Counts the heap allocations made by threads that switch counting on, for tests of code that must
// not allocate, and the bytes of all live heap blocks, for benchmarks that report what a result holds.
// Include this header in exactly one source file of a test or benchmark executable: it replaces the
// global allocation functions there (under AddressSanitizer it uses the sanitizer's allocation hooks
// instead, so that its own new/delete checks stay in force for the whole executable). Other files of
// the same executable define VOXTREL_ALLOCATION_COUNTING_SHARED before including it and get only the
// counters.

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace hvsinger2::test::allocation_counting
{

inline std::atomic<uint64_t> allocations{0};
// Bytes asked for by the counted allocations.
inline std::atomic<uint64_t> countedBytes{0};
inline thread_local bool counting = false;
// Usable bytes of every block handed out and not yet given back, on any thread.
inline std::atomic<int64_t> liveBytes{0};

} // namespace hvsinger2::test::allocation_counting

#if defined(__SANITIZE_ADDRESS__)
// Provided by the sanitizer runtime: called for every allocation and release it serves.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

#if !defined(VOXTREL_ALLOCATION_COUNTING_SHARED)
#if defined(__SANITIZE_ADDRESS__)

namespace
{

void OnAllocation(const volatile void*, std::size_t size)
{
    hvsinger2::test::allocation_counting::liveBytes += static_cast<int64_t>(size);
    if (hvsinger2::test::allocation_counting::counting)
    {
        ++hvsinger2::test::allocation_counting::allocations;
        hvsinger2::test::allocation_counting::countedBytes += size;
    }
}

void OnFree(const volatile void* p)
{
    hvsinger2::test::allocation_counting::liveBytes -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree);

} // namespace

#else

// The replacements below hand out malloc memory from new and give it back with free, which is their
// whole point; gcc's inliner cannot see that the pair matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{

void* Counted(void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    hvsinger2::test::allocation_counting::liveBytes += static_cast<int64_t>(malloc_usable_size(p));
    return p;
}

void Release(void* p) noexcept
{
    if (p != nullptr)
        hvsinger2::test::allocation_counting::liveBytes -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

void* Allocate(std::size_t size)
{
    if (hvsinger2::test::allocation_counting::counting)
    {
        ++hvsinger2::test::allocation_counting::allocations;
        hvsinger2::test::allocation_counting::countedBytes += size;
    }
    return Counted(std::malloc(size ? size : 1));
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (hvsinger2::test::allocation_counting::counting)
    {
        ++hvsinger2::test::allocation_counting::allocations;
        hvsinger2::test::allocation_counting::countedBytes += size;
    }
    const auto a = static_cast<std::size_t>(alignment);
    return Counted(std::aligned_alloc(a, (size + a - 1) / a * a + (size == 0 ? a : 0)));
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return AllocateAligned(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment, std::nothrow);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(p);
}

#endif
#endif // VOXTREL_ALLOCATION_COUNTING_SHARED

namespace hvsinger2::test
{

// Counting for the calling thread; the count covers every thread that has it on.
inline void SetAllocationCounting(bool on)
{
    allocation_counting::counting = on;
}
inline uint64_t GetAllocationCount()
{
    return allocation_counting::allocations.load();
}
// The bytes of all live heap blocks (as the allocator rounds them).
inline int64_t GetLiveHeapBytes()
{
    return allocation_counting::liveBytes.load();
}
// The count so far, starting again from 0.
inline uint64_t TakeAllocationCount()
{
    return allocation_counting::allocations.exchange(0);
}
// The bytes the counted allocations asked for so far, starting again from 0.
inline uint64_t TakeCountedAllocationBytes()
{
    return allocation_counting::countedBytes.exchange(0);
}

// Counts the calling thread's allocations from construction to destruction.
class CountedAllocations
{
public:
    CountedAllocations()
    {
        TakeAllocationCount();
        TakeCountedAllocationBytes();
        SetAllocationCounting(true);
    }
    ~CountedAllocations() { SetAllocationCounting(false); }
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;

    uint64_t Count() const { return GetAllocationCount(); }
    uint64_t Bytes() const { return allocation_counting::countedBytes.load(); }
};

} // namespace hvsinger2::test
