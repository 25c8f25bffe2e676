#pragma once

#include "SampleRing.h"

#include <array>

namespace orvdsp
{
/** Right half of a Kaiser-windowed sinc (shape 6): 512 points per zero crossing over
    6 zero crossings. Entry i (0..3071) is sinc(i / 512) x w(i); one extra entry past
    the end holds 0, where the kernel ends. */
static constexpr int sincPointsPerCrossing = 512;
static constexpr int sincZeroCrossings = 6;
static constexpr int sincTableSize = sincPointsPerCrossing * sincZeroCrossings; // 3072
using SincTable = std::array<double, sincTableSize + 1>;

/** Fills a sinc table (call off the audio thread, e.g. when a circuit model is built). */
void fillSincTable (SincTable& table) noexcept;

/** Windowed-sinc rate conversion between two rings.

    Converts the inputCount newest samples of inputRing, starting at its base position
    (readPos), into output samples written to outputRing. ratio = output rate / input
    rate; phase (kept by the caller, initially 0) is the fractional input time of the
    next output sample. Returns the number of output samples written. The output lags
    the input by 6 input samples when converting up (ratio >= 1) and by ceil(6 / ratio)
    input samples when converting down, where the kernel is stretched by 1 / ratio and
    the sum scaled by ratio. Audio thread, no allocation.
*/
int resampleSinc (const SincTable& table, SampleRing& inputRing, SampleRing& outputRing,
                  double& phase, int inputCount, double ratio) noexcept;

/** Kernel weights of the last few output positions of one conversion, reused while the
    ratio and the fractional positions repeat (at 48 and 96 kHz they cycle through at
    most four values, so every position after the first few is a cache hit). */
struct SincKernelCache
{
    static constexpr int entries = 4;
    static constexpr int maxTaps = 256;

    struct Entry
    {
        double ratio = -1.0, fraction = -1.0;
        int leftTaps = 0, rightTaps = 0;
        alignas (16) std::array<double, maxTaps> weights {};
    };

    std::array<Entry, entries> slots {};
    int next = 0; // slot replaced next
};

/** resampleSinc keeping its kernel weights in a cache owned by the caller. */
int resampleSinc (const SincTable& table, SampleRing& inputRing, SampleRing& outputRing,
                  double& phase, int inputCount, double ratio, SincKernelCache& cache) noexcept;

/** Kernel weights of every fractional position one conversion visits when the ratio is
    a fraction of two small whole numbers (dt = 1 / ratio = advance / phases): output
    positions are then kept exactly in units of 1 / phases and repeat with that period,
    so each position's weights are computed once, on its first visit (e.g. 640 up and
    147 down positions between 44.1 and 192 kHz). Plain data owned by one resampler,
    audio thread only, never allocates. */
struct SincPhaseBank
{
    static constexpr int maxPhases = 1280;    // 44.1 or 22.05 kHz against 384 or 192 kHz
    static constexpr int maxWeights = 16384;

    /** Sets the bank up for converting at inRate -> outRate with every position shifted
        by offset (0 <= offset < 1 / phases input samples), reusing it when nothing
        changed. False, leaving the bank unusable, unless both rates are whole numbers
        whose period and kernel fit. */
    bool setUp (const SincTable& table, double inRate, double outRate, double offset = 0.0) noexcept;
    bool isUsable() const noexcept { return phases > 0; }

    const SincTable* table = nullptr;
    double inRate = -1.0, outRate = -1.0;
    double offset = 0.0;  // fraction added to every position, input samples
    double ratio = 0.0;   // outRate / inRate
    int advance = 0;      // phase units per output sample
    int phases = 0;       // phase units per input sample (0 = unusable)
    int stride = 0;       // weights held per position
    int zeroCrossings = 0;                  // input-side kernel reach
    double kernelStep = 0.0, scale = 0.0;   // table step per input sample, output scale
    std::array<short, maxPhases> leftTaps {}, totalTaps {}; // totalTaps < 0: not computed yet
    alignas (16) std::array<double, maxWeights> weights {};
};

/** resampleSinc with exact positions from a set-up bank: the next output's input time
    from inputRing's base is position / bank.phases + bank.offset (position kept by the
    caller, initially 0). Gives resampleSinc's output up to float rounding. Audio thread. */
int resampleSincPhased (const SincTable& table, SampleRing& inputRing, SampleRing& outputRing,
                        int& position, int inputCount, SincPhaseBank& bank) noexcept;

/** resampleSincPhased for two channels sharing one bank and position (their rings may
    stand at different places but hold the same number of samples): each channel's
    output is bit-identical to converting it alone. Audio thread. */
int resampleSincPhasedPair (const SincTable& table, SampleRing& inputA, SampleRing& inputB,
                            SampleRing& outputA, SampleRing& outputB,
                            int& position, int inputCount, SincPhaseBank& bank) noexcept;

/** One channel's round trip from the host rate to a circuit's model rate and back:
    an input, up, down and output ring with an up and a down phase.

    process() writes one host sample, converts it up, runs the circuit (any callable
    double(double)) on each new model-rate sample, converts the results down and
    returns one host-rate sample. When the down conversion has produced nothing yet the
    same input sample is fed again (at most maxFeeds times; then 0 is returned). The
    whole trip lags the input by about 12 host samples (exactly 12 at 48 kHz).

    At whole-number rates whose period fits a SincPhaseBank the positions are kept exactly
    and every position's kernel weights are computed once (the phases are mirrored into
    upPhase / downPhase); other rates use the kernel caches.

    Rings and phases start at zero and are never reset. Audio thread only; no allocation.
*/
class SincResampler
{
public:
    static constexpr int maxFeeds = 8;

