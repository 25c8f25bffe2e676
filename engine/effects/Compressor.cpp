/*
 * Turns a mono detector signal into one gain curve per block, applies it to all four channels and
 * blends each pair with its dry input. The detector goes to dB, is compared with the threshold,
 * smoothed into gainReduction, passed through the lookahead and turned back into linear gain.
 * gainReduction and the smoothers carry over between blocks, so blocks must be processed in order,
 * after prepare has set the sample rate, delay lines and ramp lengths. The audio thread publishes
 * two meter values as atomics, which getValue reads.
 */
#include "Compressor.h"

#include "SmoothedTarget.h"

#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orv
{
namespace
{
// The values are positions in the name list passed to bind.inputs in the constructor, so a name
// added or moved there must be matched here.
enum Port : size_t
{
    drywetCh0ModIn = 5,
    drywetCh1ModIn = 6
};

constexpr float lookaheadSeconds = 0.005f;
constexpr juce::uint32 lookaheadLargestBlock = 2048;
constexpr float floorDb = -100.0f;
// Below this magnitude a level is under -100 dB and takes the floor.
constexpr float floorLevel = 1.0e-5f;

#if defined(__SSE2__)
/** ln of four positive normal floats: 2^e x m with m in [sqrt 0.5, sqrt 2), ln m =
    2 atanh (s), s = (m - 1) / (m + 1), |s| < 0.172, by its series to s^9 (truncation
    below 3e-9 relative), plus e ln 2. */
inline __m128 logLanes (__m128 x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x);
    __m128i exponent = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127));
    // Keeping the mantissa bits under the exponent of 1.0 gives m in [1, 2). For x = 3 that is m =
    // 1.5 with exponent 1; being above sqrt 2 it becomes 0.75 with exponent 2, and ln 0.75 + 2 ln
    // 2 = 1.0986.
    __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007FFFFF)), _mm_set1_epi32 (0x3F800000)));
    const __m128 high = _mm_cmpge_ps (m, _mm_set1_ps (1.41421356f));
    m = _mm_sub_ps (m, _mm_and_ps (high, _mm_mul_ps (m, _mm_set1_ps (0.5f))));
    exponent = _mm_sub_epi32 (exponent, _mm_castps_si128 (high)); // high lanes are -1 as integers

    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 s = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 s2 = _mm_mul_ps (s, s);
    __m128 p = _mm_set1_ps (1.0f / 9.0f);
    for (const float c : { 1.0f / 7.0f, 1.0f / 5.0f, 1.0f / 3.0f, 1.0f })
        p = _mm_add_ps (_mm_mul_ps (p, s2), _mm_set1_ps (c));
    const __m128 lnM = _mm_mul_ps (_mm_add_ps (s, s), p);
    return _mm_add_ps (lnM, _mm_mul_ps (_mm_cvtepi32_ps (exponent), _mm_set1_ps (0.693147181f)));
}

/** 2^y for four floats with |y| <= 126: 2^n x 2^f, n the nearest integer, 2^f = e^(f ln 2)
    by its Taylor series to the 7th power (truncation below 6e-9 relative), so exactly 1 at 0. */
inline __m128 exp2Lanes (__m128 y) noexcept
{
    // The conversion rounds to the nearest integer under the default rounding mode, so |r| stays
    // within ln 2 / 2. For y = 2.3, n = 2 and r = 0.3 ln 2, giving 1.2311 x 4 = 4.925.
    const __m128i n = _mm_cvtps_epi32 (y);
    const __m128 r = _mm_mul_ps (_mm_sub_ps (y, _mm_cvtepi32_ps (n)), _mm_set1_ps (0.693147181f));
    __m128 p = _mm_set1_ps (1.0f / 5040.0f);
    for (const float c : { 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f, 1.0f / 6.0f, 0.5f, 1.0f, 1.0f })
        p = _mm_add_ps (_mm_mul_ps (p, r), _mm_set1_ps (c));
    // n + 127 is the biased exponent; with |y| <= 126 it lies between 1 and 253, which keeps 2^n a
    // normal float.
    return _mm_mul_ps (p, _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23)));
}
#endif

