#pragma once

#include <array>
#include <cstddef>

namespace orvdsp
{
/** One FIFO of the sinc resampler: 1024 doubles with a write and a read position,
    both wrapping from 1023 to 0. A ring that feeds resampleSinc uses readPos as the
    converter's base position (its oldest unconverted sample).

    Each write is mirrored 1024 places further on, so any run of up to 1024 consecutive
    ring positions can be read as one contiguous array from window().

    Plain data, zeroed at construction; owned by one channel of a circuit model and
    used only on the audio thread. Never allocates.
*/
struct SampleRing
{
    static constexpr int size = 1024;
    static constexpr int mask = size - 1;

    std::array<double, 2 * size> items {};
    int writePos = 0;
    int readPos = 0;

    /** Stores x at writePos and advances it. */
    void write (double x) noexcept
    {
        items[(std::size_t) writePos] = x;
        items[(std::size_t) (writePos + size)] = x;
        writePos = (writePos + 1) & mask;
    }

    /** Takes items[readPos] and advances readPos. */
    double read() noexcept
    {
        const double x = items[(std::size_t) readPos];
        readPos = (readPos + 1) & mask;
        return x;
    }

    /** Samples written beyond readPos (0 to 1023). */
    int available() const noexcept { return (writePos - readPos) & mask; }

    bool hasSample() const noexcept { return readPos != writePos; }

    /** Consecutive items from ring index start (wrapping in both directions) onward. */
    const double* window (int start) const noexcept { return items.data() + (start & mask); }

    /** The item at any ring index; the index wraps in both directions. */
    double at (int index) const noexcept { return items[(std::size_t) (index & mask)]; }
};
} // namespace orvdsp
