#pragma once

#include "CircuitParams.h"
#include "CircuitChannelRunner.h"
#include "CircuitLanes.h"

#include <array>
#include <cmath>

namespace orvdsp
{
/** Circuit model of a 9-volt transistor distortion circuit, two channels, run at 192 kHz.

    Per channel: input coupling (two high-pass poles), a transistor stage solved as a
    state-space system whose two nonlinear currents are read from precomputed
    1001 x 1001 tables, a gain stage set by the drive knob, a diode-pair clipper read
    from a precomputed current table, a tone stage set by the tone knob and an output
    coupling. Host-rate samples go up to 192 kHz and back through SincResampler when
    the host rate differs. A channel runs while its input or last output exceeds 1e-12
    in magnitude; an idle channel outputs exactly 0. While both channels run, their
    circuits tick side by side in SIMD lanes, each getting exactly what it gets alone.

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

    /** One 192 kHz sample of two circuits at once (x.first() into a, x.second() into b),
        giving each exactly what tick gives it. Both must have the same knobs. */
    static CircuitLanes tickPair (Circuit& a, Circuit& b, CircuitLanes x) noexcept;

    const Circuit& getCircuit (int channel) const noexcept
    {
        unpack();
        return circuits[(size_t) (channel & 1)];
    }
    bool isRunning (int channel) const noexcept { return runner.isRunning (channel); }

    /** Both channels' running state and knob coefficients side by side (lane = channel),
        used while the two are converted together. */
    struct PairCircuit
    {
        CircuitLanes xi1, xi2, ao1, ao2, x0, x1, x2, M, uPrev, vPrev, gi1, gi2, ho1, ho2;
        CircuitLanes dA, dB, XPrev, lPrev, w1, w2, y1, y2, ri1, ri2, oo1, oo2;
        CircuitLanes S, gainD0, gainD1, gainC0, gainE2, gainInvC1, toneB0, toneB1, toneB2, level, mix;
        CircuitLanes diodeDrive, levelGain, dryShare, wetShare; // follow S, level and mix
        std::array<CircuitLanes, 59> constants; // the tick's constants in both lanes
    };

    /** The pair's state copied from two circuits (knobs included) and back (state only). */
    static void pack (const Circuit& a, const Circuit& b, PairCircuit& pair) noexcept;
    static void unpack (const PairCircuit& pair, Circuit& a, Circuit& b) noexcept;

private:
    // The running state lives in `pair` while `packed`, else in `circuits`; the knobs
    // always live in `circuits`. getCircuit moves the state back, hence mutable.
    void unpack() const noexcept;

    CircuitParams& params;
    mutable std::array<Circuit, 2> circuits;
    mutable PairCircuit pair;
    mutable bool packed = false;
    CircuitChannelRunner runner;
    double toneSource = -1.0, toneKnob = 0.5;
    // drive, tone, level and mix as last given to the circuits (NaN: none yet)
    std::array<double, 4> knobsSet { std::nan (""), 0.0, 0.0, 0.0 };
};
} // namespace orvdsp
