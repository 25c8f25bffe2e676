/*
 * Turns a per-sample trigger code into an envelope and writes it, scaled by the level, to two
 * outputs. Each block reads the parameters once, takes one coefficient per exponential segment,
 * runs the stage machine sample by sample and then feeds both signals to delay lines. The envelope
 * and stage are worked on in locals and stored after the loop, so other threads see block-end
 * values. The smoother lengths and delay lines depend on the sample rate, so prepare has to come
 * before the first process.
 */
#include "ADSR.h"

#include "VoiceDspHelpers.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv
{
namespace
{
// ln ((1 + 0.2) / 0.2) and ln ((1 + 0.02) / 0.02), from the single-precision overshoots:
// the attack aims at 1.2 and crosses 1 after the attack time, decay and release aim
// 0.02 below their target and cross it after their time.
constexpr double attackNumerator = 1.7917594568104207;
constexpr double decayReleaseNumerator = 3.9318256546377985;
constexpr float attackTarget = 1.2f;
constexpr float overshoot = 0.02f;
// The release aims below zero, so it needs a floor at which it is cut to exactly 0.
constexpr float silence = 0.0001f;
constexpr float declickLimit = 0.01f;
constexpr float noteOnCeiling = 0.9999f;
constexpr float smootherSeconds = 0.1f;
// Rings sized for the phase-lock delay, so a run-time change never allocates.
constexpr float longestDelay = 0.005f;

/** One-pole coefficient exp (-numerator / (seconds x rate)), with the sample count
    rounded to float first. A time of 0 gives 0 (an immediate jump). */
float coefficient (double numerator, float seconds, double rate) noexcept
{
    const auto samples = static_cast<float> (static_cast<double> (seconds) * rate);
    // An attack of 0.01 s at 48000 Hz is 480 samples: exp (-1.79176 / 480), about 0.99627.
    return static_cast<float> (std::exp (-numerator / static_cast<double> (samples)));
}
} // namespace

ADSR::ADSR (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    attackParam = bind.floatParam ("attack");
    decayParam = bind.floatParam ("decay");
    sustainParam = bind.floatParam ("sustain");
    releaseParam = bind.floatParam ("release");
    levelParam = bind.floatParam ("level");
    zeroResetParam = bind.boolParam ("zeroReset");
    adOnParam = bind.boolParam ("ad_on");
    // process addresses the ports by position (input 0 the trigger, output 0 the main signal,
    // output 1 the delayed one), so the order of these bindings matters.
    inputBuffers = bind.inputs ({ "trigIn", "velocityIn" });
    outputBuffers.push_back (bind.output ("adsrOut", "modSource"));
    outputBuffers.push_back (bind.output ("adsrDelayedOut", "modSource"));
    // Comes last because it reads the level and sustain parameters bound above.
    init();
}

ADSR::~ADSR() = default;

void ADSR::init()
{
    reset();
}

// Snaps both smoothers to their parameters without a ramp. The envelope and stage keep their
// values; resetVoice is what returns them to idle.
void ADSR::reset()
{
    levelSmoother.setCurrentAndTargetValue (levelParam->get());
    sustainSmoother.setCurrentAndTargetValue (sustainParam->get());
}

// A time that is zero, negative or NaN disables the line. The maximum still stays at 0.005 s or
// more, so a line set up at 0 s can later take up the longer delay.
void ADSR::setUpDelayLine (Delay& line, float seconds)
{
    line.delayTime = seconds > 0.0f ? seconds : 0.0f;
    line.disabled = ! (seconds > 0.0f);
    line.maximumDelayTime = juce::jmax (longestDelay, line.delayTime);
    line.prepare ({ sampleRate, 128, 1 });
}

void ADSR::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    // At 48000 Hz this is 4800 steps. Setting the step count also ends any ramp at its target,
    // which the reset above has just set to the current parameters.
    const int smootherSteps = static_cast<int> (std::floor (static_cast<double> (smootherSeconds) * sampleRate));
    levelSmoother.reset (smootherSteps);
    sustainSmoother.reset (smootherSteps);

    const float seconds = delayTime.load (std::memory_order_relaxed);
    setUpDelayLine (delayedOutputLine, seconds);
    setUpDelayLine (mainOutputLine, seconds);
    mainCopy.clear();
}

void ADSR::setDelayTime (float seconds)
{
    // Message thread, possibly while process runs: hand the time to the delay lines,
    // which take it over (and clear their history) at the start of their next block.
    ModuleBase::setDelayTime (seconds);
    delayedOutputLine.setDelayTimeAsync (seconds);
    mainOutputLine.setDelayTimeAsync (seconds);
}

