/*
 * Degrades four channels by holding samples and distorting their values, in one of two ways chosen
 * by the type parameter. After passChannels the outputs hold the dry signal; processHardcore or
 * processFizz then writes the wet signal to the work buffers, the cut filters run on those, and
 * mixPair crossfades them into the outputs. Hardcore makes one signal per channel pair with bit
 * shuffling, while fizz treats each channel alone with a jittered hold clock and tanh shaping.
 * Clock, noise and held values live in fizz across blocks, so prepare must come before the first
 * block and blocks must run in order.
 */
#include "Crusher.h"

#include "SmoothedTarget.h"

#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orv
{
namespace
{
// Positions in inputBuffers after the four audio inputs; they must match the order in which
// controls.bind adds the modulation ports.
enum Port : size_t
{
    decimationModIn = 4,
    lowModIn = 5,
    highModIn = 6,
    drywetCh0ModIn = 7,
    drywetCh1ModIn = 8
};

constexpr float lowestCutHz = 10.0f;
constexpr float highestCutHz = 20000.0f;

/** Left shift on the bit pattern (defined for negative values too). */
inline std::int32_t shl (std::int32_t v, int bits) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (v) << bits);
}

/** A 16-bit value scaled and truncated toward zero, sign-extended again. */
inline std::int32_t scaled16 (std::int32_t s, double factor) noexcept
{
    // The conversion truncates toward zero, so -3 x 0.75 = -2.25 gives -2, whereas the right
    // shifts in crush round down. Callers pass a 16-bit value and a factor below 1, so the
    // narrowing loses nothing.
    return static_cast<std::int16_t> (static_cast<std::int32_t> (static_cast<double> (s) * factor));
}

#if defined(__SSE2__)
/** tanh of two doubles. Between 1e-4 and 10 in magnitude it is (e - 1) / (e + 1) with
    e = exp (2v) = 2^k exp (r), |r| <= ln 2 / 2, exp (r) by its Taylor series to r^12
    (truncation below 2e-16): double precision to a few ulps, far inside a float ulp.
    Below 1e-4 a short series (e - 1 would cancel), beyond 10 the sign. NaN stays NaN. */
inline __m128d tanhLanes (__m128d v) noexcept
{
    const __m128d sign = _mm_set1_pd (-0.0);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d magnitude = _mm_andnot_pd (sign, v);

    // Clamped with the constants first so a NaN passes through.
    const __m128d clamped = _mm_min_pd (_mm_set1_pd (10.0), _mm_max_pd (_mm_set1_pd (-10.0), v));
    const __m128d x = _mm_add_pd (clamped, clamped);
    const __m128d shift = _mm_set1_pd (6755399441055744.0); // 1.5 x 2^52: adding it rounds to an integer
    const __m128d t = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634)), shift);
    // Subtracting the constant again leaves the rounded k as a double. For v = 1, x = 2 and k = 3,
    // so r = 2 - 3 ln 2 = -0.0794, e = 8 x 0.9236 = 7.389 and the result is 0.7616.
    const __m128d k = _mm_sub_pd (t, shift);
    // ln 2 in two parts, the first short enough that k times it is exact.
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (k, _mm_set1_pd (6.93147180369123816490e-01))),
                                  _mm_mul_pd (k, _mm_set1_pd (1.90821492927058770002e-10)));

    __m128d p = _mm_set1_pd (1.0 / 479001600.0);
    for (const double c : { 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0,
                            1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (c));

    // 2^k from the integer in t's low mantissa bits, moved into the exponent field.
    const __m128i exponent = _mm_add_epi64 (_mm_slli_epi64 (_mm_castpd_si128 (t), 52), _mm_set1_epi64x (1023LL << 52));
    // With |x| <= 20, k stays within 29 either way, far from the limits of the exponent field.
    const __m128d e = _mm_mul_pd (p, _mm_castsi128_pd (exponent));
    const __m128d middle = _mm_div_pd (_mm_sub_pd (e, one), _mm_add_pd (e, one));

    const __m128d v2 = _mm_mul_pd (v, v);
    const __m128d series = _mm_mul_pd (v, _mm_add_pd (one, _mm_mul_pd (v2, _mm_add_pd (_mm_set1_pd (-1.0 / 3.0), _mm_mul_pd (v2, _mm_set1_pd (2.0 / 15.0))))));
    const __m128d saturated = _mm_or_pd (_mm_and_pd (v, sign), one);

    // Both comparisons are false for NaN, so it falls to the middle branch, which carries it
    // through. All three results are computed and the masks pick one per lane.
    const __m128d small = _mm_cmplt_pd (magnitude, _mm_set1_pd (1.0e-4));
    const __m128d large = _mm_cmpgt_pd (magnitude, _mm_set1_pd (10.0));
    const __m128d outer = _mm_or_pd (_mm_and_pd (large, saturated), _mm_andnot_pd (large, middle));
    return _mm_or_pd (_mm_and_pd (small, series), _mm_andnot_pd (small, outer));
}

