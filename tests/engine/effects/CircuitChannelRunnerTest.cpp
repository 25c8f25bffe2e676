#include "engine/effects/CircuitChannelRunner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace orvdsp;

namespace
{
/** A stateful nonlinear circuit per channel (a one-pole lowpass into tanh). */
struct Circuits
{
    std::array<double, 2> state { 0.0, 0.0 };

    double tick (int ch, double x) noexcept
    {
        auto& z = state[(size_t) ch];
        z += 0.3 * (std::tanh (3.0 * x) - z);
        return z + 0.1 * x;
    }
};

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

struct Case
{
    double hostRate;
    int startB;  // host sample at which channel 2's input begins
    int stopA;   // host sample after which channel 1's input is silent (-1: never)
};
} // namespace

// Two channels converted together must give exactly the samples each gives alone, also
// when one starts late, one falls silent, or the rates are ones without exact positions.
TEST (CircuitChannelRunner, PairedConversionIsBitIdenticalToChannelByChannel)
{
    const Case cases[] = {
        { 48000.0, 0, -1 },
        { 44100.0, 0, -1 },
        { 96000.0, 0, 3000 },
        { 48000.0, 37, -1 },
        { 44100.0, 37, -1 },
        { 44100.5, 0, -1 },
    };
    constexpr double modelRate = 192000.0;

    for (const auto& c : cases)
    {
        auto paired = std::make_unique<CircuitChannelRunner>();
        auto single = std::make_unique<CircuitChannelRunner>();
        single->setPairingEnabled (false);
        Circuits pc, sc;

        for (int i = 0; i < 6000; ++i)
        {
            const double t = (double) i / c.hostRate;
            const double a = c.stopA >= 0 && i > c.stopA ? 0.0 : 0.8 * std::sin (2.0 * M_PI * 110.0 * t + 0.2);
            const double b = i < c.startB ? 0.0 : 0.6 * std::sin (2.0 * M_PI * 173.0 * t + 0.4);

            double p1 = 0.0, p2 = 0.0, s1 = 0.0, s2 = 0.0;
            paired->process (a, b, p1, p2, c.hostRate, modelRate, [&pc] (int ch, double x) { return pc.tick (ch, x); });
            single->process (a, b, s1, s2, c.hostRate, modelRate, [&sc] (int ch, double x) { return sc.tick (ch, x); });

            ASSERT_TRUE (sameBits (p1, s1) && sameBits (p2, s2))
                << "rate " << c.hostRate << " sample " << i << ": " << p1 << " vs " << s1 << ", " << p2 << " vs " << s2;
        }

        EXPECT_EQ (paired->isRunning (0), single->isRunning (0));
    }
}