/** The plain level of one sample, as levelsDb gives it. */
inline float levelDbOf (float x) noexcept
{
    // NaN needs its own test because jmax returns its first argument when the comparison fails,
    // which would let the NaN through.
    return (x == 0.0f || std::isnan (x)) ? floorDb : juce::jmax (20.0f * std::log10 (std::abs (x)), floorDb);
}
} // namespace

void Compressor::levelsDb (const float* samples, float* levels, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 dbPerNeper = _mm_set1_ps (8.68588964f); // 20 / ln 10
    const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_and_ps (_mm_loadu_ps (samples + i), magnitudeMask);
        // Only finite levels above the floor go through the logarithm; the rest (and
        // NaN, which fails both tests) take the plain path.
        const __m128 inRange = _mm_and_ps (_mm_cmpge_ps (x, _mm_set1_ps (floorLevel)), _mm_cmple_ps (x, _mm_set1_ps (std::numeric_limits<float>::max())));
        // Lanes outside the range are replaced by 1, since logLanes reads exponent bits directly
        // and needs positive normal input. Their results are overwritten below.
        const __m128 safe = _mm_or_ps (_mm_and_ps (inRange, x), _mm_andnot_ps (inRange, _mm_set1_ps (1.0f)));
        const __m128 db = _mm_max_ps (_mm_mul_ps (logLanes (safe), dbPerNeper), _mm_set1_ps (floorDb));
        _mm_storeu_ps (levels + i, db);
        // The repair reads samples again after levels has been stored, so the two must be
        // different buffers.
        if (_mm_movemask_ps (inRange) != 0xF)
            for (int k = i; k < i + 4; ++k)
                if (! (std::abs (samples[k]) >= floorLevel && std::abs (samples[k]) <= std::numeric_limits<float>::max()))
                    levels[k] = levelDbOf (samples[k]);
    }
#endif
    for (; i < n; ++i)
        levels[i] = levelDbOf (samples[i]);
}

// Scaling dB to octaves turns the power of ten into a power of two: -6.02 dB x 0.1661 is -1
// octave, hence a gain of 0.5. The comparison with the floor is false for NaN, so its mask zeroes
// the gain.
void Compressor::gainsFromDb (const float* db, float offsetDb, float* gains, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 offset = _mm_set1_ps (offsetDb);
    const __m128 octavesPerDb = _mm_set1_ps (0.166096404f); // log2 (10) / 20
    for (; i + 4 <= n; i += 4)
    {
        const __m128 sum = _mm_add_ps (_mm_loadu_ps (db + i), offset);
        const __m128 audible = _mm_cmpgt_ps (sum, _mm_set1_ps (floorDb));
        // Clamping keeps exp2Lanes inside its exponent range even in lanes that the mask then sets
        // to zero.
        const __m128 y = _mm_min_ps (_mm_max_ps (_mm_mul_ps (sum, octavesPerDb), _mm_set1_ps (-126.0f)), _mm_set1_ps (126.0f));
        _mm_storeu_ps (gains + i, _mm_and_ps (audible, exp2Lanes (y)));
    }
#endif
    for (; i < n; ++i)
    {
        const float sum = db[i] + offsetDb;
        gains[i] = sum > floorDb ? std::pow (10.0f, sum / 20.0f) : 0.0f;
    }
}

Compressor::Compressor (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    sidechainonParam = bind.boolParam ("sidechainon");
    thresholdParam = bind.floatParam ("threshold");
    kneeParam = bind.floatParam ("knee");
    attackParam = bind.floatParam ("attack");
    releaseParam = bind.floatParam ("release");
    ratioParam = bind.floatParam ("ratio");
    outGainParam = bind.floatParam ("outGain");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "sideChainIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    // Comes last because init runs reset, which reads the dry/wet parameters through the pointers
    // bound above.
    init();
}

Compressor::~Compressor() = default;

void Compressor::init()
{
    reset();
}

// Snaps meters and mixes without a ramp and publishes at once, so the display falls to -100 dB
// level and 0 dB reduction before another block runs.
void Compressor::reset()
{
    levelMeter.setCurrentAndTargetValue (0.0f);
    reductionMeter.setCurrentAndTargetValue (0.0f);
    publishMeters();
    mix0.setCurrentAndTargetValue (drywetCh0Param->get());
    mix1.setCurrentAndTargetValue (drywetCh1Param->get());
}