/** Low 32 bits of each lane's product (SSE2 has no 32-bit multiply). */
inline __m128i multiplyLow32 (__m128i a, __m128i b) noexcept
{
    // The multiply works on lanes 0 and 2, so lanes 1 and 3 are shifted down for a second one. The
    // low 32 bits are the same for signed and unsigned factors, which makes this wrap like the
    // scalar code.
    const __m128i even = _mm_mul_epu32 (a, b);
    const __m128i odd = _mm_mul_epu32 (_mm_srli_epi64 (a, 32), _mm_srli_epi64 (b, 32));
    return _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)), _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
}

/** Four floats to double and rounded back after a multiply: lanes 0-1 and 2-3 by their own factors. */
inline __m128 multiplyAsDouble (__m128 x, __m128d factorsLow, __m128d factorsHigh) noexcept
{
    // Each product is rounded to float straight away, as the scalar branch of runFizzClocks does
    // with its casts; keeping doubles between two such steps would change the bits.
    const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (x), factorsLow));
    const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (x, x)), factorsHigh));
    return _mm_movelh_ps (low, high);
}

// Takes a where a mask lane is all ones and b where it is all zeros, so the mask should come from
// a comparison.
inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}
#endif

/** Bit `channel` of 16 flag bytes, gathered into bits 0-15. */
inline unsigned takenBits (const std::uint8_t* flags, int channel) noexcept
{
#if defined(__SSE2__)
    // Reads 16 bytes whatever the caller's length, so the flags must be padded to a multiple of
    // 16.
    const __m128i bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (flags));
    // The shift brings the wanted bit to the top of each byte, which is what movemask collects. It
    // works on 16-bit units, but bits crossing from the lower byte land below bit 7 of the upper
    // one and do no harm.
    return static_cast<unsigned> (_mm_movemask_epi8 (_mm_sll_epi16 (bytes, _mm_cvtsi32_si128 (7 - channel))));
#else
    unsigned bits = 0;
    for (int j = 0; j < 16; ++j)
        bits |= ((flags[j] >> channel) & 1u) << j;
    return bits;
#endif
}
} // namespace

Crusher::Crusher (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    decimationParam = bind.floatParam ("decimation");
    bitmodeParam = bind.intParam ("bitmode");
    typeParam = bind.choiceParam ("type");
    controls.bind (bind, "decimationModIn", onParam, inputBuffers, outputBuffers);
    // Sets only the jitter depths. Mixes, filter cutoffs and fizz state are set by reset, which
    // prepare calls.
    init();
}

Crusher::~Crusher() = default;

