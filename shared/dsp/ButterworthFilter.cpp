/*
 * Filters float audio through second-order Butterworth low-pass or high-pass sections that keep
 * their history in double precision. A block runs through one section, or through two in series on
 * two or four channels at once. Each entry point first moves the cutoff one step and redesigns the
 * coefficients if needed, then holds them for the whole block. The history carries over from block
 * to block, and the SSE2 lanes load it and store it back, so the different paths can follow one
 * another. prepare sets the rate that the design depends on, so it comes before processing.
 */
#include "ButterworthFilter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// These constants feed the coefficients directly; more digits would slightly change the output.
constexpr double sqrtTwo = 1.41421356237;
constexpr float pi = 3.1415927f;
constexpr double glideSeconds = 0.01;

/** Whether a new cutoff counts as the current glide target (so it neither restarts
    nor shortens a glide). */
bool sameCutoff (float a, float b) noexcept
{
    // Infinity minus infinity is NaN, so non-finite values are compared directly: equal infinities
    // match and NaN matches nothing.
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    // The margin scales with the values: near 1000 Hz it is about 0.00012 Hz, enough for
    // neighbouring floats to match. The fixed minimum covers values at or next to zero, where the
    // scaled margin vanishes.
    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

// Comparing with 0.0 would not tell +0 from -0; in the bits, only +0 is all zeros.
std::uint64_t bitsOf (double v) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

/** Every sample is +0 (not -0). */
bool isPositiveZero (const float* x, int n) noexcept
{
    // Any set bit in any sample survives the OR, so one test at the end covers the block.
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t b;
        std::memcpy (&b, x + i, sizeof b);
        bits |= b;
    }
    return bits == 0u;
}

#if defined(__SSE2__)
/** Two sections side by side, one per lane, each lane the arithmetic of process. */
struct SectionLanes
{
    __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;

    // f goes to the low lane and g to the high one, an order store relies on. The state is a copy,
    // so the filters' own fields are out of date until store runs.
    SectionLanes (const ButterworthFilter& f, const ButterworthFilter& g) noexcept
        : b0 (_mm_setr_pd (f.b0, g.b0)), b1 (_mm_setr_pd (f.b1, g.b1)), b2 (_mm_setr_pd (f.b2, g.b2)),
          a1 (_mm_setr_pd (f.a1, g.a1)), a2 (_mm_setr_pd (f.a2, g.a2)),
          x1 (_mm_setr_pd (f.x1, g.x1)), x2 (_mm_setr_pd (f.x2, g.x2)), y1 (_mm_setr_pd (f.y1, g.y1)), y2 (_mm_setr_pd (f.y2, g.y2))
    {
    }

    __m128d tick (__m128d x) noexcept
    {
        // The terms are summed in the same order as in runSection; regrouping them would change
        // the rounding.
        const __m128d y = _mm_sub_pd (_mm_sub_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, x), _mm_mul_pd (b1, x1)), _mm_mul_pd (b2, x2)),
                                                  _mm_mul_pd (a1, y1)),
                                      _mm_mul_pd (a2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    static double low (__m128d v) noexcept { return _mm_cvtsd_f64 (v); }
    static double high (__m128d v) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    void store (ButterworthFilter& f, ButterworthFilter& g) const noexcept
    {
        f.x0 = f.x1 = low (x1);
        g.x0 = g.x1 = high (x1);
        f.x2 = low (x2);
        g.x2 = high (x2);
        f.y0 = f.y1 = low (y1);
        g.y0 = g.y1 = high (y1);
        f.y2 = low (y2);
        g.y2 = high (y2);
    }
};
#endif
} // namespace

ButterworthFilter::ButterworthFilter (int filterType) noexcept : type (filterType)
{
}

void ButterworthFilter::prepare (double rate) noexcept
{
    sampleRate = static_cast<float> (rate);
    // The glide length is a number of steps: at 48000 Hz, floor (0.01 * 48000) = 480. The
    // coefficients are not touched here; design notices the new rate by itself.
    cutoff.reset (static_cast<int> (std::floor (glideSeconds * static_cast<double> (sampleRate))));
}

// Ends any glide at hz. The coefficients follow at the next step, and a different cutoff passed
// then starts a glide from here.
void ButterworthFilter::snapCutoff (float hz) noexcept
{
    cutoff.setCurrentAndTargetValue (hz);
}

// Leaves the cutoff and coefficients alone. The zeros written are +0, which the silence shortcut
// in processChainPair depends on.
void ButterworthFilter::clearState() noexcept
{
    x0 = x1 = x2 = 0.0;
    y0 = y1 = y2 = 0.0;
}