void Compressor::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    // Work buffers hold one port-length block (the detector and reduction buffers too,
    // so a change of block length never allocates on the audio thread).
    for (auto* b : { &detector, &reductionDb, &linearGain, &display })
        b->clear();

    const juce::dsp::ProcessSpec spec { sampleRate, lookaheadLargestBlock, 1 };
    detectorDelay.delayTime = lookaheadSeconds;
    detectorDelay.maximumDelayTime = lookaheadSeconds;
    detectorDelay.prepare (spec);
    lookahead.delay = lookaheadSeconds;
    lookahead.prepare (spec);

    // Ramp lengths count getNextValue calls, and process makes one per smoother and block. At
    // 48000 Hz the meters get 3000 steps and the mixes 375.
    levelMeter.reset (static_cast<int> (std::floor (0.0625 * sampleRate)));
    reductionMeter.reset (static_cast<int> (std::floor (0.0625 * sampleRate)));
    mix0.reset (static_cast<int> (std::floor (0.0078125 * sampleRate)));
    mix1.reset (static_cast<int> (std::floor (0.0078125 * sampleRate)));
}

float Compressor::rms (const orv::AudioBuffer& port, int n) noexcept
{
    // A block of no samples would divide by zero below, and a buffer marked as cleared is known to
    // be silent, so both give 0.
    if (n < 1 || port.getNumChannels() < 1 || port.hasBeenCleared())
        return 0.0f;
    const float* x = port.getReadPointer (0);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
    return static_cast<float> (std::sqrt (sum / n));
}

void Compressor::processBypassed (int numSamples)
{
    sumAllInputs (numSamples);
    // The synth pair passes; the sampler pair keeps what it held (the chain is silent
    // while the voice is idle, and a switched-off slot is carried by its bypass).
    passChannels (2, numSamples);
}