//==============================================================================
void Crusher::DcBlocker::design (double rate) noexcept
{
    // 30 Hz, Q 0.707, bilinear transform with a rational tan approximation.
    const float w = 188.49556f / static_cast<float> (rate) * 0.5f;
    const float w2 = w * w;
    const float tanW = w * (((w2 - 378.0f) * w2 + 17325.0f) * w2 - 135135.0f)
                       / (((28.0f * w2 - 3150.0f) * w2 + 62370.0f) * w2 - 135135.0f);
    // w is pi x 30 / rate. At 48000 Hz k is about 509.3 and b0 comes out near 0.9972, so signals
    // well above 30 Hz pass almost unchanged.
    const float k = 1.0f / tanW;
    const float kk = k * k;
    const float den = kk + k / 0.707f + 1.0f;
    b0 = kk / den;
    // The three feed-forward weights b0, -2 b0 and b0 add up to zero, which is what removes a
    // constant offset.
    b1 = -2.0f * b0;
    b2 = b0;
    a1 = 2.0f * (1.0f - kk) / den;
    a2 = (kk - k / 0.707f + 1.0f) / den;
    // Designing also clears the filter memory; reset does not touch it, so prepare is where it
    // starts afresh.
    s1 = s2 = 0.0f;
}

void Crusher::DcBlocker::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float y = b0 * x + s1;
        // s1 must be updated first because it needs the previous sample's s2, which the next line
        // replaces.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        samples[i] = y;
    }
}

void Crusher::FizzChannel::resetState() noexcept
{
    held = 0.0f;
    phase = 0.0f;
    // The generator restarts from the same seed, so the jitter sequence repeats after each reset.
    noise = initialNoise;
    smoothedJitter = 0.0f;
}

//==============================================================================
void Crusher::init()
{
    // Pairs of channels jitter with different depths.
    fizz[0].jitterScale = fizz[2].jitterScale = 3.216341234741774e-10;
    // The noise is a full-range 32-bit integer, so this factor spans about -1 to 1 and the one
    // above about -0.69 to 0.69.
    fizz[1].jitterScale = fizz[3].jitterScale = 4.656612873077393e-10;
}

void Crusher::reset()
{
    mixA.setCurrentAndTargetValue (controls.drywetCh0->get());
    mixB.setCurrentAndTargetValue (controls.drywetCh1->get());

    for (auto& w : work)
        w.clear();

    for (auto& f : lowCuts)
        f.snapCutoff (controls.low->get());
    for (auto& f : highCuts)
        f.snapCutoff (controls.high->get());

    for (auto& f : fizz)
        f.resetState();
}

void Crusher::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    // Snaps mixes and cutoffs to their parameters and clears the fizz state; the steps below then
    // set ramp lengths, buffer sizes and rates.
    reset();

    for (auto& dc : dcBlockers)
        dc.design (sampleRate);

    // Counts process calls, since mixPair takes one smoother step per block: 75 steps at 48000 Hz.
    const int mixSteps = static_cast<int> (std::floor (sampleRate * static_cast<double> (0.0015625f)));
    mixA.reset (mixSteps);
    mixB.reset (mixSteps);

    // Never shorter than a port, so any block the graph can hand over fits.
    const int length = juce::jmax (blockSize, orv::AudioBuffer::portLength);
    for (auto& w : work)
    {
        // Reallocates only when the size differs. process limits its block to this length, so the
        // buffers never grow on the audio thread.
        if (w.getNumSamples() != length || w.getNumChannels() != 1)
            w.setSize (1, length);
        w.clear();
    }

    for (auto& f : fizz)
    {
        // runFizzClocks divides by this rate, so it has to be set before fizz processing.
        f.rate = static_cast<float> (sampleRate);
        f.resetState();
    }

    for (auto& f : lowCuts)
        f.prepare (sampleRate);
    for (auto& f : highCuts)
        f.prepare (sampleRate);
}

