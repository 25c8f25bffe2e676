/*
 * Replaces the global allocation operators with versions on top of malloc and aligned_alloc that
 * count while the current thread is armed. The counters are thread_local, so other threads neither
 * add to a count nor need locking. A ScopedArm remembers the running total at its start and
 * reports the difference.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// A depth, not a flag, so that an inner ScopedArm ending leaves the outer one armed.
thread_local int armDepth = 0;
thread_local std::size_t armedAllocations = 0;

void* countedAllocate (std::size_t size)
{
    if (armDepth > 0)
        ++armedAllocations;

    // malloc (0) may return null, but operator new must not, so one byte is requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* countedAlignedAllocate (std::size_t size, std::align_val_t alignment)
{
    if (armDepth > 0)
        ++armedAllocations;

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a multiple of the alignment: 40 bytes at 32 become 64.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return countedAlignedAllocate (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAlignedAllocate (size, a); }
// free takes memory from malloc and aligned_alloc alike, so all the delete forms can share it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace AllocationCounter
{
ScopedArm::ScopedArm() noexcept : startCount (armedAllocations) { ++armDepth; }
ScopedArm::~ScopedArm() noexcept { --armDepth; }
// Reads the calling thread's total, so call it on the thread that armed.
std::size_t ScopedArm::count() const noexcept { return armedAllocations - startCount; }
std::size_t armedAllocationsOnThisThread() noexcept { return armedAllocations; }
} // namespace AllocationCounter
