/*
 * Converts sample rates by weighting a run of input samples with a tabulated windowed sinc for
 * each output sample. fillSincTable has to fill the table before any conversion. convert then
 * keeps its place as a floating-point phase, with an optional small weight cache, while the phased
 * functions count whole phase units and take weights from a SincPhaseBank that setUp has accepted.
 * Both routes share computeWeights and dot, and fall back on directSum when no stored weights are
 * available. A call moves the input read position on by inputCount but leaves the older samples in
 * the ring, since later outputs still read them.
 */
#include "SincResampler.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orvdsp
{
namespace
{
    constexpr double pi = 3.14159265359;

    // Power series of the modified Bessel function I0 of 2u, cut after ten terms.
    double besselSeries (double u) noexcept
    {
        // term holds u^k / k! and the series adds its square, so each step needs just one
        // multiplication by u / k. For u = 3 the terms run 1, 3, 4.5, 4.5 and then shrink.
        double sum = 0.0, term = 1.0;
        for (int k = 0; k < 10; ++k)
        {
            if (k > 0)
                term *= u / (double) k;
            sum += term * term;
        }
        return sum;
    }
} // namespace

void fillSincTable (SincTable& table) noexcept
{
    // Tied to the 3.0 in the loop and to the ten-term cut; changing either needs a new value here.
    const double norm = 67.23412119339922; // besselSeries (3), so the window is 1 at 0
    for (int i = 0; i < sincTableSize; ++i)
    {
        const double t = (double) i / (double) sincPointsPerCrossing;
        // Entry 0 takes the limit of sin (x) / x, which would otherwise be 0 / 0.
        const double sinc = i == 0 ? 1.0 : std::sin (pi * t) / (pi * t);
        const double r = (double) i / (double) sincTableSize;
        // r stays below 1, so the root is real. The window falls from 1 to about 0.015 at the last
        // entry, not quite to 0.
        const double window = besselSeries (3.0 * std::sqrt (1.0 - r * r)) / norm;
        table[(size_t) i] = sinc * window;
    }
    // Interpolation reads entry j + 1, and j can be 3071, so this extra entry must exist.
    table[(size_t) sincTableSize] = 0.0;
}

namespace
{
    inline double kernelAt (const double* kernel, double s) noexcept
    {
        // Needs 0 <= s < sincTableSize. For s = 256.25 the result lies a quarter of the way from
        // entry 256 to entry 257.
        const int j = (int) s;
        const double g = s - (double) j;
        return kernel[j] + (kernel[j + 1] - kernel[j]) * g;
    }

    constexpr int maxWeightTaps = 256; // longest kernel computeWeights will build

    // Taps of one wing: the count of m >= 0 with s0 + m x step < end.
    inline int wingTaps (double s0, double step, double end) noexcept
    {
        // Written as a negation so that a NaN start also gives no taps.
        if (! (s0 < end))
            return 0;
        // The quotient is only a first guess: it may be rounded, and it misses the tap at m = 0.
        // The two loops settle it with the same comparison that defines the wing. With s0 = 256,
        // step = 512 and end = 3072 the guess is 5, and since 256 + 5 x 512 = 2816 is still below
        // the end, the count becomes 6.
        int n = (int) ((end - s0) / step);
        while (n > 0 && ! (s0 + (double) (n - 1) * step < end))
            --n;
        while (s0 + (double) n * step < end)
            ++n;
        return n;
    }

    // Weights of one output position in ring order from the oldest tap: the left wing
    // (s = step f + m step, reaching back from the centre's left neighbour) reversed,
    // then the right wing (s = step (1 - f) + m step). False when they do not fit.
    bool computeWeights (const double* kernel, double step, double f, double* w, int capacity, int& leftTaps, int& rightTaps) noexcept
    {
        const double end = (double) sincTableSize;
        const double sL = step * f, sR = step * (1.0 - f);
        const int nL = wingTaps (sL, step, end), nR = wingTaps (sR, step, end);
        // Tested before anything is written: capacity protects the caller's array, maxWeightTaps
        // the local ones below. On failure w and both counts keep their old values.
        if (nL + nR > capacity || nL + nR > maxWeightTaps)
            return false;

        const int intStep = (int) step;

        // True for every up conversion (step 512) and for some down conversions, such as ratio
        // 0.25 with step 128. Adding whole steps leaves the fraction unchanged, so one gL and one
        // gR serve all taps.
        if ((double) intStep == step)
        {
            // Whole-number step: every tap of a wing shares one fraction.
            const int jL = (int) sL, jR = (int) sR;
            const double gL = sL - (double) jL, gR = sR - (double) jR;
            for (int m = 0; m < nL; ++m)
            {
                // m = 0 is the tap nearest the centre and goes to w[nL - 1]; the right wing starts
                // at w[nL]. The weights then line up with consecutive ring samples.
                const double* k = kernel + jL + m * intStep;
                w[nL - 1 - m] = k[0] + (k[1] - k[0]) * gL;
            }
            for (int m = 0; m < nR; ++m)
            {
                const double* k = kernel + jR + m * intStep;
                w[nL + m] = k[0] + (k[1] - k[0]) * gR;
            }
        }
        else
        {
            // Positions, table indices and fractions first (independent per tap, so the
            // compiler can vectorise them), then the table reads.
            alignas (16) double pos[maxWeightTaps];
            alignas (16) int index[maxWeightTaps];
            for (int m = 0; m < nL; ++m)
                pos[m] = sL + (double) m * step;
            for (int m = 0; m < nR; ++m)
                pos[nL + m] = sR + (double) m * step;
            const int total = nL + nR;
            for (int m = 0; m < total; ++m)
                index[m] = (int) pos[m];
            // From here pos holds the interpolation fraction instead of the table position.
            for (int m = 0; m < total; ++m)
                pos[m] -= (double) index[m];
            for (int m = 0; m < nL; ++m)
            {
                const double* k = kernel + index[m];
                w[nL - 1 - m] = k[0] + (k[1] - k[0]) * pos[m];
            }
            // The right wing already runs from older to newer samples, so it is stored without
            // reversal.
            for (int m = nL; m < total; ++m)
            {
                const double* k = kernel + index[m];
                w[m] = k[0] + (k[1] - k[0]) * pos[m];
            }
        }

        leftTaps = nL;
        rightTaps = nR;
        return true;
    }

    bool computeWeights (const double* kernel, double step, double f, SincKernelCache::Entry& c) noexcept
    {
        return computeWeights (kernel, step, f, c.weights.data(), SincKernelCache::maxTaps, c.leftTaps, c.rightTaps);
    }

    const SincKernelCache::Entry* findWeights (const double* kernel, double step, double ratio, double f, SincKernelCache& cache) noexcept
    {
        // Exact comparison is intended: a fraction that differs in its last bit is computed
        // afresh. The table is not part of the key, so a cache belongs with one table. Empty slots
        // hold ratio -1, which convert never asks for.
        for (const auto& e : cache.slots)
            if (e.ratio == ratio && e.fraction == f)
                return &e;

        // Slots are replaced in turn, whether or not they were hit lately, so the returned pointer
        // holds good only until its slot comes round again.
        auto& e = cache.slots[(size_t) cache.next];
        cache.next = (cache.next + 1) % SincKernelCache::entries;
        if (! computeWeights (kernel, step, f, e))
        {
            // The slot's old key must go, and the null return sends the caller to directSum.
            e.ratio = -1.0;
            return nullptr;
        }
        e.ratio = ratio;
        e.fraction = f;
        return &e;
    }

    // Under SSE2 w must be 16-byte aligned, while x may start at any ring position. The two builds
    // add their partial sums in different orders, so their results can differ in the last bits.
    inline double dot (const double* w, const double* x, int n) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        __m128d acc0 = _mm_setzero_pd(), acc1 = _mm_setzero_pd();
        for (; i + 4 <= n; i += 4)
        {
            acc0 = _mm_add_pd (acc0, _mm_mul_pd (_mm_load_pd (w + i), _mm_loadu_pd (x + i)));
            acc1 = _mm_add_pd (acc1, _mm_mul_pd (_mm_load_pd (w + i + 2), _mm_loadu_pd (x + i + 2)));
        }
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, _mm_add_pd (acc0, acc1));
        double sum = lanes[0] + lanes[1];
#else
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (; i + 4 <= n; i += 4)
        {
            s0 += w[i] * x[i];
            s1 += w[i + 1] * x[i + 1];
            s2 += w[i + 2] * x[i + 2];
            s3 += w[i + 3] * x[i + 3];
        }
        double sum = (s0 + s1) + (s2 + s3);
#endif
        // Takes the 0 to 3 taps left over: 11 taps make two rounds of four and three single steps.
        for (; i < n; ++i)
            sum += w[i] * x[i];
        return sum;
    }

    // dot() of one weight run against two channels, each lane in dot()'s own order.
    inline void dotPair (const double* w, const double* xa, const double* xb, int n, double& sa, double& sb) noexcept
    {
#if defined(__SSE2__)
        // The grouping and order of additions must stay the same as in dot(), or a paired channel
        // would no longer match one converted alone bit for bit.
        int i = 0;
        __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd(), b0 = _mm_setzero_pd(), b1 = _mm_setzero_pd();
        for (; i + 4 <= n; i += 4)
        {
            const __m128d w0 = _mm_load_pd (w + i), w1 = _mm_load_pd (w + i + 2);
            a0 = _mm_add_pd (a0, _mm_mul_pd (w0, _mm_loadu_pd (xa + i)));
            a1 = _mm_add_pd (a1, _mm_mul_pd (w1, _mm_loadu_pd (xa + i + 2)));
            b0 = _mm_add_pd (b0, _mm_mul_pd (w0, _mm_loadu_pd (xb + i)));
            b1 = _mm_add_pd (b1, _mm_mul_pd (w1, _mm_loadu_pd (xb + i + 2)));
        }
        const __m128d a = _mm_add_pd (a0, a1), b = _mm_add_pd (b0, b1);
        // Adds the low and high lanes of each channel, as dot() does with lanes[0] + lanes[1],
        // leaving a's sum in the low lane and b's in the high one.
        __m128d sum = _mm_add_pd (_mm_unpacklo_pd (a, b), _mm_unpackhi_pd (a, b)); // (a, b)
        for (; i < n; ++i)
            sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (w[i]), _mm_set_pd (xb[i], xa[i])));
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, sum);
        sa = lanes[0];
        sb = lanes[1];