//==============================================================================
float Crusher::crush (float x, int mode) noexcept
{
    double v = static_cast<double> (x) * 32767.0;
    // Written as a negated comparison so that NaN enters the branch and becomes 0; converting NaN
    // to an integer would be undefined.
    if (! (v >= -32767.0)) // also catches NaN
        v = std::isnan (v) ? 0.0 : -32767.0;
    if (v > 32767.0)
        v = 32767.0;
    // Truncates toward zero, so values smaller than one step of 1/32767 become 0.
    const auto s = static_cast<std::int32_t> (v);

    std::int32_t r = s;
    // The modes move bits to other weights, which makes the result jump as the input moves
    // smoothly. Mode 1 swaps neighbouring bits: 1 becomes 2, and 16384 becomes the sign bit and
    // ends at -1. Mode 2 moves bits four places, so 1 becomes 16. Modes 3 to 6 first scale the
    // value down. Other modes leave plain 16-bit rounding.
    switch (mode)
    {
        case 1: r = ((s >> 1) & 0x5555) | shl (s & 0x5555, 1); break;
        case 2: r = ((s >> 4) & 0xAAAA) | (shl (s, 4) & 0x5550); break;
        case 3: { const auto c = scaled16 (s, 0.75); r = ((c >> 6) & 0xAAAA) | (shl (c, 6) & 0x5540); break; }
        case 4: { const auto c = scaled16 (s, 0.7); r = ((c >> 8) & 0xAAAA) | shl (c & 0x55, 8); break; }
        case 5: { const auto c = scaled16 (s, 0.65); r = ((c >> 12) & 0xAAAA) | shl (c & 5, 12); break; }
        // Only the sign and lowest bit of c survive, so there are four possible outputs: 0 for
        // non-negative even, -1 for positive odd, about 0.667 for negative even and -0.333 for
        // negative odd.
        case 6: { const auto c = scaled16 (s, 0.35); r = ((c >> 15) & 0x5555) | shl (c, 15); break; }
        default: break;
    }

    // Drops bits the shifts pushed above 15 and reads bit 15 as the sign. The limit below matters
    // for -32768, which would divide to slightly under -1.
    const auto low16 = static_cast<std::int16_t> (static_cast<std::uint16_t> (r & 0xFFFF));
    return juce::jlimit (-1.0f, 1.0f, static_cast<float> (low16) / 32767.0f);
}

float Crusher::tanh (float x) noexcept
{
    // Goes through the bulk routine so a single value gets the same result as one in an array.
    tanhInPlace (&x, 1);
    return x;
}

void Crusher::tanhInPlace (float* values, int count) noexcept
{
#if defined(__SSE2__)
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        const __m128 y = _mm_cvtpd_ps (tanhLanes (_mm_setr_pd (static_cast<double> (values[i]), static_cast<double> (values[i + 1]))));
        values[i] = _mm_cvtss_f32 (y);
        values[i + 1] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    // An odd last value runs with a zero in the other lane, so no element past the end is read.
    if (i < count)
        values[i] = _mm_cvtss_f32 (_mm_cvtpd_ps (tanhLanes (_mm_set_sd (static_cast<double> (values[i])))));
#else
    for (int i = 0; i < count; ++i)
    {
        const auto v = static_cast<double> (values[i]);
        const double magnitude = std::abs (v);
        if (magnitude < 1.0e-4)
        {
            // Series: e^2v - 1 would lose digits to cancellation here.
            const double v2 = v * v;
            values[i] = static_cast<float> (v * (1.0 + v2 * (-1.0 / 3.0 + v2 * (2.0 / 15.0))));
        }
        else if (magnitude > 10.0)
        {
            values[i] = v > 0.0 ? 1.0f : -1.0f; // already 1 in float, and exp would overflow far out
        }
        else
        {
            const double e = std::exp (2.0 * v);
            values[i] = static_cast<float> ((e - 1.0) / (e + 1.0));
        }
    }
#endif
}

void Crusher::processBypassed (int numSamples)
{
    sumAllInputs (numSamples);
    // The synth pair passes; the sampler pair keeps what it held (the chain is silent
    // while the voice is idle, and a switched-off slot is carried by its bypass).
    passChannels (2, numSamples);
}

