#pragma once

#include "CircuitParams.h"
#include "CircuitChannelRunner.h"
#include "CircuitLanes.h"

#include <array>
#include <cmath>

namespace orvdsp
{
/** Circuit model of an op-amp overdrive, two channels, run at 192 kHz.

    Per channel: input gain 1.5 and two coupling high-passes, the feedback current of
    the non-inverting stage, the feedback network (resistor set by the drive knob,
    capacitor, anti-parallel diodes) solved per sample by Newton steps on the sinh
    table's segments (a secant beyond the table), started one step on from the last
    solution and kept within the root's bound (capped at maxIterations; a failed solve
    holds the last solved voltage), a third-order tone network with two knobs, and an
    output coupling. Host-rate samples go up to 192 kHz and back through SincResampler
    when the host rate differs. A channel runs
    while its input or last output exceeds 1e-12 in magnitude; an idle channel outputs
    exactly 0. While both channels run, their circuits tick side by side in SIMD lanes,
    each getting exactly what it gets alone.

    Record (not owned): t1 = crunch (tone, 0..1), t2 = drive (0..1), t3 = level /
    second tone knob, t4 = mix; each smoothed per host sample with d = 441 / host rate.
    The circuit always runs at 192 kHz; the record's mode, model-rate index and channel
    flags are not read.

    Construct off the audio thread (the shared sinh table, 8 MB, is built once per
    program on first construction); processSample runs on the audio thread and never
    allocates.
*/
class OverdriveCircuit
{
public:
    static constexpr double modelRate = 192000.0;
    static constexpr double activityThreshold = CircuitChannelRunner::activityThreshold;
    static constexpr int maxIterations = 50;
    static constexpr int sinhTableSize = 1000001;
    static constexpr double sinhTableStep = 0.0001;

    /** One channel's circuit state. */
    struct Circuit
    {
        double inputGain = 1.5;
        // couplings 1 and 2
        double c1In = 0.0, c1Out = 0.0, c2In = 0.0, c2Out = 0.0;
        // feedback current
        double e1 = 0.0, i1 = 0.0;
        // diode stage
        double u1 = 0.0, u2 = 0.0;
        // the diodes' current and its slope (A, A/V) at u1, kept for the next solve's start
        double diodeCurrent1 = 0.0, diodeSlope1 = 2.0 * 2.52e-9 / 0.0453;
        double diodeRate = 0.0;
        double k = 0.0;
        // tone network
        double q1 = 0.0, q2 = 0.0, q3 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
        double toneRate = 0.0;
        double D = 1.0, E = 0.4;
        double tc0 = 0.0, tm0 = 0.0, tm1 = 0.0, tb0 = 0.0, ta0 = 0.0, ta1 = 0.0, tc1 = 0.0, tInvB1 = 0.0;
        bool toneDesigned = false;
        // output coupling
        double rp1 = 0.0, rp2 = 0.0, o1 = 0.0, o2 = 0.0;
        double level = 0.24, dryGain = 0.72, mix = 1.0;
        // iterations the last diode solve took (0 when skipped); set by tick
        int lastIterations = 0;
        bool lastSolveFailed = false;
        // 1 / feedbackResistance (k), kept for the k it was computed for (set by tick)
        double invRfKnob = -1.0, invRf = 0.0;
    };

    explicit OverdriveCircuit (CircuitParams& params);

    /** One host-rate sample of both channels: inputs[c][0] -> outputs[c][0], c = 0, 1. */
    void processSample (const double* const* inputs, double* const* outputs) noexcept;

    /** Same as processSample with plain values. */
    void processSample (double in1, double in2, double& out1, double& out2) noexcept;

    /** Sets the tone knob D and the second knob E of a circuit and designs its tone
        network (skipped when both are unchanged). */
    static void setToneKnobs (Circuit& circuit, double toneKnob, double secondKnob) noexcept;

    /** One model-rate sample of one channel's circuit at rate fs (the tone network's
        coefficients are those of 192 kHz). */
    static double tick (Circuit& circuit, double fs, double x) noexcept;

    /** sinh(z) from the shared table for |z| <= 100, the library beyond. */
    static double tableSinh (double z) noexcept;

    /** Feedback resistance for a drive knob k: 51000 + 500000 k ohm. */
    static double feedbackResistance (double k) noexcept { return 51000.0 + 500000.0 * k; }

    /** One model-rate sample of two circuits at once (x.first() into a, x.second() into
        b), giving each exactly what tick gives it. */
    static CircuitLanes tickPair (Circuit& a, Circuit& b, CircuitLanes x) noexcept;

    const Circuit& getCircuit (int channel) const noexcept
    {
        unpack();
        return circuits[(size_t) (channel & 1)];
    }
    bool isRunning (int channel) const noexcept { return runner.isRunning (channel); }

    /** The constants of one tick at a rate, as doubles or as lane pairs. */
    template <typename V>
    struct TickConstants
    {
        V c1Norm, c1Feedback, c2Norm, c2Feedback; // first-order high-passes
        V invG, feedbackHistory;                   // feedback current
        V outB, outA1, outA2;                      // output coupling
        V capacitorScale, minusTwo, half, one, toneTap;
    };

    /** Both channels' running state and knobs side by side (lane = channel), used while
        the two run together at the model rate. */
    struct PairCircuit
    {
        CircuitLanes c1In, c1Out, c2In, c2Out, e1, i1, u1, u2, diodeCurrent1, diodeSlope1;
        CircuitLanes q1, q2, q3, r1, r2, r3, rp1, rp2, o1, o2;
        CircuitLanes inputGain, k, invRf, tc0, tm0, tm1, tb0, ta0, ta1, tc1, tInvB1, level, dryGain, mix;
        CircuitLanes currentGain, linear, wetGain, dryMix; // follow the knobs
        TickConstants<CircuitLanes> constants;             // those of the model rate
        std::array<int, 2> lastIterations { 0, 0 };
        std::array<bool, 2> lastSolveFailed { false, false };
    };

private:
    // The running state lives in `pair` while `packed`, else in `circuits`; the knobs
    // always live in `circuits`. getCircuit moves the state back, hence mutable.
    void unpack() const noexcept;

    CircuitParams& params;
    // drive, tone, level and mix as last given to the circuits (NaN: none yet)
    std::array<double, 4> knobsSet { std::nan (""), 0.0, 0.0, 0.0 };
    mutable std::array<Circuit, 2> circuits;
    mutable PairCircuit pair;
    mutable bool packed = false;
    CircuitChannelRunner runner;
};
} // namespace orvdsp
