#include "TectraOscillator.h"

#include "ADSR.h"
#include "engine/graph/ModuleBinder.h"
#include "shared/dsp/CpuFeatures.h"
#include "engine/graph/VectorOps.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 // AVX without FMA: every product and sum rounds as in the plain loop.
 #define ORV_TECTRA_WIDE __attribute__ ((target ("avx")))
#endif

namespace orv
{
namespace
{
    constexpr float maximumDelaySeconds = 0.005f;
    constexpr double cycle = 6.28318;
    constexpr double halfCycle = 3.14159;
    // Below the wrap by far more than a rounding step of the phase.
    constexpr float nearWrap = 6.28f;
    constexpr std::array<float, 4> resetStartPhases { 0.196348757f, 1.57079005f, 4.71236992f, 2.35618496f };

    float decibelsToGain (orvdsp::PowCache<float>& power, float dB) noexcept
    {
        return dB > -100.0f ? power (10.0f, 0.05f * dB) : 0.0f;
    }

    /** A partial's phase one step on, in double and wrapped into the cycle. */
    double steppedPhase (float phase, float step) noexcept
    {
        const double next = (double) phase + (double) step;
        return next >= cycle ? std::fmod (next, cycle) : next;
    }

#ifdef ORV_TECTRA_WIDE
    /** The plain rotation with steady gains, all four partials in one register: the
        same products, sums and roundings per partial, and the same order of the sum.
        gain[0] carries the first partial's sign (a negated product is the product of
        the negated gain). */
    ORV_TECTRA_WIDE void rotateSteadyWide (float* out, int n, const float* w, float* phase, double* cs, double* sn,
                                           const double* cw, const double* sw, const float* gain) noexcept
    {
        __m256d cosines = _mm256_loadu_pd (cs), sines = _mm256_loadu_pd (sn);
        const __m256d stepCos = _mm256_loadu_pd (cw), stepSin = _mm256_loadu_pd (sw);
        const __m128 step = _mm_loadu_ps (w), gains = _mm_loadu_ps (gain), wrapLevel = _mm_set1_ps (nearWrap);
        __m128 phases = _mm_loadu_ps (phase);

        for (int j = 0; j < n; ++j)
        {
            const __m128 y = _mm_mul_ps (gains, _mm256_cvtpd_ps (sines));

            const __m128 before = phases;
            phases = _mm_add_ps (before, step);
            if (_mm_movemask_ps (_mm_cmpge_ps (phases, wrapLevel)) != 0)
            {
                alignas (16) float last[4], next[4];
                _mm_store_ps (last, before);
                for (int k = 0; k < 4; ++k)
                    next[k] = (float) steppedPhase (last[k], w[k]);
                phases = _mm_load_ps (next);
            }

            const __m256d c = _mm256_sub_pd (_mm256_mul_pd (cosines, stepCos), _mm256_mul_pd (sines, stepSin));
            sines = _mm256_add_pd (_mm256_mul_pd (sines, stepCos), _mm256_mul_pd (cosines, stepSin));
            cosines = c;

            // ((y0 + y1) + y2) + y3, as the plain loop sums.
            __m128 sum = _mm_add_ss (y, _mm_movehdup_ps (y));
            sum = _mm_add_ss (sum, _mm_movehl_ps (y, y));
            sum = _mm_add_ss (sum, _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 3, 3, 3)));
            _mm_store_ss (out + j, sum);
        }

        _mm256_storeu_pd (cs, cosines);
        _mm256_storeu_pd (sn, sines);
        _mm_storeu_ps (phase, phases);
    }
#endif
} // namespace

