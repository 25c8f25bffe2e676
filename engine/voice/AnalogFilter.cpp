/*
 * Filters four channels through ladder cores and blends each filtered signal with its dry input. A
 * block first settles the shared cutoff, resonance and mode, then prepares the delayed envelope
 * for channels 2 and 3, runs the four cores side by side, and finally mixes dry and wet over the
 * cores' output in the same ports. Modulation of the cutoff and the dry/wet amounts is taken from
 * the first sample of the block. The delay line, the slew value and the dry/wet smoothers carry
 * state from block to block.
 */
#include "AnalogFilter.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>

namespace orv
{
AnalogFilter::AnalogFilter (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    cutoffParam = bind.floatParam ("cutoff");
    resParam = bind.floatParam ("res");
    typeParam = bind.choiceParam ("type");
    keyfollowParam = bind.boolParam ("keyfollow");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    bypassSamplerEnvParam = bind.boolParam ("bypass_sampler_env");
    // process picks these inputs by index: 0 to 3 audio, 4 key follow, 5 envelope, 6 cutoff
    // modulation, 7 and 8 dry/wet modulation. A new input belongs at the end.
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "keyfollow_mod_in", "volAdsrIn", "cutoffModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

AnalogFilter::~AnalogFilter() = default;

float AnalogFilter::dryWetCurve (float x) noexcept
{
    static constexpr float table[13] = { 0.0f, 0.05f, 0.1f, 0.2f, 0.5f, 0.8f, 0.999f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    // Written as a negation so that NaN also gives 0. Together with the test for 1 below it keeps
    // j within 0..11 and j + 1 inside the table.
    if (! (x >= 0.0f))
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    const float scaled = 12.0f * x;
    const int j = (int) scaled;
    const float f = scaled - (float) j;
    // The points lie 1/12 apart: x = 0.375 scales to 4.5, halfway between 0.5 and 0.8, and gives
    // 0.65.
    return table[j] * (1.0f - f) + table[j + 1] * f;
}

// The fixed limit holds for rates above about 27.6 kHz: at 48000 Hz the other term is 21600. At
// 22050 Hz it is 9922.5 and takes over.
float AnalogFilter::upperCutoff (double rate) noexcept
{
    // Past about 1.2 times the rate the ladder's tuning runs out of range and the sound
    // all but vanishes; 0.45 times the rate stays clear of the Nyquist frequency.
    return std::min (12428.848f, 0.45f * (float) rate);
}

void AnalogFilter::init()
{
    reset();
}

// Restarts the cores, the dry/wet smoothers, the envelope delay and the slew from the current
// parameters, without ramps. The cutoff goes in unmodulated and unclamped; the next process call
// works out the real one.
void AnalogFilter::reset()
{
    for (auto& core : cores)
        core.setRate (sampleRate);
    cutoffLimit = upperCutoff (sampleRate);

    control.resonance = resParam->get();
    control.cutoff = cutoffParam->get();
    control.mode = juce::roundToInt (typeParam->getIndex());
    for (auto& core : cores)
        core.reset (control.cutoff);

    dryWet[0].setCurrentAndTargetValue (drywetCh0Param->get());
    dryWet[1].setCurrentAndTargetValue (drywetCh1Param->get());

    // Same size at the same rate: no reallocation when this runs on the audio thread.
    envelopeDelay.delayTime = 0.005f;
    envelopeDelay.disabled = false;
    envelopeDelay.prepare ({ sampleRate, (juce::uint32) orv::AudioBuffer::portLength, 1 });

    delayedEnvelope.clear();
    slew = 0.0f;
}

void AnalogFilter::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
    for (auto& core : cores)
        core.prepare (newSampleRate);
    for (auto& smoother : dryWet)
    {
        // At 48000 Hz this is 375 steps. process takes one step per block, so a dry/wet change
        // spreads over 375 blocks, not samples.
        smoother.reset (newSampleRate, 0.0078125);
        smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    }
    for (auto& core : cores)
        core.reset (cutoffParam->get());
    envelopeDelay.reset();
}

float AnalogFilter::getValue (const juce::String&) { return 0.0f; }
int AnalogFilter::getOversamplingFactor() { return oversamplingFactor; }
void AnalogFilter::setOversamplingFactor (int factor) { oversamplingFactor = factor; }

void AnalogFilter::setDcFix (bool shouldFix) noexcept
{
    for (auto& core : cores)
        core.dcFix.store (shouldFix, std::memory_order_relaxed);
}

// Bypassing silences all four outputs; the inputs are not passed through.
void AnalogFilter::processBypassed (int numSamples)
{
    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    for (auto* out : outputBuffers)
        out->clear (0, n);
}

void AnalogFilter::process (int numSamples)
{
    sumAllInputs (numSamples);
    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const float c = cutoffParam->get();
    const float w0 = drywetCh0Param->get();
    const float w1 = drywetCh1Param->get();
    juce::ignoreUnused (bypassSamplerEnvParam->get());

    // Cutoff: block-rate modulation in steps of the tuning scale, clamped.
    float modulation = inputBuffers[6]->getReadPointer (0)[0];
    if (keyfollowParam->get())
        modulation += inputBuffers[4]->getReadPointer (0)[0];
    const float ratio = tuningScale.load (std::memory_order_relaxed);
    // A modulation of 1 is 48 steps of the tuning scale. With a ratio of 2^(1/12), a modulation of
    // 0.25 is 12 steps, so 1000 Hz becomes 2000 Hz.
    const float cutoff = c * std::pow (ratio, 48.0f * modulation);
    control.cutoff = cutoff >= 6.0f ? std::min (cutoff, cutoffLimit) : 6.0f; // NaN lands on 6 Hz
    control.resonance = resParam->get();
    control.mode = typeParam->getIndex();

    // The sampler pair's envelope: delayed by 5 ms, optionally slew-limited.
    const float* envelope = inputBuffers[5]->getReadPointer (0);
    float* delayed = delayedEnvelope.getWritePointer (0);
    // Works on a copy because channels 0 and 1 still need the undelayed envelope from the port.
    orvdsp::copy (delayed, envelope, n);
    {
        float* channels[] = { delayed };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
        envelopeDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    if (bypassAttackSampler.load (std::memory_order_relaxed) && w1 >= 0.0001f)
    {
        // Largest change per sample, rising or falling: at 48000 Hz 1/144, so a full step from 0
        // to 1 takes 144 samples or 3 ms.
        const float limit = 1.0f / (0.003f * (float) sampleRate);
        for (int i = 0; i < n; ++i)
        {
            slew += juce::jlimit (-limit, limit, delayed[i] - slew);
            delayed[i] = slew;
        }
    }
    else if (n >= 1)
    {
        // Follows the envelope while the limiter is off, so that switching it on starts from the
        // last value and does not jump. An empty block has no last sample and leaves it alone.
        slew = delayed[n - 1];
    }

    orvdsp::LadderFilter* coreList[] = { &cores[0], &cores[1], &cores[2], &cores[3] };
    const float* inputs[4];
    float* outputs[4];
    const float* envelopes[] = { envelope, envelope, delayed, delayed };
    // Decided by the dry/wet parameters themselves, not by the modulated or smoothed amounts.
    const bool applyEnvelope[] = { w0 >= 0.0001f, w0 >= 0.0001f, w1 >= 0.0001f, w1 >= 0.0001f };
    for (size_t k = 0; k < 4; ++k)
    {
        inputs[k] = inputBuffers[k]->getReadPointer (0);
        outputs[k] = outputBuffers[k]->getWritePointer (0);
    }
    orvdsp::LadderFilter::processSideBySide (coreList, 4, inputs, outputs, envelopes, applyEnvelope, n, control);

    // Dry/wet per pair, one smoother step per block, gains ramped across the block.
    const float amounts[2] = { juce::jlimit (0.0f, 1.0f, (1.0f - inputBuffers[7]->getReadPointer (0)[0]) * w0),
                               juce::jlimit (0.0f, 1.0f, (1.0f - inputBuffers[8]->getReadPointer (0)[0]) * w1) };
    for (int pair = 0; pair < 2; ++pair)
    {
        auto& smoother = dryWet[(size_t) pair];
        smoother.setTargetValue (amounts[pair]);
        const float before = smoother.getCurrentValue();
        const float after = smoother.getNextValue();
        if (n < 1)
            continue;

        // Dry and wet read the same curve from opposite ends, so their sum is not constant: at an
        // amount of 0.5 both gains are 0.999, at 0.25 dry is 1 and wet 0.2.
        const float dryStart = dryWetCurve (1.0f - before), wetStart = dryWetCurve (before);
        // The curve is evaluated only at the block's two ends. Dividing by n leaves the end gain
        // to the first sample of the next block, so the ramps join without a step.
        const float dryStep = (dryWetCurve (1.0f - after) - dryStart) / (float) n;
        const float wetStep = (dryWetCurve (after) - wetStart) / (float) n;
        for (int k = 2 * pair; k < 2 * pair + 2; ++k)
        {
            const float* in = inputBuffers[(size_t) k]->getReadPointer (0);
            float* out = outputBuffers[(size_t) k]->getWritePointer (0);
            // out already holds the filtered signal and is overwritten by the mix; the dry part is
            // added without the envelope.
            for (int i = 0; i < n; ++i)
                out[i] = in[i] * (dryStart + (float) i * dryStep) + out[i] * (wetStart + (float) i * wetStep);
        }
    }
}

} // namespace orv