void ButterworthFilter::design (float hz) noexcept
{
    // Keep the design frequency strictly between 0 and Nyquist: at or beyond half the
    // rate tan() passes its pole and the section becomes unstable.
    const float highest = highestDesignRatio * sampleRate;
    // Written as a negated test so that NaN, which fails every comparison, also ends up at the
    // lowest frequency.
    if (! (hz > lowestDesignHz))
        hz = lowestDesignHz;
    if (hz > highest)
        hz = juce::jmax (lowestDesignHz, highest);

    // Once a glide has settled, this exact match spares the tan and the divisions on every block.
    if (hz == designedHz && sampleRate == designedRate && type == designedType)
        return;

    const float w = hz * pi;
    // The tangent makes up for the frequency warping of the bilinear transform. For a cutoff at a
    // quarter of the rate, k = 1 and norm = 3.4142, so a low-pass gets b0 = 0.2929, b1 = 0.5858,
    // a1 = 0 and a2 = 0.1716.
    const double k = std::tan ((1.0 / static_cast<double> (sampleRate)) * static_cast<double> (w));
    const double kk = k * k;
    const double norm = kk + (sqrtTwo * k + 1.0);

    if (type == lowPass)
    {
        // The three sum to 4 kk / norm, as do 1 + a1 + a2, so a constant signal passes with gain
        // 1.
        b0 = kk / norm;
        b1 = 2.0 * kk / norm;
        b2 = kk / norm;
    }
    else if (type == highPass)
    {
        // The three sum to zero, so a constant signal is blocked.
        b0 = 1.0 / norm;
        b1 = -2.0 / norm;
        b2 = 1.0 / norm;
    }
    else
    {
        // An unknown type keeps the previous coefficients, and the designed values still describe
        // those.
        return;
    }

    a1 = 2.0 * (kk - 1.0) / norm;
    a2 = (1.0 - sqrtTwo * k + kk) / norm;
    designedHz = hz;
    designedRate = sampleRate;
    designedType = type;
}

// One glide step per call, not per sample. An immediate call uses cutoffHz as given and leaves the
// glide where it was, so a later gliding call carries on from the glide's own value.
void ButterworthFilter::stepCutoff (bool immediate, float cutoffHz) noexcept
{
    float value = cutoffHz;
    if (! immediate)
    {
        if (! sameCutoff (cutoffHz, cutoff.getTargetValue()))
            cutoff.setTargetValue (cutoffHz);
        value = cutoff.getNextValue();
    }

    design (value);
}

// Handles channel 0 only. The cutoff moves even if there is nothing to filter; the count is capped
// to the output's length, and the input must hold that many samples.
void ButterworthFilter::process (const float* const* input, juce::AudioBuffer<float>& output, int numSamples, bool immediate, float cutoffHz) noexcept
{
    stepCutoff (immediate, cutoffHz);

    float* out = output.getWritePointer (0);
    numSamples = juce::jmin (numSamples, output.getNumSamples());
    if (numSamples <= 0 || input == nullptr)
        return;

    runSection (input[0], out, numSamples);
}

namespace
{
/** One cutoff step for each chain's first and second sections. */
template <std::size_t n>
void stepCutoffs (const std::array<ButterworthFilter*, n>& first, const std::array<ButterworthFilter*, n>& second, float firstHz,
                  float secondHz) noexcept
{
    // Each filter owns its glide, so all of them must be stepped for the channels to stay in line.
    for (auto* f : first)
        f->stepCutoff (false, firstHz);
    for (auto* f : second)
        f->stepCutoff (false, secondHz);
}
} // namespace