void Crusher::process (int numSamples)
{
    sumAllInputs (numSamples);
    // Work buffers are sized in prepare; a longer block is cut to fit and a negative count becomes
    // 0.
    const int n = juce::jlimit (0, work[0].getNumSamples(), numSamples);

    const bool hardcore = typeParam->getIndex() == 0;

    // Must come before the processing below: the hardcore DC blockers filter the outputs in place,
    // and mixPair uses them as its dry signal.
    passChannels (4, n);

    if (n >= 1)
    {
        if (hardcore)
            processHardcore (n);
        else
            processFizz (n);
    }

    // Cut frequencies, then the filter stage.
    const float ratio = tuningScale.load (std::memory_order_relaxed);
    // Modulation is taken from sample 0, giving one cutoff per block. A value of 0.25 raises the
    // ratio to the 12th power, which is one octave up if the ratio is the twelfth root of two.
    const float lowMod = inputBuffers[lowModIn]->getSample (0, 0);
    const float highMod = inputBuffers[highModIn]->getSample (0, 0);
    // pow (ratio, 0) is exactly 1: unmodulated cuts skip it.
    const float lowCut = juce::jlimit (lowestCutHz, highestCutHz, controls.low->get() * (lowMod == 0.0f ? 1.0f : std::pow (ratio, 48.0f * lowMod)));
    const float highCut = juce::jlimit (lowestCutHz, highestCutHz, controls.high->get() * (highMod == 0.0f ? 1.0f : std::pow (ratio, 48.0f * highMod)));

    if (hardcore)
    {
        auto filter = [n] (ButterworthFilter& f, orv::AudioBuffer& w, float hz) {
            f.process (w.getArrayOfReadPointers(), w, n, false, hz);
        };
        filter (lowCuts[0], work[0], lowCut);
        filter (lowCuts[1], work[0], lowCut);
        filter (lowCuts[2], work[2], lowCut);
        filter (lowCuts[3], work[3], lowCut);
        for (size_t k = 0; k < 4; ++k)
            filter (highCuts[k], work[k], highCut);
    }
    else
    {
        ButterworthFilter::processChains ({ &lowCuts[0], &lowCuts[1], &lowCuts[2], &lowCuts[3] }, { &highCuts[0], &highCuts[1], &highCuts[2], &highCuts[3] },
                                          { work[0].getWritePointer (0), work[1].getWritePointer (0), work[2].getWritePointer (0), work[3].getWritePointer (0) },
                                          n, lowCut, highCut);
    }

    // Dry/wet per pair.
    setTargetIfChanged (mixA, juce::jlimit (0.0f, 1.0f, controls.drywetCh0->get() + inputBuffers[drywetCh0ModIn]->getSample (0, 0)));
    setTargetIfChanged (mixB, juce::jlimit (0.0f, 1.0f, controls.drywetCh1->get() + inputBuffers[drywetCh1ModIn]->getSample (0, 0)));

    const float* w0 = work[0].getReadPointer (0);
    const float* w2 = work[2].getReadPointer (0);
    // Hardcore has one wet signal per pair, so both outputs of the pair get the same buffer.
    mixPair (mixA, 0, w0, hardcore ? w0 : work[1].getReadPointer (0), n);
    mixPair (mixB, 2, w2, hardcore ? w2 : work[3].getReadPointer (0), n);
}

void Crusher::processHardcore (int n) noexcept
{
    const float u = decimationParam->get() * (1.0f - inputBuffers[decimationModIn]->getSample (0, 0));
    // Gives a hold length of 0 to 32 samples: u = 0.5 holds 16. Lengths 0 and 1 both mean that
    // every sample is crushed afresh.
    const int hold = u < 0.0f ? 0 : static_cast<int> (juce::jmin (u, 1.0f) * 32.0f);
    const int mode = bitmodeParam->get();

    const float* in0 = inputBuffers[0]->getReadPointer (0);
    const float* in1 = inputBuffers[1]->getReadPointer (0);
    const float* in2 = inputBuffers[2]->getReadPointer (0);
    const float* in3 = inputBuffers[3]->getReadPointer (0);
    float* wA = work[0].getWritePointer (0);
    float* wB = work[2].getWritePointer (0);

    // Hold groups start at the first sample of every block; the held samples
    // repeat the group's first value at half level.
    for (int j = 0; j < n; ++j)
    {
        // The group's first sample has already been written when it is read back. With hold = 4, j
        // = 6 has offset 2 and copies from index 4.
        const int offset = hold >= 2 ? j % hold : 0;
        if (offset != 0)
        {
            wA[j] = 0.5f * wA[j - offset];
            wB[j] = 0.5f * wB[j - offset];
        }
        else
        {
            // crush limits the pair's sum to full scale, so a new value peaks at 0.25 and its held
            // copies at 0.125.
            wA[j] = crush (in0[j] + in1[j], mode) * 0.25f;
            wB[j] = crush (in2[j] + in3[j], mode) * 0.25f;
        }
    }

    // Pair A's dry signals lose their DC; pair B's stay as they are.
    dcBlockers[0].process (outputBuffers[0]->getWritePointer (0), n);
    dcBlockers[1].process (outputBuffers[1]->getWritePointer (0), n);
}