void ADSR::resetVoice()
{
    envelope.store (0.0f, std::memory_order_relaxed);
    stage.store (Idle, std::memory_order_relaxed);
    retriggerLevel.store (0.0f, std::memory_order_relaxed);
    // With the counter at 0, the next closed-gate sample goes to Idle and not into ReleaseHold.
    releaseHoldCounter = 0;
    idle = true;
    idleAtBlockStart.store (true, std::memory_order_relaxed);
}

float ADSR::getValue (const juce::String& name)
{
    if (name == "stageOut")
        return static_cast<float> (getStage());
    if (name == "levelOut")
        return getEnvelopeValue();
    return 0.0f;
}

void ADSR::processBypassed (int numSamples)
{
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
    delayedOutputLine.reset();
}

// Saves an exp call per stage and block while the time and rate stay the same. Each stage passes
// its own cache, so different times do not evict each other.
float ADSR::coefficientFor (CachedCoefficient& cache, double numerator, float seconds) const noexcept
{
    // Keyed on the exact bits: -0 and +0 give different coefficients.
    juce::uint32 bits;
    std::memcpy (&bits, &seconds, sizeof (bits));
    if (bits != cache.secondsBits || sampleRate != cache.rate)
    {
        cache.secondsBits = bits;
        cache.rate = sampleRate;
        cache.value = coefficient (numerator, seconds, sampleRate);
    }
    return cache.value;
}