#else
        sa = dot (w, xa, n);
        sb = dot (w, xb, n);
#endif
    }

    // The plain per-tap form, for kernels too long for the cache (very low output rates).
    double directSum (const double* kernel, const SampleRing& ring, int centre, double step, double f) noexcept
    {
        const double end = (double) sincTableSize;
        double sum = 0.0;
        int k = centre;
        // Left wing: starts at the centre and walks back to older samples. ring.at() wraps k, so
        // it may go negative.
        for (double s = step * f; s < end; s += step, --k)
            sum += kernelAt (kernel, s) * ring.at (k);
        k = centre + 1;
        for (double s = step * (1.0 - f); s < end; s += step, ++k)
            sum += kernelAt (kernel, s) * ring.at (k);
        return sum;
    }
} // namespace

namespace
{
    // Input-side zero crossings, table step per input sample and output scale of a ratio:
    // converting down stretches the kernel by 1 / ratio and scales the sum by ratio.
    struct KernelShape
    {
        int zeroCrossings;
        double step, scale;
    };

    // For ratio 0.25 this gives 24 zero crossings, step 128 and scale 0.25: four times as many
    // taps contribute, and the scale brings the level back.
    KernelShape kernelShape (double ratio) noexcept
    {
        if (ratio >= 1.0)
            return { sincZeroCrossings, (double) sincPointsPerCrossing, 1.0 };
        return { (int) std::ceil ((double) sincZeroCrossings / ratio), (double) sincPointsPerCrossing * ratio, ratio };
    }

