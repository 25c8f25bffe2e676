#pragma once

#include <cstddef>

/** Counts heap allocations made by the current thread while armed.

    The test binary replaces the global operator new; code under test that must
    not allocate (anything on the audio thread) runs inside a ScopedArm and the
    test checks the count afterwards.
*/
namespace AllocationCounter
{
class ScopedArm
{
public:
    ScopedArm() noexcept;
    ~ScopedArm() noexcept;

    /** Allocations made by this thread since the arm. */
    std::size_t count() const noexcept;

private:
    std::size_t startCount;
};

/** Allocations made by this thread while any ScopedArm was alive on it. */
std::size_t armedAllocationsOnThisThread() noexcept;
} // namespace AllocationCounter
