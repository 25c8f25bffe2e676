#pragma once

#include "CircuitParams.h"
#include "CircuitChannelRunner.h"

#include <array>

namespace orvdsp
{
/** Circuit model of a 9-volt transistor distortion circuit, two channels, run at 192 kHz.

    Per channel: input coupling (two high-pass poles), a transistor stage solved as a
    state-space system whose two nonlinear currents are read from precomputed
    1001 x 1001 tables, a gain stage set by the drive knob, a diode-pair clipper read
    from a precomputed current table, a tone stage set by the tone knob and an output
    coupling. Host-rate samples go up to 192 kHz and back through SincResampler when
    the host rate differs. A channel runs while its input or last output exceeds 1e-12
    in magnitude; an idle channel outputs exactly 0.

    Record (not owned): t1 = tone (0.5..1), t2 = drive (0..1), t3 = level, t4 = mix;
    each is smoothed per host sample with d = 441 / host rate. The circuit always runs
    at 192 kHz; the record's mode, model-rate index and channel flags are not read.

    Construct off the audio thread: the shared tables (about 17 MB) are solved once per
    program on first construction (a fraction of a second), together with the quiescent
    point of the transistor stage that every circuit starts from, so waking a channel
    makes no thump. processSample runs on the audio thread and never allocates.
*/
class GrungeCircuit
{
public:
    static constexpr double modelRate = 192000.0;
    static constexpr int tableSize = 1001;
    static constexpr int diodeTableSize = 100001;
    static constexpr double activityThreshold = CircuitChannelRunner::activityThreshold;

    /** One channel's circuit state (initial values: the operating point at 9 V). */
    struct Circuit
    {
        // input coupling
        double xi1 = 0.0, xi2 = 0.0, ao1 = 0.0, ao2 = 0.0;
        // state-space stage
        double x0 = -0.655481753, x1 = -4.06590807, x2 = 4.72138982;
        double M = 0.0;
        double uPrev = 2.0960507e-6, vPrev = 0.00041921015;
        // gain stage (coefficients follow S)
        double S = 0.5, gi1 = 0.0, gi2 = 0.0, ho1 = 0.0, ho2 = 0.0;
        double gainD0 = 0.0, gainD1 = 1.0, gainC0 = 0.0, gainE2 = 0.0, gainInvC1 = 1.0;
        // diode stage
        double dA = 0.0, dB = 0.0, XPrev = 0.0, lPrev = 0.0;
        // tone stage (coefficients follow Q)
        double Q = 0.5, w1 = 0.0, w2 = 0.0, y1 = 0.0, y2 = 0.0;
        double toneB0 = 0.0, toneB1 = 0.0, toneB2 = 0.0;
        // output coupling
        double ri1 = 0.0, ri2 = 0.0, oo1 = 0.0, oo2 = 0.0;
        double level = 1.0, mix = 1.0;
        bool designed = false;
    };

    explicit GrungeCircuit (CircuitParams& params);

    /** One host-rate sample of both channels: inputs[c][0] -> outputs[c][0], c = 0, 1. */
    void processSample (const double* const* inputs, double* const* outputs) noexcept;

    /** Same as processSample with plain values. */
    void processSample (double in1, double in2, double& out1, double& out2) noexcept;

    /** Sets the gain knob S and the tone knob Q of a circuit and their coefficients. */
    static void setKnobs (Circuit& circuit, double gainKnob, double toneKnob) noexcept;

    /** One 192 kHz sample of one channel's circuit (rate is accepted for symmetry with
        the other models; the coefficients are those of 192 kHz). */
    static double tick (Circuit& circuit, double rate, double x) noexcept;

    /** Entries of the shared state-space tables U and V (1001 x 1001, row = pB step from
        -0.64 to 0.75, column = pA step from -10 to -0.5); indices are clamped. */
    static double tableU (int row, int column) noexcept;
    static double tableV (int row, int column) noexcept;

    /** The shared diode current table (100001 entries over p = -25..20). */
    static const double* diodeTable() noexcept;

    /** Bilinear read of U and V at (row, column) table coordinates; outside 0..1000 the
        border row or column is read (no extrapolation). */
    static void lookupCurrents (double row, double column, double& u, double& v) noexcept;

    /** The diode current l solving l = 5.04e-9 sinh((p - 232.9154458465151 l) / 0.0453). */
    static double solveDiode (double p) noexcept;

    /** The stage's currents (u, v) for the controls (pA, pB), solved directly (the rule
        the tables hold): a silicon transistor (Ebers-Moll, Is = 6.734e-15 A, forward
        gain 200, reverse gain 0.1, Vt = 27.2 mV) whose base-emitter voltage is
        pB - 55.2185 u - 26.0344 v and base-collector voltage pA - 29.1841 u + 4790.996 v;
        u is the base current, v the collector current. */
    static void solveStateSpace (double pA, double pB, double& u, double& v) noexcept;

    const Circuit& getCircuit (int channel) const noexcept { return circuits[(size_t) (channel & 1)]; }
    bool isRunning (int channel) const noexcept { return runner.isRunning (channel); }

private:
    CircuitParams& params;
    std::array<Circuit, 2> circuits;
    CircuitChannelRunner runner;
    double toneSource = -1.0, toneKnob = 0.5;
};
} // namespace orvdsp