    // Whole number of a rate, or 0 when it is not one (or out of range).
    long long wholeRate (double rate) noexcept
    {
        // NaN fails the range test and gives 0, so the cast below only sees whole numbers from 1
        // to ten million.
        if (! (rate >= 1.0 && rate <= 1.0e7) || rate != std::floor (rate))
            return 0;
        return (long long) rate;
    }

    long long greatestCommonDivisor (long long a, long long b) noexcept
    {
        // Euclid's method; for 44100 and 192000 it gives 300, leaving 147 and 640.
        while (b != 0)
        {
            const long long r = a % b;
            a = b;
            b = r;
        }
        return a;
    }

    int convert (const SincTable& table, SampleRing& inputRing, SampleRing& outputRing,
                 double& phase, int inputCount, double ratio, SincKernelCache* cache) noexcept
    {
        // An unusable ratio or a negative count returns before the ring or the phase is touched.
        if (! (ratio > 0.0) || ! std::isfinite (ratio) || inputCount < 0)
            return 0;

        const auto shape = kernelShape (ratio);
        const int zc = shape.zeroCrossings;
        const double step = shape.step;
        const double scale = shape.scale;
        const double dt = 1.0 / ratio;
        const double* kernel = table.data();
        const int base = inputRing.readPos;

        double t = std::isfinite (phase) && phase >= 0.0 ? phase : 0.0;
        int n = 0;

        // t is the input time of the next output, counted from base. At ratio 4 and phase 0, one
        // input sample yields outputs at 0, 0.25, 0.5 and 0.75.
        while (t < (double) inputCount)
        {
            const int e = (int) t;
            const double f = t - (double) e;
            // Standing zc samples back keeps the right wing from reaching past base + e, the
            // newest sample this output may use.
            const int centre = base + e - zc; // the left wing's first tap
            double sum;

            // A null cache and a kernel with too many taps both end in directSum.
            if (const auto* w = cache != nullptr ? findWeights (kernel, step, ratio, f, *cache) : nullptr)
                sum = dot (w->weights.data(), inputRing.window (centre - w->leftTaps + 1), w->leftTaps + w->rightTaps);
            else
                sum = directSum (kernel, inputRing, centre, step, f);

            outputRing.write (sum * scale);
            ++n;
            t += dt;
        }

        inputRing.readPos = (base + inputCount) & SampleRing::mask;
        // Can exceed 1 when converting down: at ratio 0.25 an output at time 0 moves t to 4, one
        // input sample leaves phase 3, and the next three calls of one sample write nothing.
        phase = t - (double) inputCount;
        return n;
    }
} // namespace

