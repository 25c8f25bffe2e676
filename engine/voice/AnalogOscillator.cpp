/*
 * Renders one voice's main oscillator block by block. Each block turns key follow, octave and
 * pitch into one base frequency, then either renders core 0 alone and copies it to the four
 * outputs, or renders core 0 with up to seven stack cores and mixes them to left, right and mono.
 * Both paths read the same per-sample pitch ratios, so these are computed before any core runs.
 * The left and right signals pass through the alignment delay last. The tuning and delay setters
 * only store values, which a later block picks up.
 */
#include "AnalogOscillator.h"

#include "ADSR.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>

namespace orv
{
namespace
{
    constexpr float maximumDelaySeconds = 0.005f;

    /** Classic-mode detune curve, highest power first (evaluated by Horner's rule). */
    constexpr double classicDetuneCurve[] = { 10028.7312891634, -50818.8652045924, 111363.4808729368,
                                              -138150.6761080548, 106649.6679158292, -53046.9642751875,
                                              17019.951858008, -3425.0836591318, 404.2703938388,
                                              -24.1878824391, 0.6717417634, 0.0030115596 };

    // Slope of each stack core, 1..7 in order, for the multiplier 1 + slope * u. At u = 1 core 5
    // runs at about 1.107 times the base frequency and core 6 at about 0.890.
    constexpr float classicSlope[] = { 0.01991221f, -0.01952356f, 0.06216538f, -0.06288439f,
                                       0.10745242f, -0.11002313f, 0.041f };
    // Offset in hertz per unit of detune outside classic mode, again for cores 1..7. At detune 2
    // core 1 gets +7 Hz and core 2 gets -3 Hz, whatever key is played.
    constexpr float hertzPerDetune[] = { 3.5f, -1.5f, 0.5f, -2.5f, 1.0f, -1.5f, 2.5f };

    /** Semitone offsets of stack cores 1..7 for each "stack" layout. */
    constexpr float stackOffsets[6][7] = {
        { 0, 0, 0, 0, 0, 0, 0 },          { 0, 12, 0, 12, 0, 12, 12 },      { 0, 12, 24, 0, 12, 24, 0 },
        { 0, 7, 12, 0, 7, 12, 7 },        { 12, -12, 12, -12, 12, -12, 12 }, { 24, -24, 24, -24, 24, -24, 24 },
    };

