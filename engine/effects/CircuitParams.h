#pragma once

#include <array>
#include <cstddef>

namespace orvdsp
{
/** Model rates by index: 1 = 96000, 2 = 192000, 3 = 384000 Hz; any other index means 48000. */
static constexpr std::array<int, 4> modelRates { 48000, 96000, 192000, 384000 };

inline int modelRateForIndex (int index) noexcept
{
    return (index >= 1 && index <= 3) ? modelRates[(std::size_t) index] : modelRates[0];
}

/** Parameter record of the grunge and overdrive circuit models. The owning module writes
    the host rate, mode, model-rate index, channel flags and targets t1..t4 every sample
    (audio thread); the model keeps the smoothed values s1..s4 and the countdown. */
struct CircuitParams
{
    int updateCountdown = 0;
    int hostRate = 48000;
    int mode = 1;            // 1 = process
    int modelRateIndex = 2;  // 192000 Hz
    std::array<unsigned char, 4> channelFlags { 1, 1, 1, 1 };
    double t1 = 0.0, t2 = 0.0, t3 = 0.0, t4 = 0.0;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
};
} // namespace orvdsp