bool SincPhaseBank::setUp (const SincTable& t, double in, double out, double shift) noexcept
{
    // A refused set-up is remembered too, so asking again with the same values returns false
    // without repeating the work.
    if (&t == table && in == inRate && out == outRate && shift == offset)
        return isUsable();

    table = &t;
    inRate = in;
    outRate = out;
    offset = shift;
    // Marks the bank unusable until every check below has passed.
    phases = 0;

    const long long a = wholeRate (in), b = wholeRate (out);
    if (a == 0 || b == 0)
        return false;

    // dt = in / out = advance / phases in lowest terms.
    const long long g = greatestCommonDivisor (a, b);
    // From 44100 to 192000 Hz, p = 147 and q = 640: each output moves on by 147/640 of an input
    // sample.
    const long long p = a / g, q = b / g;
    ratio = out / in;
    const auto shape = kernelShape (ratio);
    // A wing starting at s >= 0 holds at most ceil (3072 / step) taps.
    const long long taps = 2 * (long long) std::ceil ((double) sincTableSize / shape.step);

    // The shift limit keeps k / q + offset below 1 even for the last position, so the fraction
    // never spills into the next sample.
    if (q > maxPhases || p > 1000000 || taps > maxWeightTaps || q * taps > maxWeights
        || ! (shift >= 0.0 && shift * (double) q < 1.0))
        return false;

    advance = (int) p;
    stride = (int) taps;
    zeroCrossings = shape.zeroCrossings;
    kernelStep = shape.step;
    scale = shape.scale;
    // Old weights may stay in the array; a negative count makes phaseWeights compute the row again
    // before use.
    for (int i = 0; i < (int) q; ++i)
        totalTaps[(size_t) i] = -1;
    phases = (int) q;
    return true;
}