    /** Super wave of the cores from "super_wave_type" (Triangle, Saw, Square, Sine). */
    int superWave (int choice) noexcept
    {
        // Choices 0, 1 and 2 become core waves 1, 2 and 3. Sine is last in the parameter's list
        // but not in the cores' numbering, hence its own case.
        return choice == 3 ? orvdsp::MultiOscil::sine : choice + 1;
    }
} // namespace

double AnalogOscillator::classicDetune (double s) noexcept
{
    // Double precision matters here: near s = 1 terms of the order of 100000 cancel to a result of
    // about 1, which would cost single precision most of its digits. At s = 0 only the last
    // coefficient is left, about 0.003, so the curve does not start at exactly zero.
    double u = 0.0;
    for (double c : classicDetuneCurve)
        u = u * s + c;
    return u;
}

AnalogOscillator::AnalogOscillator (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    pitchParam = bind.intParam ("pitch");
    octaveParam = bind.intParam ("octave");
    volParam = bind.floatParam ("vol");
    wavetypeParam = bind.choiceParam ("wavetype");
    bypassParam = bind.boolParam ("bypass");
    subonParam = bind.boolParam ("subon");
    sublevelParam = bind.floatParam ("sublevel");
    glideParam = bind.floatParam ("glide");
    phaseResetOnParam = bind.boolParam ("phase_reset_on");
    numOscParam = bind.intParam ("num_osc");
    stackParam = bind.choiceParam ("stack");
    detuneParam = bind.floatParam ("detune");
    mixParam = bind.floatParam ("mix");
    widthParam = bind.floatParam ("width");
    superWaveTypeParam = bind.choiceParam ("super_wave_type");
    classicModelParam = bind.boolParam ("classic_model");
    // The order must match the Input enum, whose values index this vector. Mind the similar names:
    // port "pitch_mod_in" is read as pitchModIn (per sample), while port "pitchModIn" is read as
    // pitchParamModIn (first sample of the block only).
    inputBuffers = bind.inputs ({ "pitch_mod_in", "keyfollow_in", "trigger_in", "vol_adsr_in", "pitchModIn", "detuneModIn", "mixModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("scopeTriggerOut"));
    outputBuffers.push_back (bind.output ("scopeOut"));

    random.setSeedRandomly();
    init();
}

AnalogOscillator::~AnalogOscillator() = default;

void AnalogOscillator::init()
{
    reset();
}

void AnalogOscillator::reset()
{
    for (auto& core : cores)
        core.reset();
    for (auto& buffer : coreBuffers)
        buffer.clear();
    stackLeft.clear();
    stackRight.clear();
    stackSum.clear();
    s1 = {};
    s2 = {};

    // The delay line is cleared and given the current time at the next block.
    delayNeedsUpdate = true;
}

void AnalogOscillator::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    for (auto& core : cores)
        core.prepare (newSampleRate);
    reset();

    // Sized once for the longest alignment delay, so later time changes never allocate.
    const float time = delayTime.load (std::memory_order_relaxed);
    delay.maximumDelayTime = maximumDelaySeconds;
    // Clamped to the 5 ms the line is sized for; a zero or negative time disables the line
    // instead.
    delay.delayTime = juce::jlimit (0.0f, maximumDelaySeconds, time);
    delay.disabled = ! (time > 0.0f);
    delay.prepare ({ newSampleRate, (juce::uint32) orv::AudioBuffer::portLength, 2 });
    // The unclamped value is kept because applyRequestedDelayTime() compares it with the raw
    // request. reset() above raised the update flag; it is lowered again since the line was just
    // prepared with this very time.
    appliedDelayTime = time;
    delayNeedsUpdate = false;
    scratch.clear();
}

int AnalogOscillator::getOversamplingFactor() { return oversamplingFactor; }
void AnalogOscillator::setOversamplingFactor (int factor) { oversamplingFactor = factor; }

void AnalogOscillator::setTuneInHz (float hertz)
{
    ModuleBase::setTuneInHz (hertz);
    // Stored relative to 440 Hz, so 432 Hz gives a ratio of about 0.982.
    for (auto& core : cores)
        core.tuneRatio.store (hertz / 440.0f, std::memory_order_relaxed);
}

void AnalogOscillator::setTuningScale (float ratio)
{
    // Every core gets the same ratio: process() reads only core 0's copy when it computes the
    // pitch ratios that all cores share.
    for (auto& core : cores)
        core.stepRatio.store (ratio, std::memory_order_relaxed);
    ModuleBase::setTuningScale (ratio);
}

void AnalogOscillator::setDelayTime (float seconds)
{
    // Only recorded here; the audio thread applies it at the start of its next block.
    ModuleBase::setDelayTime (seconds);
}

void AnalogOscillator::applyRequestedDelayTime() noexcept
{
    // An exact float comparison is enough, as both sides come from the same stored value. After a
    // reset the flag forces the hand-over even if the time is unchanged, which is how the line
    // gets cleared.
    const float requested = delayTime.load (std::memory_order_relaxed);
    if (! delayNeedsUpdate && requested == appliedDelayTime)
        return;

    appliedDelayTime = requested;
    delayNeedsUpdate = false;
    delay.setDelayTimeAsync (requested); // taken over (and the line cleared) by this block's process
}

void AnalogOscillator::process (int numSamples)
{
    sumAllInputs (numSamples);
    applyRequestedDelayTime();

    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    auto& out0 = *outputBuffers[0];
    auto& out1 = *outputBuffers[1];

    const float* keyfollow = inputBuffers[keyfollowIn]->getReadPointer (0);
    const float pitchMod0 = inputBuffers[pitchParamModIn]->getReadPointer (0)[0];
    const float detuneMod0 = inputBuffers[detuneModIn]->getReadPointer (0)[0];
    const float mixMod0 = inputBuffers[mixModIn]->getReadPointer (0)[0];

    const int wavetype = wavetypeParam->getIndex();
    // Octaves -4..3 select the eight table entries; anything outside is held at the nearest end.
    const int octaveIndex = juce::jlimit (0, 7, octaveParam->get() + 4);

    // Block factors and reset permission.
    const float detuneFactor = 1.0f - detuneMod0;
    const float mixFactor = 1.0f - mixMod0;
    const int resetMode = phaseResetMode.load (std::memory_order_relaxed);
    // A missing envelope counts as idle, so phase resets are then permitted. Reset mode 2 permits
    // them even while the envelope is still sounding.
    const bool envelopeIdle = amplitudeEnvelope == nullptr || amplitudeEnvelope->isIdleAtBlockStart();
    const bool resetPermission = resetMode == 2 || envelopeIdle;

    // Base frequency of the block.
    const double r = (double) tuningScale.load (std::memory_order_relaxed);
    // Key follow carries (note - 60) / 48, so 48 times it is the distance from note 60 in scale
    // steps. With octave 0, no pitch offset and a step ratio of 2^(1/12), note 69 gives 261.63 *
    // 2^(9/12), about 440 Hz. Only the first sample is read, so a glide moves this frequency once
    // per block.
    const double base = octaveBase[(size_t) octaveIndex] * keyRatio (r, 48.0 * (double) keyfollow[0])
                        * offsetRatio (r, (double) pitchParam->get() + 24.0 * (double) pitchMod0);
    const float baseFrequency = (float) base;

    if (n > 0)
    {
        orvdsp::MultiOscil::computePitchRatios (inputBuffers[pitchModIn]->getReadPointer (0), n,
                                                cores[0].stepRatio.load (std::memory_order_relaxed), pitchRatios);
        const float* trigger = inputBuffers[triggerIn]->getReadPointer (0);

        if (wavetype < 4)
        {
            // A single core has nothing to detune against, so the detune input bends its pitch
            // instead: one unit multiplies the frequency by 1.059, close to a semitone.
            const float frequency = baseFrequency * detuneRatio (1.059f, detuneMod0);
            float* centre = coreBuffers[0].getWritePointer (0);
            cores[0].renderWithRatios (centre, pitchRatios, trigger, n, wavetype, frequency, resetPermission, resetMode);
            for (auto* out : outputBuffers)
                orvdsp::copy (out->getWritePointer (0), centre, n);
        }
        else
        {
            renderSuper (n, baseFrequency, resetPermission, resetMode, detuneFactor, mixFactor);
        }
    }

    // Time-aligned main outputs (the scope outputs are never delayed): on the ports
    // themselves when the delayed output is in use, else on a copy that keeps the
    // line's history going.
    if (useDelayedOutput.load (std::memory_order_relaxed))
    {
        float* const ports[] = { out0.getWritePointer (0), out1.getWritePointer (0) };
        juce::dsp::AudioBlock<float> block (ports, 2, (size_t) n);
        delay.process (juce::dsp::ProcessContextReplacing<float> (block));
        return;
    }
    // Resized to exactly n samples because the block below takes its length from the buffer. n
    // never exceeds the portLength it was built with, so the existing memory is enough.
    scratch.setSize (2, n, false, false, true);
    scratch.copyFrom (0, 0, out0, 0, 0, n);
    scratch.copyFrom (1, 0, out1, 0, 0, n);
    juce::dsp::AudioBlock<float> block (scratch);
    delay.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void AnalogOscillator::renderSuper (int n, float baseFrequency, bool resetPermission, int resetMode,
                                    float detuneFactor, float mixFactor) noexcept
{
    const int wave = superWave (superWaveTypeParam->getIndex());
    const int numStack = juce::jlimit (0, 7, numOscParam->get());
    for (int i = 1; i < numCores; ++i)
        cores[(size_t) i].active = i <= numStack;
    // Takes off 1 dB per stack core to offset the growing sum: seven cores give 10^(-0.35), about
    // 0.447.
    const float stackGain = stackGainPow (10.0f, -(float) numStack / 20.0f);

    const bool classic = classicModelParam->get();
    if (classic != lastClassicMode)
    {
        // The high-pass runs only in classic mode, so at a switch its memory belongs to older
        // audio and would be heard as a jump.
        s1 = {};
        s2 = {};
        lastClassicMode = classic;
    }

    // Detune.
    const float d = detuneFactor * detuneParam->get();
    if (classic)
    {
        // The amount is clamped before the polynomial, which is meant for 0..1 only, and the
        // result again after it. Classic detune scales with frequency, so the hertz offsets of the
        // other mode must be zeroed here, just as the other branch resets the multipliers to 1.
        const double u = juce::jlimit (0.0, 1.0, classicDetune ((double) juce::jlimit (0.0f, 1.0f, d)));
        for (int i = 1; i < numCores; ++i)
        {
            cores[(size_t) i].hertzOffset = 0.0f;
            cores[(size_t) i].multiplier = (float) (1.0 + (double) classicSlope[i - 1] * u);
        }
    }
    else
    {
        for (int i = 1; i < numCores; ++i)
        {
            cores[(size_t) i].hertzOffset = hertzPerDetune[i - 1] * d;
            cores[(size_t) i].multiplier = 1.0f;
        }
    }

    // Layout.
    const int stack = stackParam->getIndex();
    // Row by layout, column by core; the centre core has no column and keeps its pitch. The range
    // check guards the table, and an index outside it leaves the previous offsets in force.
    if (stack >= 0 && stack <= 5)
        for (int i = 1; i < numCores; ++i)
            cores[(size_t) i].semitoneOffset = stackOffsets[stack][i - 1];

    // Classic mode: a fresh random saw phase for every core on a note-on block.
    const float* trigger = inputBuffers[triggerIn]->getReadPointer (0);
    if (classic && wave == orvdsp::MultiOscil::saw)
    {
        // Trigger code 3 marks a note-on sample. Wherever it falls, the phases change before the
        // whole block is rendered, and cores outside the current stack get one too.
        bool noteOn = false;
        for (int i = 0; i < n && ! noteOn; ++i)
            noteOn = (int) trigger[i] == 3;
        if (noteOn)
            for (auto& core : cores)
                core.setSawPhase (random.nextFloat());
    }

    // Render the centre and the active stack cores, side by side on shared pitch factors.
    const bool permission = classic ? false : resetPermission;
    for (int i = 0; i <= numStack; ++i)
        cores[(size_t) i].renderWithRatios (coreBuffers[(size_t) i].getWritePointer (0), pitchRatios, trigger, n, wave,
                                            baseFrequency, permission, resetMode);

    // Levels.
    float* centre = coreBuffers[0].getWritePointer (0);
    // The mix is in decibels, so -6 gives about 0.5; at -100 or below the stack is muted outright.
    // The mix modulation scales the result linearly.
    float m = mixFactor * (mixParam->get() > -100.0f ? mixGainPow (10.0f, mixParam->get() * 0.05f) : 0.0f);
    float sideGain = m;
    if (classic)
    {
        // Classic mode crossfades along measured curves that hold for m in 0..1. At m = 0 the
        // centre gain is 0.998 and the side gain 0.044, so the stack stays faintly audible; at m =
        // 1 they are about 0.444 and 0.591. The centre is scaled in its own buffer, so the scope
        // trigger copy below carries that gain too.
        m = juce::jlimit (0.0f, 1.0f, m);
        orvdsp::scalarMultiply (centre, 0.99785f - 0.55366f * m, centre, n);
        sideGain = -0.73764f * m * m + 1.2841f * m + 0.044372f;
    }

    // Stereo spread of the stack.
    const float a = (1.0f - widthParam->get()) * 0.5f;
    const float b = 1.0f - a;
    float* left = stackLeft.getWritePointer (0);
    float* right = stackRight.getWritePointer (0);
    float* mono = stackSum.getWritePointer (0);
    orvdsp::clear (left, n);
    orvdsp::clear (right, n);
    orvdsp::clear (mono, n);
    for (int i = 1; i <= numStack; ++i)
    {
        const float* core = coreBuffers[(size_t) i].getReadPointer (0);
        const bool odd = (i % 2) == 1;
        orvdsp::multiplyAdd (core, odd ? a : b, left, left, n);
        orvdsp::multiplyAdd (core, odd ? b : a, right, right, n);
        orvdsp::add (mono, core, mono, n);
    }

    // Outputs.
    float* out0 = outputBuffers[0]->getWritePointer (0);
    float* out1 = outputBuffers[1]->getWritePointer (0);
    float* scopeTrigger = outputBuffers[2]->getWritePointer (0);
    float* scope = outputBuffers[3]->getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        scope[i] = (mono[i] * sideGain + centre[i]) * stackGain;
        out0[i] = (centre[i] + left[i] * sideGain) * stackGain;
        out1[i] = (centre[i] + right[i] * sideGain) * stackGain;
    }
    orvdsp::copy (scopeTrigger, centre, n);

    // Runs after the scope outputs are written, since it filters out0 and out1 in place and the
    // scope is meant to stay unfiltered.
    if (classic)
        applyClassicHighPass (n, baseFrequency, stack);
}

void AnalogOscillator::applyClassicHighPass (int n, float baseFrequency, int stack) noexcept
{
    const float pitchMod0 = inputBuffers[pitchModIn]->getReadPointer (0)[0];
    const float r = tuningScale.load (std::memory_order_relaxed);
    // The cutoff follows the played pitch, including the first sample of the pitch modulation at
    // 72 steps per unit, up to a cap of 2058 Hz.
    float fc = std::min (baseFrequency * std::pow (r, 72.0f * pitchMod0), 2058.0f);
    // These layouts hold cores one octave (-12) or two octaves (-24) below the centre. Halving or
    // quartering the cutoff keeps it at the lowest fundamental instead of cutting it away.
    if (stack == 4)
        fc *= 0.5f;
    else if (stack == 5)
        fc *= 0.25f;

    const float rate = (float) sampleRate;
    // The cutoff has a floor of 5 Hz: 15.707964 is pi * 5. The 0.45 * rate limit keeps the tangent
    // away from its pole at half the sample rate.
    const float G = fc >= 5.0f ? std::tan (juce::MathConstants<float>::pi * std::min (0.45f * rate, fc) / rate)
                               : std::tan (15.707964f / rate);
    a1 = 1.0f / (1.0f + G * (G + damping));
    a2 = G * a1;
    a3 = G * a2;

    for (int c = 0; c < 2; ++c)
    {
        float* x = outputBuffers[(size_t) c]->getWritePointer (0);
        float state1 = s1[(size_t) c], state2 = s2[(size_t) c];
        for (int i = 0; i < n; ++i)
        {
            const float e = x[i] - state2;
            const float band = a1 * state1 + a2 * e;
            const float low = state2 + a2 * state1 + a3 * e;
            state1 = 2.0f * band - state1;
            state2 = 2.0f * low - state2;
            // Subtracting the damped band and the low part from the input leaves the high-pass.
            // The states advanced above are local copies and must be written back after the loop,
            // or each block would start with a click.
            x[i] = x[i] - damping * band - low;
        }
        s1[(size_t) c] = state1;
        s2[(size_t) c] = state2;
    }
}
} // namespace orv