void ADSR::process (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    orvdsp::setTarget (levelSmoother, levelParam->get());
    orvdsp::setTarget (sustainSmoother, sustainParam->get());
    // The level smoother steps on every sample, but the sustain smoother only here, once per
    // block, and on samples spent in Decay or Sustain.
    sustainSmoother.getNextValue();

    // Taken before any trigger of this block is handled, so it still says idle in the block where
    // a note starts.
    idleAtBlockStart.store (idle, std::memory_order_relaxed);

    // Parameters are read once per block: the coefficients are the same for every sample.
    const float attackSeconds = attackParam->get();
    const bool declicked = declickAttack.load (std::memory_order_relaxed) && attackSeconds < declickLimit;
    // Progress per sample of the raised cosine: 0.005 s at 48000 Hz gives 1/240. The floor of one
    // sample avoids a division by zero; an attack of 0 then completes in a single step.
    const float declickStep = 1.0f / juce::jmax (attackSeconds * static_cast<float> (sampleRate), 1.0f);
    const float attackCoefficient = coefficientFor (attackCache, attackNumerator, attackSeconds);
    const float decayCoefficient = coefficientFor (decayCache, decayReleaseNumerator, decayParam->get());
    const float releaseCoefficient = coefficientFor (releaseCache, decayReleaseNumerator, releaseParam->get());
    // Constant part of the release recursion, which pulls the envelope towards -0.02. From 1 it
    // crosses 0 after the full release time, from 0.5 after about 83 % of it (ln 26 / ln 51).
    const float releaseOffset = static_cast<float> (static_cast<double> (1.0f - releaseCoefficient)
                                                    * -static_cast<double> (overshoot));
    const bool zeroReset = zeroResetParam->get();

    const float* trigger = inputBuffers[0]->getReadPointer (0);
    float* out = outputBuffers[0]->getWritePointer (0);
    // The delayed output is written straight into its port and delayed there.
    float* delayed = outputBuffers[1]->getWritePointer (0);

    float env = envelope.load (std::memory_order_relaxed);
    int currentStage = stage.load (std::memory_order_relaxed);
    const bool levelBySustain = sustainLevelMode.load (std::memory_order_relaxed);

    // Held in sustain with both smoothers at rest, every sample of the block is the
    // same: the loop below would give exactly these values.
    bool held = currentStage == Sustain && ! levelSmoother.isSmoothing() && ! sustainSmoother.isSmoothing();
    held = held && orvdsp::countTriggerCode (trigger, numSamples, 2) == numSamples;
    if (held && numSamples > 0)
    {
        const float level = levelSmoother.getCurrentValue();
        env = sustainSmoother.getNextValue();
        const float value = env * level;
        // In sustain level mode the sustain counts twice, as in the loop: level 1 and sustain 0.5
        // give 0.5 on the main output and 0.25 here.
        const float delayedValue = ! levelBySustain ? value : level * sustainSmoother.getCurrentValue() * env;
        std::fill (out, out + numSamples, value);
        std::fill (delayed, delayed + numSamples, delayedValue);
        idle = false;
    }

    for (int i = 0; ! held && i < numSamples; ++i)
    {
        // Read before stepping, so the first sample continues from the value the last block ended
        // on.
        const float level = levelSmoother.getCurrentValue();
        levelSmoother.getNextValue();

        switch (orvdsp::triggerCode (trigger[i]))
        {
            case 0:
                env = releaseCoefficient * env + releaseOffset;
                // From an envelope of 0 the recursion gives a value no higher than 0, so once
                // silent this branch is taken on every further closed-gate sample. A counter of
                // 44100 gives 44099 samples of ReleaseHold and then Idle; it goes on falling below
                // zero, where the stage stays Idle.
                if (env < silence)
                {
                    env = 0.0f;
                    currentStage = releaseHoldCounter > 1 ? ReleaseHold : Idle;
                    --releaseHoldCounter;
                }
                break;

            case 1:
                // The note-off sample only switches the stage and loads the hold counter. The
                // envelope keeps its value and starts to fall at the next code 0.
                currentStage = Release;
                releaseHoldCounter = releaseHoldSamples;
                break;

            case 2:
                if (currentStage == Attack)
                {
                    if (declicked)
                    {
                        attackProgress += declickStep;
                        const float q = juce::jmin (attackProgress, 1.0f);
                        // Half a cosine from attackStart to 1: from 0.2, the halfway point q = 0.5
                        // gives 0.4 + 0.2 = 0.6, and q = 1 gives 1.
                        env = (1.0f - std::cos (q * 3.1415927f)) * ((1.0f - attackStart) * 0.5f) + attackStart;
                        if (q >= 1.0f)
                        {
                            currentStage = Decay;
                            env = 1.0f;
                        }
                    }
                    else
                    {
                        // A start above 0 shortens the attack: from 0.6 it reaches 1 after about
                        // 61 % of the attack time (ln 3 / ln 6).
                        env = attackCoefficient * env + (1.0f - attackCoefficient) * attackTarget;
                        if (env >= 1.0f)
                        {
                            currentStage = Decay;
                            env = 1.0f;
                        }
                    }
                }
                else if (currentStage == Decay)
                {
                    const float s = sustainSmoother.getNextValue();
                    // Aiming 0.02 below the sustain makes the curve cross it in finite time
                    // instead of only approaching it. The target moves with the smoother, so a
                    // sustain change during the decay is followed.
                    env = decayCoefficient * env + (1.0f - decayCoefficient) * (s - overshoot);
                    if (s >= env)
                        currentStage = Sustain;
                }
                else if (currentStage == Sustain)
                {
                    // From here the envelope simply is the smoothed sustain, so turning the
                    // sustain parameter moves a held note.
                    env = sustainSmoother.getNextValue();
                }
                break;

            case 3:
                retriggerLevel.store (1.0f, std::memory_order_relaxed);
                // Without zero reset a retrigger continues from the present envelope, which avoids
                // a jump to 0. The negated comparison also sends NaN to 0.
                env = zeroReset || ! (env > 0.0f) ? 0.0f : juce::jmin (env, noteOnCeiling);
                currentStage = Attack;
                attackStart = env;
                attackProgress = 0.0f;
                break;

            default:
                break;
        }

        out[i] = env * level;
        // With level 1 and sustain 0.5 this output is 1 during the attack, drops to 0.5 as the
        // envelope peaks and settles at 0.25.
        delayed[i] = ! levelBySustain ? env * level
                   : currentStage == Attack ? level
                                            : level * sustainSmoother.getCurrentValue() * env;
        // Carried over to the next block, which publishes it as its idle-at-block-start flag.
        idle = currentStage == Idle || currentStage == ReleaseHold;
    }

    envelope.store (env, std::memory_order_relaxed);
    stage.store (currentStage, std::memory_order_relaxed);

    {
        auto block = juce::dsp::AudioBlock<float> (*outputBuffers[1]).getSubBlock (0, static_cast<size_t> (numSamples));
        delayedOutputLine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // The main line always runs, so its history is ready when the delayed output is chosen;
    // when it is, the line works on the port itself.
    if (useDelayedOutput.load (std::memory_order_relaxed))
    {
        auto block = juce::dsp::AudioBlock<float> (*outputBuffers[0]).getSubBlock (0, static_cast<size_t> (numSamples));
        mainOutputLine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    else
    {
        // The delay works in place, so it gets a copy here: its result is dropped and the port
        // keeps the undelayed signal.
        float* main = mainCopy.getWritePointer (0);
        orvdsp::copy (main, out, numSamples);
        auto block = juce::dsp::AudioBlock<float> (mainCopy).getSubBlock (0, static_cast<size_t> (numSamples));
        mainOutputLine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

} // namespace orv