// Filters four channels in place, channel k through first[k] and then second[k]. The eight filters
// must be distinct objects: each lane works on its own copy of the state, and a shared filter
// would keep only the last one stored.
void ButterworthFilter::processChains (const std::array<ButterworthFilter*, 4>& first, const std::array<ButterworthFilter*, 4>& second,
                                       const std::array<float*, 4>& channels, int numSamples, float firstHz, float secondHz) noexcept
{
    stepCutoffs (first, second, firstHz, secondHz);
    if (numSamples < 1)
        return;

#if defined(__SSE2__)
    // Channels 0-1 and 2-3 as lane pairs. The first section's output is rounded to float
    // before the second, as when it passes through a float buffer between two calls.
    SectionLanes firstA (*first[0], *first[1]), firstB (*first[2], *first[3]);
    SectionLanes secondA (*second[0], *second[1]), secondB (*second[2], *second[3]);
    float* const w0 = channels[0];
    float* const w1 = channels[1];
    float* const w2 = channels[2];
    float* const w3 = channels[3];

    auto viaFloat = [] (__m128d y) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (y)); };
    auto write = [] (float* a, float* b, int i, __m128d y) noexcept {
        const __m128 f = _mm_cvtpd_ps (y);
        a[i] = _mm_cvtss_f32 (f);
        // The shuffle brings the second lane's float to the bottom, the only position
        // _mm_cvtss_f32 reads.
        b[i] = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d inA = _mm_setr_pd (static_cast<double> (w0[i]), static_cast<double> (w1[i]));
        const __m128d inB = _mm_setr_pd (static_cast<double> (w2[i]), static_cast<double> (w3[i]));
        // Both sections run within one sample step, and all four inputs are read before any is
        // overwritten.
        const __m128d midA = viaFloat (firstA.tick (inA));
        const __m128d midB = viaFloat (firstB.tick (inB));
        write (w0, w1, i, secondA.tick (midA));
        write (w2, w3, i, secondB.tick (midB));
    }

    // Without this the next block would start from the old history and click at the seam.
    firstA.store (*first[0], *first[1]);
    firstB.store (*first[2], *first[3]);
    secondA.store (*second[0], *second[1]);
    secondB.store (*second[2], *second[3]);
#else
    // Running each section over the whole block in turn gives the second one the same
    // float-rounded input.
    for (size_t k = 0; k < 4; ++k)
        for (auto* f : { first[k], second[k] })
            f->runSection (channels[k], channels[k], numSamples);
#endif
}

void ButterworthFilter::processChainPair (const std::array<ButterworthFilter*, 2>& first, const std::array<ButterworthFilter*, 2>& second,
                                          const std::array<float*, 2>& channels, int numSamples, float firstHz, float secondHz) noexcept
{
    // Comes before the silence test, so a glide also advances through silent blocks.
    stepCutoffs (first, second, firstHz, secondHz);
    if (numSamples < 1)
        return;

    // +0 in with every history value +0 gives +0 out and leaves the history at +0 (the
    // first product b0 x is +0 and every other term a zero): a silent block stays as it is.
    std::uint64_t bits = 0;
    // A tail still ringing in either section leaves a bit set here, so it is filtered out to its
    // end rather than cut off.
    for (const auto* f : { first[0], first[1], second[0], second[1] })
        for (double v : { f->x1, f->x2, f->y1, f->y2 })
            bits |= bitsOf (v);
    if (bits == 0u && isPositiveZero (channels[0], numSamples) && isPositiveZero (channels[1], numSamples))
    {
        // x0 and y0 are not part of the test, so they are set to what a filtered block would have
        // left.
        for (auto* f : { first[0], first[1], second[0], second[1] })
            f->x0 = f->y0 = 0.0;
        return;
    }

#if defined(__SSE2__)
    // One lane per channel; the first section's output is rounded to float before the
    // second, as between two calls of process.
    SectionLanes firstLanes (*first[0], *first[1]), secondLanes (*second[0], *second[1]);
    float* const w0 = channels[0];
    float* const w1 = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d in = _mm_setr_pd (static_cast<double> (w0[i]), static_cast<double> (w1[i]));
        const __m128d mid = _mm_cvtps_pd (_mm_cvtpd_ps (firstLanes.tick (in)));
        const __m128 y = _mm_cvtpd_ps (secondLanes.tick (mid));
        w0[i] = _mm_cvtss_f32 (y);
        w1[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    firstLanes.store (*first[0], *first[1]);
    secondLanes.store (*second[0], *second[1]);
#else
    for (size_t k = 0; k < 2; ++k)
        for (auto* f : { first[k], second[k] })
            f->runSection (channels[k], channels[k], numSamples);
#endif
}

// Each input is read before its output is written, so both may be the same buffer. With the k = 1
// low-pass above and a clear history, the input 1, 0, 0 gives 0.2929, 0.5858, 0.2426.
void ButterworthFilter::runSection (const float* input, float* output, int numSamples) noexcept
{
    double px1 = x1, px2 = x2, py1 = y1, py2 = y2;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto in = static_cast<double> (input[i]);
        const double y = b0 * in + b1 * px1 + b2 * px2 - a1 * py1 - a2 * py2;
        output[i] = static_cast<float> (y);
        // The older value must move first or it would be lost. The feedback keeps y in double, not
        // the rounded float that was written out.
        px2 = px1;
        px1 = in;
        py2 = py1;
        py1 = y;
    }
    x0 = x1 = px1;
    x2 = px2;
    y0 = y1 = py1;
    y2 = py2;
}