    template <typename Circuit>
    double process (const SincTable& table, double x, double hostRate, double modelRate, Circuit&& circuit) noexcept
    {
        if (! (hostRate > 0.0 && modelRate > 0.0))
            return 0.0;

        if (hostRate != phasedHostRate || modelRate != phasedModelRate || &table != upBank.table)
            setUpPhased (table, hostRate, modelRate);
        pairedWith = nullptr;

        if (phased)
        {
            for (int feed = 0; feed < maxFeeds; ++feed)
            {
                input.write (x);
                const int n = resampleSincPhased (table, input, up, upPosition, 1, upBank);

                for (int i = 0; i < n; ++i)
                    down.write (circuit (up.read()));

                resampleSincPhased (table, down, output, downPosition, down.available(), downBank);

                if (output.hasSample())
                {
                    mirrorPhases();
                    return output.read();
                }
            }

            mirrorPhases();
            return 0.0;
        }

        const double upRatio = modelRate / hostRate;
        const double downRatio = hostRate / modelRate;

        for (int feed = 0; feed < maxFeeds; ++feed)
        {
            input.write (x);
            const int n = resampleSinc (table, input, up, upPhase, 1, upRatio, upCache);

            for (int i = 0; i < n; ++i)
                down.write (circuit (up.read()));

            resampleSinc (table, down, output, downPhase, down.available(), downRatio, downCache);

            if (output.hasSample())
                return output.read();
        }

        return 0.0;
    }

    /** Runs a and b together when both use exact positions and are in lockstep:
        circuit (sa, sb, ya, yb) runs one model-rate sample of both. Each channel's result is bit-identical to its
        own process(). Lockstep means equal positions and equal fill of each ring (the
        rings themselves may stand anywhere). False, touching nothing but the rate set-up,
        when the two are not in lockstep; the caller then runs them one by one. */
    template <typename PairCircuit>
    static bool processPair (SincResampler& a, SincResampler& b, const SincTable& table,
                             double xa, double xb, double& ya, double& yb,
                             double hostRate, double modelRate, PairCircuit&& circuit) noexcept
    {
        if (! (hostRate > 0.0 && modelRate > 0.0))
            return false;

        for (auto* r : { &a, &b })
            if (hostRate != r->phasedHostRate || modelRate != r->phasedModelRate || &table != r->upBank.table)
                r->setUpPhased (table, hostRate, modelRate);

        // Two that ran together last time and nothing else since are still in lockstep.
        const bool stillTogether = a.pairedWith == &b && b.pairedWith == &a;
        if (! a.phased || ! b.phased || ! (stillTogether || a.inLockstepWith (b)))
            return false;
        a.pairedWith = &b;
        b.pairedWith = &a;

        for (int feed = 0; feed < maxFeeds; ++feed)
        {
            a.input.write (xa);
            b.input.write (xb);
            const int n = resampleSincPhasedPair (table, a.input, b.input, a.up, b.up, a.upPosition, 1, a.upBank);

            for (int i = 0; i < n; ++i)
            {
                double da = 0.0, db = 0.0;
                circuit (a.up.read(), b.up.read(), da, db);
                a.down.write (da);
                b.down.write (db);
            }

            resampleSincPhasedPair (table, a.down, b.down, a.output, b.output, a.downPosition, a.down.available(), a.downBank);
            b.upPosition = a.upPosition;
            b.downPosition = a.downPosition;

            if (a.output.hasSample())
            {
                a.mirrorPhasesTo (b);
                ya = a.output.read();
                yb = b.output.read();
                return true;
            }
        }

        a.mirrorPhasesTo (b);
        ya = 0.0;
        yb = 0.0;
        return true;
    }

    SampleRing input, up, down, output;
    // The partner of the last processPair, while neither has run alone or been set up for
    // new rates since (code that moves the rings or positions directly must reset it).
    const SincResampler* pairedWith = nullptr;
    double upPhase = 0.0;
    double downPhase = 0.0;
    SincKernelCache upCache, downCache;

    // Exact-position conversion, used whenever both banks can be set up for the rates.
    SincPhaseBank upBank, downBank;
    int upPosition = 0, downPosition = 0;
    bool phased = false;
    double phasedHostRate = -1.0, phasedModelRate = -1.0;

private:
    static bool sameRing (const SampleRing& x, const SampleRing& y) noexcept
    {
        return x.available() == y.available();
    }

    bool inLockstepWith (const SincResampler& o) const noexcept
    {
        return upPosition == o.upPosition && downPosition == o.downPosition
            && upBank.offset == o.upBank.offset && downBank.offset == o.downBank.offset
            && upBank.phases == o.upBank.phases && downBank.phases == o.downBank.phases
            && sameRing (input, o.input) && sameRing (up, o.up)
            && sameRing (down, o.down) && sameRing (output, o.output);
    }

    void mirrorPhases() noexcept
    {
        upPhase = (double) upPosition / (double) upBank.phases + upBank.offset;
        downPhase = (double) downPosition / (double) downBank.phases + downBank.offset;
    }

    // Both of a pair in lockstep: same positions and offsets, so the same phases.
    void mirrorPhasesTo (SincResampler& other) noexcept
    {
        mirrorPhases();
        other.upPhase = upPhase;
        other.downPhase = downPhase;
    }

    /** Sets both banks up for new rates and carries the phases over. */
    void setUpPhased (const SincTable& table, double hostRate, double modelRate) noexcept;
};
} // namespace orvdsp
