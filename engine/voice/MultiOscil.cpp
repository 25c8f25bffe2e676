/*
 * Turns per-sample pitch modulation into one of four waveforms, a block at a time. The pitch
 * ratios lead either to renderSine or to a table of frequencies for the saw, square or triangle
 * loop. Those three advance a phase, report wraps, edges and corners to their own Corrections, and
 * only then call advance, since both work from the same buffer position. The sine gathers its
 * phases in that same table and evaluates them together. Call prepare, then reset, before
 * rendering, because reset derives a filter coefficient from the sample rate.
 */
#include "MultiOscil.h"

#include "StepCorrectionTable.h"
#include "shared/dsp/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orvdsp
{
namespace
{
    constexpr float fixedSemitone = 1.0594631f;
    constexpr double sineCycle = 6.28318;

    /** Frequencies below 0 Hz (a large negative hertz offset) or not finite stop the wave. */
    inline float nonNegative (float f) noexcept
    {
        // NaN fails both comparisons, so it ends up at 0 like a negative or infinite value.
        return f >= 0.0f && f <= 1.0e30f ? f : 0.0f;
    }

    /** Table position of an event d samples back: e = round-half-even (q - 0.5), u = q - e. */
    inline int tablePosition (float d, float& fraction) noexcept
    {
        const float q = d * (float) StepCorrectionTable::subSteps;
        // The fraction lies between 0 and 1, both ends possible: q = 2.3 gives e = 2 and u = 0.3,
        // while q = 3.0 gives 2.5, which rounds to the even 2, so u = 1.0.
        const float e = std::nearbyint (q - 0.5f);
        fraction = q - e;
        return (int) e;
    }

    /** sin(x) in double precision for |x| up to sineReach: x less the nearest multiple
        of 2 pi (in two parts, so the product is exact), then the series of sin to its
        27th power, which on [-pi, pi] stays within about 1e-15 of the true value. */
    constexpr double sineReach = 65536.0;
    constexpr double twoPiHi = 6.2831853069365025; // 2 pi to 32 bits: k x twoPiHi is exact
    constexpr double twoPiLo = 2.430840202602477e-10; // the rest of 2 pi
    constexpr double inverseTwoPi = 0.15915494309189535;
    constexpr double sineSeries[] = { -9.183689863795546e-29,
                                        6.446950284384474e-26,
                                        -3.868170170630684e-23,
                                        1.9572941063391263e-20,
                                        -8.22063524662433e-18,
                                        2.8114572543455206e-15,
                                        -7.647163731819816e-13,
                                        1.6059043836821613e-10,
                                        -2.505210838544172e-08,
                                        2.7557319223985893e-06,
                                        -0.0001984126984126984,
                                        0.008333333333333333,
                                        -0.16666666666666666,
                                        1.0 };

    // Needs strict floating-point evaluation: if the compiler may regroup sums, the constant added
    // and taken away cancels and k is no longer whole.
    inline double sineReduced (double x) noexcept
    {
        // Round to the nearest whole number of cycles: adding and taking away 1.5 x 2^52
        // leaves no fraction bits (round to nearest, the default mode).
        const double k = (x * inverseTwoPi + 6755399441055744.0) - 6755399441055744.0;
        const double r = (x - k * twoPiHi) - k * twoPiLo;
        const double r2 = r * r;
        double p = sineSeries[0];
        for (size_t i = 1; i < std::size (sineSeries); ++i)
            p = p * r2 + sineSeries[i];
        return r * p;
    }
} // namespace

//==============================================================================
void MultiOscil::Corrections::clear() noexcept
{
    buffer.fill (0.0f);
    position = 0;
}

// Spreads the correction for a jump d samples ago over the buffer entries from the current
// position on. Callers get d by dividing the phase overshoot by the phase step.
void MultiOscil::Corrections::addStep (float sign, float d) noexcept
{
    float u = 0.0f;
    const int e = tablePosition (d, u);
    if (e < 0 || e >= StepCorrectionTable::stepLength)
        return;

    const auto& table = StepCorrectionTable::get();
    // minor selects the table row for the sub-sample offset; major counts whole samples already
    // gone by, so reading starts that far into the row and the tap count shrinks to match.
    const int minor = e % StepCorrectionTable::subSteps;
    const int major = e / StepCorrectionTable::subSteps;
    const float* value = table.stepValue[(size_t) minor].data() + major;
    const float* delta = table.stepDelta[(size_t) minor].data() + major;
    float* target = buffer.data() + position;
    const int taps = StepCorrectionTable::stepTaps - major;
    for (int k = 0; k < taps; ++k)
        target[k] += sign * (value[k] + u * delta[k]);
}

// Works as addStep does, for a corner instead of a jump: slopeChange is the change in level per
// sample.
void MultiOscil::Corrections::addRamp (float slopeChange, float d) noexcept
{
    float u = 0.0f;
    const int e = tablePosition (d, u);
    if (e < 0 || e >= StepCorrectionTable::rampLength - 1)
        return;

    const auto& table = StepCorrectionTable::get();
    const int minor = e % StepCorrectionTable::subSteps;
    const int major = e / StepCorrectionTable::subSteps;
    const float* value = table.rampValue[(size_t) minor].data() + major;
    const float* slope = table.rampSlope[(size_t) minor].data() + major;
    float* target = buffer.data() + position;
    const int taps = StepCorrectionTable::rampTaps - major;
    for (int k = 0; k < taps; ++k)
        target[k] += slopeChange * (value[k] + u * slope[k]);
}

float MultiOscil::Corrections::advance (float ideal) noexcept
{
    // The ideal value lands four entries ahead while corrections start at the current one, so the
    // smoothing of an edge can begin before the edge itself comes out.
    buffer[(size_t) position + 4] += ideal;
    const float raw = buffer[(size_t) position];

    // The 72 entries from 256 on still hold pending values, so they move to the front, where entry
    // 256 becomes entry 0. The rest is zeroed because later values are added to what is there.
    if (position >= 255)
    {
        std::copy (buffer.begin() + 256, buffer.end(), buffer.begin());
        std::fill (buffer.begin() + 72, buffer.end(), 0.0f);
        position = 0;
    }
    else
    {
        ++position;
    }
    return raw;
}

//==============================================================================
MultiOscil::MultiOscil()
{
    // Build the shared tables here, on the constructing thread, never on the audio thread.
    StepCorrectionTable::get();
}

MultiOscil::~MultiOscil() = default;

// Leaves the filter state and dcR alone, so reset has to follow a change of rate. The rate must be
// above 0, as its reciprocal scales the phase steps.
void MultiOscil::prepare (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;
    sampleDuration = 1.0f / sampleRate;
    wideSine = orvnn::cpu::useWideVectors();
}

void MultiOscil::reset() noexcept
{
    sawPhase = 0.5f;
    sawLowpass = 0.0f;
    sawCorrections.clear();

    squarePhase = 0.0;
    squareLevel = 0.5;
    squareFallen = false;
    squareLowpass = 0.0;
    squareCorrections.clear();
    dcY1 = dcX1 = 0.0;
    // Feedback of the square's DC blocker, with a corner near 20 Hz (126 / 2 pi): at 44100 Hz it
    // is about 0.99714.
    dcR = (double) (1.0f - 126.0f * (1.0f / sampleRate));

    trianglePhase = 0.25f;
    triangleFalling = false;
    triangleLowpass = 0.0f;
    triangleCorrections.clear();

    sinePhase = 0.0f;
}

void MultiOscil::computePitchRatios (const float* pitchMod, int numSamples, float ratio, PitchRatios& out) noexcept
{
    numSamples = std::min (numSamples, maxBlock);
    if (numSamples <= 0)
        return;

    // The common case: the modulation holds still for the block.
    const float first = pitchMod[0];
    const bool constant = std::all_of (pitchMod, pitchMod + numSamples, [first] (float v) { return v == first; });

    if (constant)
    {
        // A modulation of 1 spans 72 steps: 1/6 gives an exponent of 12 and a fixed factor of
        // about 2.
        const float fixed = out.fixedPow (fixedSemitone, 72.0f * first);
        const float step = out.stepPow (ratio, 72.0f * first);
        std::fill (out.fixed.begin(), out.fixed.begin() + numSamples, fixed);
        std::fill (out.step.begin(), out.step.begin() + numSamples, step);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        out.fixed[(size_t) i] = std::pow (fixedSemitone, 72.0f * pitchMod[i]);
        out.step[(size_t) i] = std::pow (ratio, 72.0f * pitchMod[i]);
    }
}

void MultiOscil::render (orv::AudioBuffer& output, const orv::AudioBuffer& pitchMod, const orv::AudioBuffer& trigger,
                         int numSamples, int wave, float frequency, bool resetPermission, int resetMode) noexcept
{
    // Only the output's length limits the block here, so pitchMod and trigger must hold as many
    // samples.
    numSamples = std::min (numSamples, std::min (maxBlock, output.getNumSamples()));
    if (numSamples <= 0 || wave < 0 || wave > 3)
        return;

    computePitchRatios (pitchMod.getReadPointer (0), numSamples, stepRatio.load (std::memory_order_relaxed), ownRatios);
    renderWithRatios (output.getWritePointer (0), ownRatios, trigger.getReadPointer (0), numSamples, wave, frequency,
                      resetPermission, resetMode);
}

void MultiOscil::renderWithRatios (float* output, const PitchRatios& ratios, const float* trigger, int numSamples,
                                   int wave, float x, bool resetPermission, int resetMode) noexcept
{
    numSamples = std::min (numSamples, maxBlock);
    if (numSamples <= 0 || wave < 0 || wave > 3)
        return;

    const bool canReset = resetPermission && resetMode != 0;

    if (wave == sine)
    {
        renderSine (output, ratios, trigger, numSamples, x, canReset);
        return;
    }

    // Per-sample frequency of the corrected waves.
    const float r = stepRatio.load (std::memory_order_relaxed);
    const float t = tuneRatio.load (std::memory_order_relaxed);
    // Turns the offset into a factor once per block: 12 at the default ratio is about 2. The
    // ratios loaded above stay the same for the whole loop below.
    const float offsetRatio = offsetPow (r, semitoneOffset);
    const float h = hertzOffset;
    const float m = multiplier;
    for (int i = 0; i < numSamples; ++i)
    {
        const float F = std::min (x * ratios.fixed[(size_t) i], frequencyLimit);
        const float f1 = F * (ratios.step[(size_t) i] * offsetRatio);
        // With m at 1 the limit also covers the hertz offset; otherwise it applies before m and h,
        // so the result may exceed it. For f1 = 2000, h = 100 and t = 1, m = 1 gives 2058 and m =
        // 2 gives 4100.
        const float f = m == 1.0f ? std::min ((f1 + h) * t, frequencyLimit)
                                  : std::min (f1 * t, frequencyLimit) * m + h * t;
        frequencies[(size_t) i] = nonNegative (f);
    }

    if (wave == saw)
        renderSaw (output, frequencies.data(), trigger, numSamples, canReset);
    else if (wave == square)
        renderSquare (output, frequencies.data(), trigger, numSamples, canReset);
    else
        renderTriangle (output, frequencies.data(), trigger, numSamples, canReset);
}

// The ideal level falls from 0.5 to -0.5 as the phase climbs from 0 to 1, so a wrap is a jump of
// +1. A restart returns to mid-ramp, level 0, and lets what is already in the buffer play out.
void MultiOscil::renderSaw (float* out, const float* freq, const float* trig, int n, bool canReset) noexcept
{
    float phase = sawPhase;
    float lowpass = sawLowpass;
    const float invRate = sampleDuration;

    for (int i = 0; i < n; ++i)
    {
        const float inc = freq[i] * invRate;
        // The cast drops the fraction, so codes from 3.0 up to just below 4.0 restart the wave.
        const bool restart = canReset && (int) trig[i] == 3;
        float p = (restart ? 0.5f : phase) + inc;
        if (p >= 1.0f)
        {
            p -= 1.0f;
            // Overshoot divided by the step is the age of the wrap: phase 0.98 with inc 0.05
            // leaves p = 0.03, 0.6 samples back. With inc at 0, a phase below 1 cannot get here,
            // which keeps the division defined.
            sawCorrections.addStep (1.0f, p / inc);
        }
        const float raw = sawCorrections.advance (0.5f - p);
        lowpass += 0.6f * (raw - lowpass);
        out[i] = 1.84f * lowpass;
        phase = p;
    }

    sawPhase = phase;
    sawLowpass = lowpass;
}

// squareFallen tells which half of the cycle has been entered, so an edge is corrected once
// although p stays past 0.5 for many samples.
void MultiOscil::renderSquare (float* out, const float* freq, const float* trig, int n, bool canReset) noexcept
{
    double phase = squarePhase;

    for (int i = 0; i < n; ++i)
    {
        const double inc = (double) (freq[i] * sampleDuration);
        double p;
        if (canReset && (int) trig[i] == 3)
        {
            p = 0.0;
            squareLevel = 0.5;
            squareFallen = false;
        }
        else
        {
            p = phase + inc;
            if (! squareFallen && p >= 0.5)
            {
                squareCorrections.addStep (-1.0f, (float) ((p - 0.5) / inc));
                squareLevel = -0.5;
                squareFallen = true;
                // A large step can cross both edges in one sample: phase 0.45 with inc 0.6 gives p
                // = 1.05, so the fall lies 0.917 samples back and the rise 0.083.
                if (p >= 1.0)
                {
                    p -= 1.0;
                    squareCorrections.addStep (1.0f, (float) (p / inc));
                    squareLevel = 0.5;
                    squareFallen = false;
                }
            }
            else if (squareFallen && p >= 1.0)
            {
                p -= 1.0;
                squareCorrections.addStep (1.0f, (float) (p / inc));
                squareLevel = 0.5;
                squareFallen = false;
                if (p >= 0.5)
                {
                    squareCorrections.addStep (-1.0f, (float) ((p - 0.5) / inc));
                    squareLevel = -0.5;
                    squareFallen = true;
                }
            }
        }

        const float raw = squareCorrections.advance ((float) squareLevel);
        const float lowpass = (float) squareLowpass + 0.6f * (raw - (float) squareLowpass);
        squareLowpass = lowpass;
        // The DC blocker passes the change in its input plus most of its last output, so a
        // constant level decays to 0.
        const double y = ((double) lowpass - dcX1) + dcR * dcY1;
        dcX1 = lowpass;
        dcY1 = y;
        out[i] = (float) (1.45 * y);
        phase = p;
    }

    squarePhase = phase;
}

// The ideal level climbs by 2 per cycle in the first half and drops by 2 per cycle in the second,
// so the slope changes by 4 x inc per sample: down at phase 0.5, up at the wrap.
void MultiOscil::renderTriangle (float* out, const float* freq, const float* trig, int n, bool canReset) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float ideal;
        if (canReset && (int) trig[i] == 3)
        {
            // Unlike the saw and square restarts, this one discards the values still queued in the
            // buffer, so the output starts again from silence.
            triangleCorrections.clear();
            trianglePhase = 0.25f;
            triangleLowpass = 0.0f;
            triangleFalling = false;
            ideal = 0.0f;
        }
        else
        {
            const float inc = freq[i] * sampleDuration;
            float p = trianglePhase + inc;
            if (! triangleFalling)
            {
                if (p >= 0.5f)
                {
                    triangleCorrections.addRamp (-4.0f * inc, (p - 0.5f) / inc);
                    triangleFalling = true;
                    if (p >= 1.0f)
                    {
                        p -= 1.0f;
                        triangleCorrections.addRamp (4.0f * inc, p / inc);
                        triangleFalling = false;
                    }
                }
            }
            else if (p >= 1.0f)
            {
                p -= 1.0f;
                triangleCorrections.addRamp (4.0f * inc, p / inc);
                triangleFalling = false;
                if (p >= 0.5f)
                {
                    triangleCorrections.addRamp (-4.0f * inc, (p - 0.5f) / inc);
                    triangleFalling = true;
                }
            }
            ideal = triangleFalling ? 0.5f - 2.0f * (p - 0.5f) : 2.0f * p - 0.5f;
            trianglePhase = p;
        }

        const float raw = triangleCorrections.advance (ideal);
        triangleLowpass += 0.92f * (raw - triangleLowpass);
        out[i] = 1.95f * triangleLowpass;
    }
}