namespace
{
// The weights of kernel position k, computed on its first visit (no allocation: the
// bank's storage is sized when it is set up).
const double* phaseWeights (SincPhaseBank& bank, const double* kernel, int k) noexcept
{
    // stride is even, so each row starts on a 16-byte boundary, as the aligned loads in dot()
    // need.
    double* w = bank.weights.data() + (size_t) k * (size_t) bank.stride;
    // If the weights do not fit, the count stays negative and callers must test it before using
    // the returned row.
    if (bank.totalTaps[(size_t) k] < 0)
    {
        int nL = 0, nR = 0;
        if (computeWeights (kernel, bank.kernelStep, (double) k / (double) bank.phases + bank.offset, w, bank.stride, nL, nR))
        {
            bank.leftTaps[(size_t) k] = (short) nL;
            bank.totalTaps[(size_t) k] = (short) (nL + nR);
        }
    }
    return w;
}

// Moves an exact position e q + k on by one output step.
void advancePosition (int& e, int& k, int advanceWhole, int advancePart, int q) noexcept
{
    // k and advancePart are both below q, so one subtraction is enough. With q = 147 and an
    // advance of 640 (4 whole, 52 over), k = 100 becomes 5 and e grows by 5.
    e += advanceWhole;
    k += advancePart;
    if (k >= q)
    {
        k -= q;
        ++e;
    }
}
} // namespace

int resampleSincPhased (const SincTable& table, SampleRing& inputRing, SampleRing& outputRing,
                        int& position, int inputCount, SincPhaseBank& bank) noexcept
{
    if (! bank.isUsable() || inputCount < 0)
        return 0;

    const double* kernel = table.data();
    const int base = inputRing.readPos;
    const int q = bank.phases;
    const int pos0 = position >= 0 ? position : 0;
    const int advanceWhole = bank.advance / q, advancePart = bank.advance - advanceWhole * q;
    int e = pos0 / q, k = pos0 - e * q; // position = e q + k
    int n = 0;

    // With q = 640, an advance of 147 and position 0, one input sample gives outputs at 0, 147,
    // 294, 441 and 588; the next, 735, is returned as position 95.
    while (e < inputCount)
    {
        const int centre = base + e - bank.zeroCrossings; // the left wing's first tap
        const double* w = phaseWeights (bank, kernel, k);
        double sum;

        if (bank.totalTaps[(size_t) k] >= 0)
            sum = dot (w, inputRing.window (centre - bank.leftTaps[(size_t) k] + 1), bank.totalTaps[(size_t) k]);
        else
            sum = directSum (kernel, inputRing, centre, bank.kernelStep, (double) k / (double) q + bank.offset);

        outputRing.write (sum * bank.scale);
        ++n;
        advancePosition (e, k, advanceWhole, advancePart, q);
    }

    inputRing.readPos = (base + inputCount) & SampleRing::mask;
    // Never negative, as the loop ends with e at or beyond inputCount.
    position = (e - inputCount) * q + k;
    return n;
}