void Crusher::processFizz (int n) noexcept
{
    const float d = decimationParam->get();
    // For d between 0 and 1, a runs from 0.05 to 0.15. At d = 1 the input gain drive2 is about
    // 1.232 and the divisor g is 1.15.
    const auto a = static_cast<float> (0.1 * static_cast<double> (d) + 0.05);
    const float drive = 0.73249996f * a + 1.0f;
    const float drive2 = drive * drive;
    const float g = a + 1.0f;
    const float b = bitmodeParam->convertTo0to1 (static_cast<float> (bitmodeParam->get()));
    const float h = 0.5f * b;
    // b = 1 gives h = 0.5 and a step of 2^-5 = 0.03125; as b approaches 0 the step approaches
    // 2^-8.
    const float step = std::exp2 ((0.75f * h - 1.0f) * 8.0f);
    const float post = h + 1.0f;
    const float gate = 0.05f * h;

    // The output depends only on the held value and this block's settings, so it is
    // worked out only where a new value is taken, for all of a chunk's new values of
    // all four channels at once: their long tanh chains then run side by side.
    auto shape = [=] (float* v, int count) noexcept {
        for (int m = 0; m < count; ++m)
            v[m] *= drive2;
        tanhInPlace (v, count);
        for (int m = 0; m < count; ++m)
            v[m] /= g;
        // The lowest bitmode setting leaves out quantising and the two extra tanh passes.
        if (b == 0.0f)
            return;
        tanhInPlace (v, count);
        for (int m = 0; m < count; ++m)
        {
            const float t = v[m];
            // Rounds away from zero, so small signals are lifted to a full step unless the gate
            // removes them. At b = 0.5 the step is 0.01105 and the gate 0.0125: a t of 0.01
            // reaches one step and becomes 0, while 0.015 reaches two steps and stays.
            float q = t > 0.0f ? std::ceil (t / step) * step : std::floor (t / step) * step;
            if (std::abs (q) < gate)
                q = 0.0f;
            v[m] = q * post;
        }
        tanhInPlace (v, count);
        for (int m = 0; m < count; ++m)
            v[m] /= post;
    };

    // The value each channel holds at the start of the block, shaped with this block's settings.
    float shaped[4];
    // held stores the value before shaping, so a setting changed since the last block also applies
    // to a value still being held.
    for (size_t c = 0; c < 4; ++c)
        shaped[c] = fizz[c].held;
    shape (shaped, 4);

    std::uint8_t takes[fizzChunk];
    int taken[4][fizzChunk];
    int counts[4];
    float values[4 * fizzChunk];
    for (int start = 0; start < n; start += fizzChunk)
    {
        const int length = juce::jmin (fizzChunk, n - start);
        // Runs ahead of the audio: the clocks do not depend on the input, so all take positions of
        // the chunk are known before a sample is read.
        runFizzClocks (length, takes);

        // The inputs where values are taken, channel after channel.
        std::fill (takes + length, takes + fizzChunk, std::uint8_t (0));
        int total = 0;
        for (size_t c = 0; c < 4; ++c)
        {
            int count = 0;
            // Steps of 16 match takenBits and need fizzChunk to be a multiple of 16. The bytes
            // past length were zeroed above; stale flags there would index input beyond the block.
            for (int j = 0; j < fizzChunk; j += 16)
            {
                auto bits = takenBits (takes + j, static_cast<int> (c));
                while (bits != 0)
                {
                    // Picks the lowest set bit, then the next line clears it, so positions come
                    // out in rising order: flags 10100 in binary give offsets 2 and 4.
                    taken[c][count++] = start + j + __builtin_ctz (bits);
                    bits &= bits - 1;
                }
            }
            counts[c] = count;
            const float* in = inputBuffers[c]->getReadPointer (0);
            for (int m = 0; m < count; ++m)
                values[total + m] = in[taken[c][m]];
            total += count;
        }

        tanhInPlace (values, total);
        // Walks back through the packed values so that end - 1 is each channel's last take. A
        // channel without a take keeps its held value.
        for (int c = 3, end = total; c >= 0; end -= counts[c], --c)
            if (counts[c] > 0)
                fizz[(size_t) c].held = values[end - 1];
        // Must follow the loop above, because shaping overwrites the values that held has to keep.
        shape (values, total);

        // The held runs: each sample holds the value of the last take at or before it.
        const float* next = values;
        for (size_t c = 0; c < 4; ++c)
        {
            // Slot 0 is the value carried in, followed by the new takes. With a first take at
            // sample 3, samples 0 to 2 read slot 0 and sample 3 onward reads slot 1.
            float held[1 + fizzChunk];
            held[0] = shaped[c];
            std::copy (next, next + counts[c], held + 1);
            next += counts[c];

            float* out = work[c].getWritePointer (0) + start;
            int index = 0;
            for (int j = 0; j < length; ++j)
            {
                index += (takes[j] >> c) & 1;
                out[j] = held[index];
            }
            // Carries the last value into the next chunk; with no takes this is slot 0 again.
            shaped[c] = held[counts[c]];
        }
    }
}