namespace
{
    /** The series over a block whose phases are all within reach. */
    void sineSeriesBlock (const float* phases, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = (float) sineReduced ((double) phases[i]);
    }

#if defined(__x86_64__) || defined(__i386__)
    /** The same loop four lanes wide: AVX2 without fused multiply-add, so every lane
        rounds exactly as the portable loop does. */
    __attribute__ ((target ("avx2"))) void sineSeriesBlockWide (const float* phases, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = (float) sineReduced ((double) phases[i]);
    }
#endif
} // namespace

void MultiOscil::sineOfPhases (const float* phases, float* out, int n, bool wide) noexcept
{
    // One check for the block keeps the series loop free of branches.
    bool inReach = true;
    // A NaN fails the comparison, so one such phase sends the block to the slower loop, where only
    // values out of reach use std::sin.
    for (int i = 0; i < n; ++i)
        inReach = inReach & (std::abs (phases[i]) <= (float) sineReach);

    if (! inReach)
    {
        for (int i = 0; i < n; ++i)
            out[i] = std::abs (phases[i]) <= (float) sineReach ? (float) sineReduced ((double) phases[i])
                                                               : std::sin (phases[i]);
        return;
    }

#if defined(__x86_64__) || defined(__i386__)
    // wide may only be true on a processor with AVX2, or the call below hits an illegal
    // instruction.
    if (wide)
    {
        sineSeriesBlockWide (phases, out, n);
        return;
    }
#else
    juce::ignoreUnused (wide);
#endif
    sineSeriesBlock (phases, out, n);
}