int resampleSincPhasedPair (const SincTable& table, SampleRing& inputA, SampleRing& inputB,
                            SampleRing& outputA, SampleRing& outputB,
                            int& position, int inputCount, SincPhaseBank& bank) noexcept
{
    if (! bank.isUsable() || inputCount < 0)
        return 0;

    const double* kernel = table.data();
    // May be negative; window() and at() wrap the sum.
    const int base = inputA.readPos, shiftB = inputB.readPos - inputA.readPos; // B's ring index of A's
    const int q = bank.phases;
    const int pos0 = position >= 0 ? position : 0;
    const int advanceWhole = bank.advance / q, advancePart = bank.advance - advanceWhole * q;
    int e = pos0 / q, k = pos0 - e * q;
    int n = 0;

    while (e < inputCount)
    {
        const int centre = base + e - bank.zeroCrossings;
        const double* w = phaseWeights (bank, kernel, k);
        double sumA, sumB;

        if (bank.totalTaps[(size_t) k] >= 0)
        {
            const int start = centre - bank.leftTaps[(size_t) k] + 1;
            // Both channels share the row of weights and differ only in where their window starts.
            dotPair (w, inputA.window (start), inputB.window (start + shiftB), bank.totalTaps[(size_t) k], sumA, sumB);
        }
        else
        {
            const double f = (double) k / (double) q + bank.offset;
            sumA = directSum (kernel, inputA, centre, bank.kernelStep, f);
            sumB = directSum (kernel, inputB, centre + shiftB, bank.kernelStep, f);
        }

        outputA.write (sumA * bank.scale);
        outputB.write (sumB * bank.scale);
        ++n;
        advancePosition (e, k, advanceWhole, advancePart, q);
    }

    inputA.readPos = (base + inputCount) & SampleRing::mask;
    inputB.readPos = (base + shiftB + inputCount) & SampleRing::mask;
    position = (e - inputCount) * q + k;
    return n;
}

void SincResampler::setUpPhased (const SincTable& table, double hostRate, double modelRate) noexcept
{
    // The floating phases are read here but not changed, so when the banks cannot be used the
    // cached route carries on from the same place.
    phasedHostRate = hostRate;
    phasedModelRate = modelRate;
    // Positions are about to change, so the next processPair has to compare both resamplers in
    // full.
    pairedWith = nullptr;

    // The present phases carry over exactly: whole phase units go to the positions, the
    // rest becomes the banks' offsets.
    const auto split = [] (double phase, long long phases, int& position, double& offset) {
        // A phase of 0.25 with 147 phases is 36.75 units: position 36 and offset 0.75 / 147. A
        // NaN, infinite or negative phase counts as 0.
        const double units = (std::isfinite (phase) && phase > 0.0 ? phase : 0.0) * (double) phases;
        const double whole = std::floor (units);
        position = (int) whole;
        offset = (units - whole) / (double) phases;
    };

    phased = false;
    // With at most ten million phases per sample, the limit of 64 keeps the positions within an
    // int.
    if (! (hostRate > 0.0 && modelRate > 0.0) || upPhase > 64.0 || downPhase > 64.0)
        return;

    const long long a = wholeRate (hostRate), b = wholeRate (modelRate);
    if (a == 0 || b == 0)
        return;
    const long long g = greatestCommonDivisor (a, b);

    double upOffset = 0.0, downOffset = 0.0;
    split (upPhase, b / g, upPosition, upOffset);
    split (downPhase, a / g, downPosition, downOffset);
    // Both directions must be accepted; a single usable bank is not enough.
    phased = upBank.setUp (table, hostRate, modelRate, upOffset)
          && downBank.setUp (table, modelRate, hostRate, downOffset);
}

int resampleSinc (const SincTable& table, SampleRing& inputRing, SampleRing& outputRing,
                  double& phase, int inputCount, double ratio) noexcept
{
    // Without a cache every output goes through directSum.
    return convert (table, inputRing, outputRing, phase, inputCount, ratio, nullptr);
}

int resampleSinc (const SincTable& table, SampleRing& inputRing, SampleRing& outputRing,
                  double& phase, int inputCount, double ratio, SincKernelCache& cache) noexcept
{
    return convert (table, inputRing, outputRing, phase, inputCount, ratio, &cache);
}
} // namespace orvdsp