void Crusher::runFizzClocks (int length, std::uint8_t* takes) noexcept
{
    const double jitterDepth = 3.0 * static_cast<double> (decimationParam->get());
    const float k = 50.0f * static_cast<float> (0.1 * static_cast<double> (decimationParam->get()) + 0.05);
    // Each increment is 1 / ((rate / 44100) k + 1). At 44100 Hz with decimation 0, k is 2.5, so a
    // value is taken about every 3.5 samples; with decimation 1 it is about every 8.5. Scaling k
    // by the rate keeps the hold time similar at other rates.
    float inc[4];
    for (size_t c = 0; c < 4; ++c)
        inc[c] = fizz[c].rate / ((fizz[c].rate / 44100.0f) * k + 1.0f) / fizz[c].rate;

#if defined(__SSE2__)
    // The four channels side by side, lane c for channel c, each lane the scalar arithmetic.
    __m128i noise = _mm_setr_epi32 (fizz[0].noise, fizz[1].noise, fizz[2].noise, fizz[3].noise);
    __m128 phase = _mm_setr_ps (fizz[0].phase, fizz[1].phase, fizz[2].phase, fizz[3].phase);
    __m128 smoothed = _mm_setr_ps (fizz[0].smoothedJitter, fizz[1].smoothedJitter, fizz[2].smoothedJitter, fizz[3].smoothedJitter);
    const __m128 increment = _mm_loadu_ps (inc);
    const __m128d scaleLow = _mm_setr_pd (fizz[0].jitterScale, fizz[1].jitterScale);
    const __m128d scaleHigh = _mm_setr_pd (fizz[2].jitterScale, fizz[3].jitterScale);
    const __m128d depth = _mm_set1_pd (jitterDepth);
    const __m128i multiplier = _mm_set1_epi32 (196314165);
    const __m128i offset = _mm_set1_epi32 (907633515);
    const __m128 newWeight = _mm_set1_ps (0.75943345f), oldWeight = _mm_set1_ps (0.24056654f), one = _mm_set1_ps (1.0f);

    for (int j = 0; j < length; ++j)
    {
        // The multiply and add wrap at 32 bits, which the generator relies on.
        noise = _mm_add_epi32 (multiplyLow32 (noise, multiplier), offset);
        const __m128 scaledNoise = multiplyAsDouble (_mm_cvtepi32_ps (noise), scaleLow, scaleHigh);
        const __m128 jitter = multiplyAsDouble (scaledNoise, depth, depth);
        smoothed = _mm_add_ps (_mm_mul_ps (newWeight, jitter), _mm_mul_ps (oldWeight, smoothed));

        phase = _mm_add_ps (phase, increment);
        // The difference from the smoothed jitter keeps its fast changes and lets slow drift fade
        // out.
        const __m128 e = _mm_sub_ps (jitter, smoothed);
        const __m128 wrap = _mm_add_ps (e, one);
        // In exact arithmetic e cancels and the test is phase >= 1, but the rounded sums can
        // differ, so both sides are kept as in the scalar branch.
        const __m128 take = _mm_cmpge_ps (_mm_add_ps (phase, e), wrap);
        // Subtracting 1 + e instead of 1 lets the jitter move the next take. From a phase of 1.1,
        // e = 0.05 leaves 0.05 and delays it, while e = -0.05 leaves 0.15 and brings it forward.
        phase = select (take, _mm_sub_ps (phase, wrap), phase);
        // Bit c is set when channel c takes a new value at this sample; takenBits and the hold
        // loop in processFizz read this layout.
        takes[j] = static_cast<std::uint8_t> (_mm_movemask_ps (take));
    }

    alignas (16) std::int32_t noiseOut[4];
    alignas (16) float phaseOut[4], smoothedOut[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (noiseOut), noise);
    _mm_store_ps (phaseOut, phase);
    _mm_store_ps (smoothedOut, smoothed);
    // Writes the lanes back so that the next chunk or block continues the same clocks and noise.
    for (size_t c = 0; c < 4; ++c)
    {
        fizz[c].noise = noiseOut[c];
        fizz[c].phase = phaseOut[c];
        fizz[c].smoothedJitter = smoothedOut[c];
    }
#else
    // Cleared first because each channel adds its own bit to the byte with an OR.
    std::fill (takes, takes + length, std::uint8_t (0));
    for (size_t c = 0; c < 4; ++c)
    {
        auto& ch = fizz[c];
        for (int j = 0; j < length; ++j)
        {
            // Computed unsigned, since the product overflows regularly and signed overflow would
            // be undefined.
            ch.noise = static_cast<std::int32_t> (static_cast<std::uint32_t> (ch.noise) * 196314165u + 907633515u);
            const auto scaledNoise = static_cast<float> (static_cast<double> (static_cast<float> (ch.noise)) * ch.jitterScale);
            const auto jitter = static_cast<float> (jitterDepth * static_cast<double> (scaledNoise));
            ch.smoothedJitter = 0.75943345f * jitter + 0.24056654f * ch.smoothedJitter;

            ch.phase += inc[c];
            const float e = jitter - ch.smoothedJitter;
            if (ch.phase + e >= e + 1.0f)
            {
                ch.phase -= e + 1.0f;
                takes[j] = static_cast<std::uint8_t> (takes[j] | (1u << c));
            }
        }
    }
#endif
}