void Compressor::process (int numSamples)
{
    sumAllInputs (numSamples);
    // The work buffers hold one port length, so a larger request is cut to fit and a negative one
    // becomes an empty block.
    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const bool sidechain = sidechainonParam->get();
    const float threshold = thresholdParam->get();
    const float ratio = ratioParam->get();
    const float outGain = outGainParam->get();
    const float release = releaseParam->get();

    // Input level meter: jumps up, falls along its ramp.
    const float level = rms (*inputBuffers[0], n) + rms (*inputBuffers[1], n);
    if (level > levelMeter.getCurrentValue())
        levelMeter.setCurrentAndTargetValue (level);
    else
        setTargetIfChanged (levelMeter, level);

    // The detector gets its own buffer because the delay line later overwrites it in place. Note
    // the argument order: copy takes the destination first, add takes it third.
    float* det = detector.getWritePointer (0);
    if (sidechain)
        orvdsp::copy (det, inputBuffers[2]->getReadPointer (0), n);
    else
        orvdsp::add (inputBuffers[0]->getReadPointer (0), inputBuffers[2]->getReadPointer (0), det, n);

    // Each attack sample closes half of the remaining distance, so ten samples leave about 0.1 %
    // of it, at whatever sample rate.
    attackCoefficient = 0.5;
    // One-pole coefficient that covers about 63 % of the distance in the release time: 0.1 s at
    // 48000 Hz gives 0.000208 per sample. A release of 0 makes the exponential 0 and the
    // coefficient 1, so the reduction then recovers at once.
    releaseCoefficient = 1.0 - std::exp (-1.0 / (static_cast<double> (release) * sampleRate));

    // Hard-knee gain computer with a fast attack and the release time.
    float* gr = reductionDb.getWritePointer (0);
    // Ratio 4 gives a slope of -0.75: a level 10 dB over the threshold asks for -7.5 dB, leaving
    // 2.5 dB over. Ratio 1 gives 0, so no reduction.
    const float slope = 1.0f / ratio - 1.0f;
    levelsDb (det, gr, n);
    for (int i = 0; i < n; ++i)
    {
        const float over = gr[i] - threshold;
        const float target = over <= 0.0f ? 0.0f : over * slope;
        // Reduction is zero or negative dB, so a target below the current value means more
        // reduction and takes the attack; anything else is release.
        const double c = target - gainReduction < 0.0f ? attackCoefficient : releaseCoefficient;
        gainReduction = static_cast<float> (static_cast<double> (gainReduction) + static_cast<double> (target - gainReduction) * c);
        gr[i] = gainReduction;
    }

    // The detector runs through the lookahead-long line; nothing reads it back.
    {
        float* channels[] = { det };
        juce::dsp::AudioBlock<float> block (channels, 1, static_cast<size_t> (n));
        detectorDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    lookahead.push (gr, n);
    lookahead.process();
    // From here on gr holds the lookahead's output instead of the values pushed, and both the
    // meter and the gain are built from it.
    lookahead.read (gr, n);

    float* gain = linearGain.getWritePointer (0);
    // The meter copy is the reduction alone; outGain is added inside gainsFromDb and so never
    // shows in the meter.
    orvdsp::copy (display.getWritePointer (0), gr, n);
    gainsFromDb (gr, outGain, gain, n);

    for (size_t k = 0; k < 4; ++k)
        juce::FloatVectorOperations::multiply (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), gain, n);

    // Dry/wet per pair.
    setTargetIfChanged (mix0, juce::jlimit (0.0f, 1.0f, drywetCh0Param->get() + inputBuffers[drywetCh0ModIn]->getSample (0, 0)));
    setTargetIfChanged (mix1, juce::jlimit (0.0f, 1.0f, drywetCh1Param->get() + inputBuffers[drywetCh1ModIn]->getSample (0, 0)));
    // Modulation was read at sample 0, so each pair has one mix target per block. The clamp keeps
    // the sum of parameter and modulation between 0 and 1.
    juce::SmoothedValue<float>* mixes[2] = { &mix0, &mix1 };
    for (size_t pair = 0; pair < 2; ++pair)
    {
        auto& smoother = *mixes[pair];
        const float a = smoother.getCurrentValue();
        // Advances one step per block, before the length check, so an empty block still moves the
        // ramp.
        const float b = smoother.getNextValue();
        if (n < 1)
            continue;

        const float dryStart = dryWetCurve (1.0f - a);
        const float wetStart = dryWetCurve (a);
        // The curve is evaluated at the block's two ends and joined by a straight line. Dividing
        // by n, not n - 1, stops one step short of the end value, which is where the next block
        // starts.
        const float dryStep = (dryWetCurve (1.0f - b) - dryStart) / static_cast<float> (n);
        const float wetStep = (dryWetCurve (b) - wetStart) / static_cast<float> (n);
        for (size_t k = 2 * pair; k < 2 * pair + 2; ++k)
        {
            const float* in = inputBuffers[k]->getReadPointer (0);
            float* out = outputBuffers[k]->getWritePointer (0);
            for (int i = 0; i < n; ++i)
            {
                const auto fi = static_cast<float> (i);
                out[i] = in[i] * (dryStart + fi * dryStep) + out[i] * (wetStart + fi * wetStep);
            }
        }
    }

    // Gain-reduction meter: jumps toward less reduction, follows more along its ramp.
    if (n >= 1)
    {
        const float v = display.getSample (0, 0);
        if (v > reductionMeter.getCurrentValue())
            reductionMeter.setCurrentAndTargetValue (v);
        else
            setTargetIfChanged (reductionMeter, v);
    }
    levelMeter.getNextValue();
    reductionMeter.getNextValue();
    publishMeters();
}

void Compressor::publishMeters() noexcept
{
    // A level of 0 has no logarithm and is published as the floor. Relaxed order is enough because
    // each meter is a separate value that guards no other data.
    const float level = levelMeter.getCurrentValue();
    publishedLevel.store (level > 0.0f ? juce::jmax (20.0f * std::log10 (level), floorDb) : floorDb,
                          std::memory_order_relaxed);
    publishedReduction.store (reductionMeter.getCurrentValue(), std::memory_order_relaxed);
}

float Compressor::getValue (const juce::String& name)
{
    if (name == "maxGR")
        return publishedReduction.load (std::memory_order_relaxed);
    if (name == "maxRMS")
        return publishedLevel.load (std::memory_order_relaxed);
    return 0.0f;
}
} // namespace orv
