#include "engine/effects/Pedals.h"
#include "support/GraphTestProcessor.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <thread>
#include <vector>

// The sanitizers bring their own allocator: replacing malloc beside theirs would break
// every test of that build, so these tests run in the plain build only.
#if ! defined (__SANITIZE_THREAD__) && ! defined (__SANITIZE_ADDRESS__)

// Every heap allocation of the process passes through these (glibc lets an executable
// replace its allocator's entry points); those a thread makes while it counts are
// counted. operator new in the test binary goes through malloc as well.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
thread_local int countingDepth = 0;
thread_local std::size_t countedAllocations = 0;

void countOne() noexcept
{
    if (countingDepth > 0)
        ++countedAllocations;
}

/** Counts this thread's allocations while alive. */
class CountAllocations
{
public:
    CountAllocations() noexcept : start (countedAllocations) { ++countingDepth; }
    ~CountAllocations() noexcept { --countingDepth; }
    std::size_t count() const noexcept { return countedAllocations - start; }

private:
    std::size_t start;
};
} // namespace

extern "C"
{
void* malloc (std::size_t size) noexcept
{
    countOne();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    countOne();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    countOne();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    countOne();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countOne();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    countOne();
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}
}

TEST (Pedals, AllocationCountCatchesEveryWayOfAllocating)
{
    // Each entry allocates once on purpose (through pointers the compiler cannot see
    // through, so nothing is optimised away); outside a count nothing is counted.
    static void* (*volatile allocate) (std::size_t) = &malloc;
    static void* (*volatile allocateZeroed) (std::size_t, std::size_t) = &calloc;
    static void* (*volatile reallocate) (void*, std::size_t) = &realloc;
    static void* (*volatile allocateAligned) (std::size_t, std::size_t) = &aligned_alloc;
    static void* (*volatile allocateMemalign) (std::size_t, std::size_t) = &memalign;
    static int (*volatile allocatePosix) (void**, std::size_t, std::size_t) = &posix_memalign;
    const std::vector<std::pair<const char*, std::function<void()>>> ways {
        { "malloc", [] { std::free (allocate (24)); } },
        { "calloc", [] { std::free (allocateZeroed (3, 8)); } },
        { "realloc", [] { std::free (reallocate (nullptr, 40)); } },
        { "aligned_alloc", [] { std::free (allocateAligned (64, 128)); } },
        { "memalign", [] { std::free (allocateMemalign (64, 100)); } },
        { "posix_memalign", [] { void* p = nullptr; EXPECT_EQ (allocatePosix (&p, 64, 100), 0); std::free (p); } },
        { "new", [] { std::vector<float> v; v.resize (1000); EXPECT_EQ (v.size(), 1000u); } },
    };
    for (const auto& [name, way] : ways)
    {
        SCOPED_TRACE (name);
        std::size_t counted = 0;
        {
            CountAllocations count;
            way();
            counted = count.count();
        }
        EXPECT_GE (counted, 1u);
        const std::size_t before = countedAllocations;
        way();
        EXPECT_EQ (countedAllocations, before);
    }
}

TEST (Pedals, ProcessOnALoadedResponseAndSwappingResponsesAllocateNothing)
{
    // Noise through a built-in response (both pairs, driven), then a change to another
    // built-in response, which the loader builds while the audio goes on and the block
    // takes over and fades in: none of it allocates on the calling thread.
    constexpr double rate = 48000.0;
    constexpr int block = 64;
    GraphTestProcessor engine;
    auto& module = engine.module<orv::Pedals> ("fx1-fx0-Pedals1");
    ModuleSignalDriver driver { engine, module };
    for (const auto& [name, value] : { std::pair<const char*, float> { "type", 0.0f }, { "amount", 0.5f },
                                       { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } })
        driver.setParameter (name, value);
    module.prepare (rate, block);
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the response loads in the background

    float* in[4];
    for (size_t k = 0; k < 4; ++k)
        in[k] = driver.inputNode ("in" + juce::String (k)).buffer.getWritePointer (0);
    juce::Random random (5);
    auto run = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (size_t k = 0; k < 4; ++k)
                for (int i = 0; i < block; ++i)
                    in[k][i] = 0.5f * (random.nextFloat() - 0.5f);
            module.process (block);
        }
    };

    std::size_t counted = 0;
    {
        CountAllocations count;
        run (static_cast<int> (rate / block)); // a second, the response taking over at the start
        counted = count.count();
    }
    EXPECT_EQ (module.getActiveSource(), orv::Pedals::Source::impulse);
    EXPECT_EQ (counted, 0u);

    driver.setParameter ("type", 1.0f);
    {
        CountAllocations count;
        run (1);
        std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the loader builds the new response
        run (static_cast<int> (rate / block));
        counted = count.count();
    }
    EXPECT_EQ (module.getLoadedType(), 1);
    EXPECT_EQ (counted, 0u);
}

#endif