void MultiOscil::renderSine (float* out, const PitchRatios& ratios, const float* trig, int n, float x,
                             bool canReset) noexcept
{
    // The wrap happens between blocks only; it keeps the running sum small, since float rounding
    // grows with the phase.
    if (sinePhase > (float) sineCycle)
        sinePhase = (float) std::fmod ((double) sinePhase, sineCycle);

    const float r = stepRatio.load (std::memory_order_relaxed);
    const float t = tuneRatio.load (std::memory_order_relaxed);
    const float offsetRatio = offsetPow (r, semitoneOffset);
    const double radiansPerHertz = sineCycle * (double) sampleDuration;

    // The phases first (a float running sum), then their sines over the whole block.
    float phase = sinePhase;
    for (int i = 0; i < n; ++i)
    {
        // Unlike the other waves, the sine leaves out the fixed factor and the frequency limit: x
        // = 100, multiplier 2 and an offset of 5 Hz give 205 Hz when the other factors are 1.
        const float f = nonNegative (((x * (ratios.step[(size_t) i] * offsetRatio)) * multiplier + hertzOffset) * t);
        double w = (double) f * radiansPerHertz;
        if (w >= sineCycle) // the same samples as the aliased frequency, without the huge phase steps
            w = std::fmod (w, sineCycle);

        if (canReset && (int) trig[i] == 3)
            phase = 0.0f;
        // Stored before it advances, so a restart sample is sin (0) = 0 and the pitch of sample i
        // first shows in sample i + 1.
        frequencies[(size_t) i] = phase;
        phase += (float) w;
    }
    sineOfPhases (frequencies.data(), out, n, wideSine);
    sinePhase = phase;
}
} // namespace orvdsp
