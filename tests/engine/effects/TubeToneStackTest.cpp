/*
 * Compares the steady gain of the digital tone stack with the analog network, at four frequencies
 * for each of four knob settings. analogGain evaluates the transfer function on the imaginary
 * axis; measuredGain gets the same ratio by sending a sine through a fresh stack and comparing
 * output level with input level. Phase is not compared.
 */
#include "engine/effects/TubeToneStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
/** The analog network H(s) = (p1 s + p2 s^2 + p3 s^3) / (1 + d1 s + d2 s^2 + d3 s^3) at f. */
double analogGain (double k1, double k2, double k3, double hz)
{
    // k1 enters every formula through its fifth power, so k1 = 0.5 counts as 0.03125.
    const double e = std::pow (k1, 5.0);
    const double d1 = 0.000484 * k2 + 0.02247 * e + 0.00204974;
    const double d2 = 1.892924e-5 * e - 6.207784e-8 * k2 + 1.087548e-5 * e * k2 - 2.3926056e-7 * k2 * k2 + 5.6658008e-7;
    const double d3 = 1.6515048e-9 * e - 8.47772464e-12 * k2 + 1.26615368e-9 * e * k2 - 2.785538096e-11 * k2 * k2 + 3.63331056e-11;
    const double p1 = 0.0001034 * k3 + 0.000484 * k2 + 0.02247 * e + 0.00049434;
    const double p2 = 2.95724e-6 * e + 2.8930616e-7 * k2 + 1.501368e-7 * k3 - 2.3926056e-7 * k2 * k2 + 1.087548e-5 * e * k2 + 6.505928e-8;
    const double p3 = 1.6515048e-9 * e * k3 - 3.63331056e-11 * k2 * k3 + 3.63331056e-11 * k3 + 2.785538096e-11 * k2
                      + 1.26615368e-9 * e * k2 - 2.785538096e-11 * k2 * k2;
    const std::complex<double> s (0.0, 2.0 * M_PI * hz);
    return std::abs ((p1 * s + p2 * s * s + p3 * s * s * s) / (1.0 + d1 * s + d2 * s * s + d3 * s * s * s));
}

double measuredGain (double k1, double k2, double k3, double hz)
{
    orvdsp::TubeToneStack stack;
    const double rate = 192000.0;
    double sumIn = 0.0, sumOut = 0.0;
    for (int i = 0; i < 192000; ++i)
    {
        // Designing again before every sample with unchanged knobs must not disturb the filter's
        // running state.
        stack.design (rate, k1, k2, k3);
        const double x = std::sin (2.0 * M_PI * hz * i / rate);
        const double y = 0.5 * stack.step (x); // step returns twice the filtered value
        // The first half second is left out so the start-up transient does not count. The
        // remaining 96000 samples hold whole cycles, 30 of them at 60 Hz.
        if (i >= 96000)
        {
            sumIn += x * x;
            sumOut += y * y;
        }
    }
    return std::sqrt (sumOut / sumIn);
}
} // namespace

TEST (TubeToneStack, FollowsTheAnalogNetworkForEveryKnobSetting)
{
    const struct
    {
        double k1, k2, k3;
    } knobs[] = { { 0.0, 0.5, 0.0 }, { 0.5, 0.5, 0.625 }, { 1.0, 0.5, 1.25 }, { 0.3, 0.0, 1.0 } };
    for (const auto& k : knobs)
        for (double hz : { 60.0, 400.0, 1000.0, 3000.0 })
            EXPECT_NEAR (measuredGain (k.k1, k.k2, k.k3, hz), analogGain (k.k1, k.k2, k.k3, hz), 0.01 * analogGain (k.k1, k.k2, k.k3, hz) + 1e-6)
                << k.k1 << " " << k.k2 << " " << k.k3 << " " << hz;
}