TectraOscillator::TectraOscillator (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    typeParam = bind.choiceParam ("type");
    subLevelParam = bind.floatParam ("subLevel");
    overtonesLevelParam = bind.floatParam ("overtonesLevel");
    intensityParam = bind.floatParam ("intensity");
    phaseResetOnParam = bind.boolParam ("phase_reset_on");
    wrapEnabledParam = bind.boolParam ("wrap_enabled");
    phaseOptParam = bind.boolParam ("phase_opt");
    softClipParam = bind.boolParam ("soft_clip");
    inputBuffers = bind.inputs ({ "keyfollow_in", "pitch_mod_in", "midinote_in", "trigger_in", "volRampIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

TectraOscillator::~TectraOscillator() = default;

void TectraOscillator::init()
{
    reset();
}

void TectraOscillator::reset()
{
    phases = {};
    startPhases = resetStartPhases;
    snapGains = true;
}

void TectraOscillator::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    wide = orvnn::cpu::useWideVectors();
    reset();
    phases = {};
    for (auto& gain : gains)
    {
        gain.reset ((int) std::floor (newSampleRate * 0.046875));
        gain.setCurrentAndTargetValue (gain.getTargetValue());
    }

    // Sized once for the longest alignment delay, so later time changes never allocate.
    const float time = delayTime.load (std::memory_order_relaxed);
    delay.maximumDelayTime = maximumDelaySeconds;
    delay.delayTime = juce::jlimit (0.0f, maximumDelaySeconds, time);
    delay.disabled = ! (time > 0.0f);
    delay.prepare ({ newSampleRate, (juce::uint32) orv::AudioBuffer::portLength, 1 });
    appliedDelayTime = time;
    delayNeedsUpdate = false;
    scratch.clear();
}

int TectraOscillator::getOversamplingFactor() { return oversamplingFactor; }
void TectraOscillator::setOversamplingFactor (int factor) { oversamplingFactor = factor; }

void TectraOscillator::setDelayTime (float seconds)
{
    // Only recorded here; the audio thread applies it at the start of its next audible block.
    ModuleBase::setDelayTime (seconds);
}

void TectraOscillator::applyRequestedDelayTime() noexcept
{
    const float requested = delayTime.load (std::memory_order_relaxed);
    if (! delayNeedsUpdate && requested == appliedDelayTime)
        return;

    appliedDelayTime = requested;
    delayNeedsUpdate = false;
    delay.setDelayTimeAsync (requested);
}

void TectraOscillator::process (int numSamples)
{
    sumAllInputs (numSamples);
    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const float m = inputBuffers[2]->getReadPointer (0)[0];
    const float k = inputBuffers[0]->getReadPointer (0)[0];
    const bool wrap = wrapEnabledParam->get();
    const bool phaseOpt = phaseOptParam->get();
    const bool softClip = softClipParam->get();
    juce::ignoreUnused (typeParam->getIndex(), phaseResetOnParam->get());

    for (size_t o = 1; o < outputBuffers.size(); ++o)
        outputBuffers[o]->clear (0, n);

    // Notes from 60 up have no sub unless it follows the played pitch.
    if (m >= 60.0f && ! wrap)
    {
        outputBuffers[0]->clear (0, n);
        return;
    }

    applyRequestedDelayTime();

    const int resetMode = phaseResetMode.load (std::memory_order_relaxed);
    const bool envelopeIdle = amplitudeEnvelope == nullptr || amplitudeEnvelope->isIdleAtBlockStart();
    const bool resetPermission = resetMode == 2 || envelopeIdle;

    // Base frequency: the pitch class folded into one octave, or the note itself.
    const float s = 48.0f * k;
    const float pc = std::fmod (s, 12.0f);
    const float nc = std::fmod (m, 12.0f);
    const float r = tuningScale.load (std::memory_order_relaxed);
    const float t = tuneRatio.load (std::memory_order_relaxed);
    float F;
    if (wrap)
        F = (float) (32.7 * (double) basePow (r, s)) * t;
    else if (nc == 0.0f)
        F = glideEnabled.load (std::memory_order_relaxed) ? (float) (32.7 * (double) basePow (r, pc)) * t : 32.7f * t;
    else
        F = (float) (65.41 * (double) basePow (r, pc)) * t;

    // Partial levels: the harmonics sit 20, 32 and 55 dB under the fundamental.
    const float gSub = decibelsToGain (levelPows[0], subLevelParam->get());
    const float gOver = decibelsToGain (levelPows[1], overtonesLevelParam->get());
    const float gInt = decibelsToGain (levelPows[2], intensityParam->get());
    const std::array<float, 4> targets { gSub, (float) (0.1 * (double) gOver * (double) gInt),
                                         (float) (0.025118922504317 * (double) gOver),
                                         (float) (0.001778280438382 * (double) gOver * (double) gInt) };
    for (size_t p = 0; p < 4; ++p)
    {
        if (snapGains)
            gains[p].setCurrentAndTargetValue (targets[p]);
        else
            gains[p].setTargetValue (targets[p]);
    }
    snapGains = false;

    currentNoteClass.exchange ((int) nc, std::memory_order_relaxed);

    float* out = outputBuffers[0]->getWritePointer (0);
    const float* trigger = inputBuffers[3]->getReadPointer (0);

    if (n > 0)
    {
        // The four partials run side by side, so their phasor recurrences overlap; each
        // partial's arithmetic and the order of the sum are those of one partial at a time.
        float w[4], phase[4];
        double cw[4], sw[4], cs[4], sn[4];
        bool wait[4];
        for (size_t p = 0; p < 4; ++p)
        {
            w[p] = (float) ((double) (F * (float) (p + 1)) * cycle * sampleDuration);
            // sin(phase) by a rotating phasor, re-anchored on the stored phase each block
            // and after every jump of the phase.
            if (! (w[p] == stepAngle[p]))
            {
                stepAngle[p] = w[p];
                stepCos[p] = std::cos ((double) w[p]);
                stepSin[p] = std::sin ((double) w[p]);
            }
            cw[p] = stepCos[p];
            sw[p] = stepSin[p];
            cs[p] = std::cos ((double) phases[p]);
            sn[p] = std::sin ((double) phases[p]);
            phase[p] = phases[p];
            wait[p] = waiting[p];
        }

        // Most blocks neither restart a partial nor wait for one: they take the plain
        // rotation below, the same arithmetic without the per-sample checks.
        bool plain = true;
        for (size_t p = 0; p < 4; ++p)
            plain = plain && ! wait[p] && std::isfinite (w[p]) && std::isfinite (phase[p]);
        if (plain && resetPermission)
            plain = orvdsp::countTriggerCode (trigger, n, 3) == 0;

        if (plain)
            renderPlain (out, n, w, phase, cs, sn, cw, sw, phaseOpt);
        for (int j = 0; j < n && ! plain; ++j)
        {
            const bool restart = resetPermission && (int) trigger[j] == 3;
            float sum = 0.0f;
            for (size_t p = 0; p < 4; ++p)
            {
                float y = (float) sn[p];
                float q = phase[p];
                if (restart)
                {
                    wait[p] = wait[p] || phaseOpt;
                    q = phaseOpt ? startPhases[p] : 0.0f;
                }

                float gate = 1.0f;
                if (wait[p])
                {
                    if ((double) q >= halfCycle)
                    {
                        wait[p] = false;
                        y = 0.0f; // the recurrence restarts from sin(-w), sin(-2w)
                    }
                    else
                    {
                        gate = 0.0f;
                    }
                }

                const double next = steppedPhase (q, w[p]);
                const float nextPhase = (float) next;

                if (q == phase[p])
                {
                    const double c = cs[p] * cw[p] - sn[p] * sw[p];
                    sn[p] = sn[p] * cw[p] + cs[p] * sw[p];
                    cs[p] = c;
                }
                else
                {
                    cs[p] = std::cos (next);
                    sn[p] = std::sin (next);
                }
                phase[p] = nextPhase;

                const float g = gains[p].getNextValue();
                if (p == 0)
                    sum = gate * (phaseOpt ? g * y : -(g * y));
                else
                    sum += g * y;
            }
            out[j] = sum;
        }

        for (size_t p = 0; p < 4; ++p)
        {
            phases[p] = phase[p];
            waiting[p] = wait[p];
        }

        if (softClip)
            for (int j = 0; j < n; ++j)
                out[j] = (float) (std::tanh (1.12168932 * (double) out[j]) / 1.08068037);
    }

    // Time alignment with the other delayed voice signals: on the port itself when the
    // delayed output is in use, else on a copy that keeps the line's history going.
    if (useDelayedOutput.load (std::memory_order_relaxed))
    {
        auto block = juce::dsp::AudioBlock<float> (*outputBuffers[0]).getSubBlock (0, (size_t) n);
        delay.process (juce::dsp::ProcessContextReplacing<float> (block));
        return;
    }
    scratch.setSize (1, n, false, false, true);
    scratch.copyFrom (0, 0, *outputBuffers[0], 0, 0, n);
    juce::dsp::AudioBlock<float> block (scratch);
    delay.process (juce::dsp::ProcessContextReplacing<float> (block));
}
void TectraOscillator::renderPlain (float* out, int n, const float* w, float* phase, double* cs, double* sn,
                                    const double* cw, const double* sw, bool phaseOpt) noexcept
{
    // Partials 0 and 1 in one pair of lanes, 2 and 3 in the other: every lane does the
    // arithmetic of one partial alone, so the samples are those of one at a time.
    using Pair = double __attribute__ ((vector_size (16)));
    using Quad = float __attribute__ ((vector_size (16)));

    Pair cosA { cs[0], cs[1] }, cosB { cs[2], cs[3] };
    Pair sinA { sn[0], sn[1] }, sinB { sn[2], sn[3] };
    const Pair stepCosA { cw[0], cw[1] }, stepCosB { cw[2], cw[3] };
    const Pair stepSinA { sw[0], sw[1] }, stepSinB { sw[2], sw[3] };
    const Quad step { w[0], w[1], w[2], w[3] };
    Quad phases4 { phase[0], phase[1], phase[2], phase[3] };

    // Gains at rest give their target every sample.
    bool steady = true;
    float g[4];
    for (size_t p = 0; p < 4; ++p)
    {
        steady = steady && ! gains[p].isSmoothing();
        g[p] = gains[p].getTargetValue();
    }
#ifdef ORV_TECTRA_WIDE
    if (steady && wide)
    {
        const float signedGains[] = { phaseOpt ? g[0] : -g[0], g[1], g[2], g[3] };
        rotateSteadyWide (out, n, w, phase, cs, sn, cw, sw, signedGains);
        return;
    }
#endif

    for (int j = 0; j < n; ++j)
    {
        const float y0 = (float) sinA[0], y1 = (float) sinA[1], y2 = (float) sinB[0], y3 = (float) sinB[1];

        // Each phase is held in single precision: the sum of two floats formed in double
        // and rounded back is their float sum (double holds more than twice the bits), so
        // the phases step as floats. Near the wrap each lane takes the double form.
        const Quad before = phases4;
        phases4 = before + step;
        if (phases4[0] >= nearWrap || phases4[1] >= nearWrap || phases4[2] >= nearWrap || phases4[3] >= nearWrap)
        {
            for (int k = 0; k < 4; ++k)
                phases4[k] = (float) steppedPhase (before[k], w[k]);
        }

        const Pair cA = cosA * stepCosA - sinA * stepSinA;
        const Pair cB = cosB * stepCosB - sinB * stepSinB;
        sinA = sinA * stepCosA + cosA * stepSinA;
        sinB = sinB * stepCosB + cosB * stepSinB;
        cosA = cA;
        cosB = cB;

        if (! steady)
            for (size_t p = 0; p < 4; ++p)
                g[p] = gains[p].getNextValue();

        float sum = phaseOpt ? g[0] * y0 : -(g[0] * y0);
        sum += g[1] * y1;
        sum += g[2] * y2;
        sum += g[3] * y3;
        out[j] = sum;
    }

    for (int k = 0; k < 2; ++k)
    {
        cs[k] = cosA[k];
        cs[k + 2] = cosB[k];
        sn[k] = sinA[k];
        sn[k + 2] = sinB[k];
    }
    for (int k = 0; k < 4; ++k)
        phase[k] = phases4[k];
}
} // namespace orv