void Crusher::mixPair (juce::SmoothedValue<float>& smoother, int firstOut, const float* wetA, const float* wetB, int n) noexcept
{
    const float start = smoother.getCurrentValue();
    // The step is taken before the length check, so the ramp advances once per call even for an
    // empty block.
    const float end = smoother.getNextValue();
    if (n <= 0)
        return;

    const float wetStart = dryWetCurve (start);
    const float dryStart = dryWetCurve (1.0f - start);
    // The curve is evaluated at both ends and joined by a line. The last sample lies one step
    // before the end value, where the next block begins, so the blocks join without a jump.
    const float wetStep = (dryWetCurve (end) - wetStart) / static_cast<float> (n);
    const float dryStep = (dryWetCurve (1.0f - end) - dryStart) / static_cast<float> (n);

    const float* wets[2] = { wetA, wetB };
    for (size_t p = 0; p < 2; ++p)
    {
        float* out = outputBuffers[static_cast<size_t> (firstOut) + p]->getWritePointer (0);
        const float* wet = wets[p];
        for (int j = 0; j < n; ++j)
        {
            const auto fj = static_cast<float> (j);
            // out is both the dry source and the destination, so it must still hold the dry signal
            // here and can be mixed only once per block.
            out[j] = (dryStart + fj * dryStep) * out[j] + (wetStart + fj * wetStep) * wet[j];
        }
    }
}
} // namespace orv
