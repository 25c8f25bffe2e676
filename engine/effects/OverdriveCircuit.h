#pragma once

#include "CircuitParams.h"
#include "CircuitChannelRunner.h"

#include <array>

namespace orvdsp
{
/** Circuit model of an op-amp overdrive, two channels, run at 192 kHz.

    Per channel: input gain 1.5 and two coupling high-passes, the feedback current of
    the non-inverting stage, the feedback network (resistor set by the drive knob,
    capacitor, anti-parallel diodes) solved per sample by a secant-Newton iteration
    (capped at maxIterations; a failed solve keeps the linear prediction), a third-order
    tone network with two knobs, and an output coupling. Host-rate samples go up to
    192 kHz and back through SincResampler when the host rate differs. A channel runs
    while its input or last output exceeds 1e-12 in magnitude; an idle channel outputs
    exactly 0.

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
        double prediction = 0.0, u1 = 0.0, u2 = 0.0;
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

    const Circuit& getCircuit (int channel) const noexcept { return circuits[(size_t) (channel & 1)]; }
    bool isRunning (int channel) const noexcept { return runner.isRunning (channel); }

private:
    CircuitParams& params;
    std::array<Circuit, 2> circuits;
    CircuitChannelRunner runner;
};
} // namespace orvdsp
