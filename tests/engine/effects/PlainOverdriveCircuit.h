/*
 * Turns each input sample into an overdriven one through a fixed chain: input gain, two one-pole
 * high-passes, a current recursion, an implicit solve for the diode voltage, a third-order tone
 * filter, a second-order high-pass and a wet/dry mix. Model smooths the shared params once per
 * host sample, copies the knob values into both channels and then hands the samples to the runner,
 * which works through tick. Each call of tick advances the history in its Channel, so a channel's
 * samples must arrive in order.
 */
#pragma once

#include "engine/effects/CircuitChannelRunner.h"
#include "engine/effects/OverdriveCircuit.h"

#include <array>
#include <cmath>

/** The overdrive circuit in its plain first form, kept as the reference for the faster
    diode solve of OverdriveCircuit: at 192 kHz, secant steps over 1e-13 V through the
    same sinh table, started from the extrapolation 2 u1 - u2 (a failed solve holds u1
    and predicts no motion), with the same filters, knobs and rate conversion. */
namespace PlainOverdriveCircuit
{
struct Channel
{
    orvdsp::OverdriveCircuit::Circuit c; // filters and knobs; its diode fields go unused
    // u1 and u2 are the diode voltages of the last two samples. They feed both the capacitor's
    // derivative and the next starting guess, so tick must update them even after a failed solve.
    double prediction = 0.0, u1 = 0.0, u2 = 0.0;
    int lastIterations = 0;
    bool lastSolveFailed = false;
};

inline double tick (Channel& ch, double x) noexcept
{
    constexpr double fs = 192000.0, T = 1.0 / fs;
    constexpr double coupling1Tau = 0.00682, coupling2Tau = 0.01, feedbackR = 4526.935264825714;
    constexpr double outTau1 = 0.032811188811188816, outTau2 = 1.0, capacitance = 5.1e-11;
    constexpr double saturationCurrent = 2.52e-9, nVt = 0.0453, divergenceLimit = 700.0, tableLimit = 100.0;
    constexpr double newtonStep = 1e-13, tolerance = 1e-12, toneTap = 1.25818;
    constexpr double c1Norm = 2.0 * coupling1Tau / (2.0 * coupling1Tau + T), c1Feedback = (2.0 * coupling1Tau - T) / (2.0 * coupling1Tau + T);
    constexpr double c2Norm = 2.0 * coupling2Tau / (2.0 * coupling2Tau + T), c2Feedback = (2.0 * coupling2Tau - T) / (2.0 * coupling2Tau + T);
    constexpr double invG = 1.0 / (2350.0 * T * feedbackR + 4700.0), feedbackHistory = 4700.0 - 2350.0 * T * feedbackR;
    // kk is the product (2 outTau1 + T)(2 outTau2 + T) multiplied out: two trapezoidal high-passes
    // merged into one second-order section.
    constexpr double p = 4.0 * outTau1 * outTau2, kk = 2.0 * T * outTau1 + 2.0 * T * outTau2 + p + T * T;
    constexpr double outB = p / kk, outA1 = (2.0 * T * T - 8.0 * outTau1 * outTau2) / kk;
    constexpr double outA2 = (p - 2.0 * T * outTau2 - 2.0 * T * outTau1 + T * T) / kk;
    auto& c = ch.c;

    const double a = c.inputGain * x;
    const double y = c1Norm * (a - c.c1In) + c1Feedback * c.c1Out;
    c.c1In = a;
    c.c1Out = y;
    const double e = c2Norm * (y - c.c2In) + c2Feedback * c.c2Out;
    c.c2In = y;
    c.c2Out = e;
    // With a constant e the current decays by feedbackHistory * invG, about 0.977, per sample.
    const double i = (e - c.e1 + feedbackHistory * c.i1) * invG;
    c.e1 = e;
    c.i1 = i;

    const double invRf = 1.0 / orvdsp::OverdriveCircuit::feedbackResistance (c.k);
    const double capacitorScale = capacitance * fs;
    // The capacitor current uses the backward difference fs (1.5 u - 2 u1 + 0.5 u2). Terms known
    // before the solve go into history and the factor of u into linear, which leaves one equation
    // in u.
    const double history = capacitorScale * (-2.0 * ch.u1 + 0.5 * ch.u2) - (1.0 + c.k) * i;
    const double linear = 1.5 * capacitorScale + invRf;
    constexpr double invNVt = 1.0 / nVt;

    double u = ch.prediction;
    ch.lastIterations = 0;
    // Failure is assumed until a residual passes the tolerance, so a bad starting guess,
    // divergence and running out of iterations all end in the same fallback.
    ch.lastSolveFailed = true;
    if (std::abs (u * invNVt) <= divergenceLimit)
    {
        for (int iteration = 0; iteration < orvdsp::OverdriveCircuit::maxIterations; ++iteration)
        {
            ch.lastIterations = iteration + 1;
            const double z0 = u * invNVt, z1 = (u + newtonStep) * invNVt;
            // The choice made for z0 also serves z1; mixing table and library values would put
            // their mismatch into the tiny difference f1 - f0.
            const bool fromTable = std::abs (z0) <= tableLimit;
            const double s0 = fromTable ? orvdsp::OverdriveCircuit::tableSinh (z0) : std::sinh (z0);
            const double f0 = linear * u + history + 2.0 * saturationCurrent * s0;
            if (std::abs (f0) < tolerance)
            {
                ch.lastSolveFailed = false;
                break;
            }
            const double s1 = fromTable ? orvdsp::OverdriveCircuit::tableSinh (z1) : std::sinh (z1);
            const double f1 = linear * (u + newtonStep) + history + 2.0 * saturationCurrent * s1;
            const double slope = f1 - f0;
            u = (u + newtonStep) - (slope != 0.0 ? f1 * newtonStep / slope : 0.0);
            // The negated comparison also stops on NaN. Below 700 sinh stays finite; a double
            // overflows near 710.
            if (! (std::abs (u * invNVt) <= divergenceLimit))
                break;
        }
    }
    if (ch.lastSolveFailed)
        u = ch.u1;
    // Must come before the shift below, while ch.u1 still holds the previous voltage: 0.10
    // followed by 0.12 predicts 0.14.
    ch.prediction = ch.lastSolveFailed ? u : 2.0 * u - ch.u1;
    ch.u2 = ch.u1;
    ch.u1 = u;

    const double w = e + toneTap * u;
    const double r = (c.tc0 * w + c.tm0 * c.q1 + c.tm1 * c.q2 + c.tb0 * c.q3 - c.ta1 * c.r1 - c.ta0 * c.r2 - c.tc1 * c.r3) * c.tInvB1;
    c.q3 = c.q2;
    c.q2 = c.q1;
    c.q1 = w;
    c.r3 = c.r2;
    c.r2 = c.r1;
    c.r1 = r;

    // The weights 1, -2, 1 cancel a constant r, so DC does not reach the output.
    const double o = outB * (r - 2.0 * c.rp1 + c.rp2) - outA1 * c.o1 - outA2 * c.o2;
    c.rp2 = c.rp1;
    c.rp1 = r;
    c.o2 = c.o1;
    c.o1 = o;

    // The mix is squared: at 0.5 the wet path gets a quarter and the dry path, taken from x before
    // the input gain, three quarters.
    const double j2 = c.mix * c.mix;
    return j2 * 2.75 * c.level * o + (1.0 - j2) * c.dryGain * x;
}

/** Both channels with OverdriveCircuit's smoothing, knobs and rate conversion. */
struct Model
{
    orvdsp::CircuitParams& params;
    std::array<Channel, 2> channels;
    orvdsp::CircuitChannelRunner runner;

    explicit Model (orvdsp::CircuitParams& p) : params (p)
    {
        for (auto& ch : channels)
            orvdsp::OverdriveCircuit::setToneKnobs (ch.c, 1.0, 0.4);
    }

    void processSample (double in1, double in2, double& out1, double& out2) noexcept
    {
        orvdsp::CircuitChannelRunner::smoothTargets (params);
        const double oneMinusS1 = 1.0 - params.s1;
        for (auto& ch : channels)
        {
            // The cubic taper gives fine control at the low end: s2 = 0.5 yields k = 0.2, against
            // 1.6 at full travel.
            ch.c.k = 1.6 * params.s2 * params.s2 * params.s2;
            orvdsp::OverdriveCircuit::setToneKnobs (ch.c, oneMinusS1 * oneMinusS1 * oneMinusS1, 1.0 - params.s3);
            ch.c.mix = params.s4;
            ch.c.dryGain = 2.0 * params.s3 * params.s3;
            ch.c.level = 0.4 * params.s3;
        }
        runner.process (in1, in2, out1, out2, (double) params.hostRate, 192000.0,
                        [this] (int ch, double s) { return tick (channels[(size_t) ch], s); });
    }
};
} // namespace PlainOverdriveCircuit
