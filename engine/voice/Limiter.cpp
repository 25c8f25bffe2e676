/*
 * Runs two audio channels through their own limiter, blends the result with a dry copy when the
 * threshold is high, and optionally widens the pair before it reaches the first two outputs. The
 * constructor binds parameters and ports, then init and prepare configure the channels and
 * widener, with reset snapping the smoothed values. In process, data moves from input to dry copy,
 * limiter, crossfade and widener in that order, sharing the dry and limited buffers as scratch
 * space. The crossfade position in activeMix carries over from block to block.
 */
#include "Limiter.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>

namespace orv
{
Limiter::Limiter (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    thresholdParam = bind.floatParam ("threshold");
    bypassParam = bind.boolParam ("bypass");
    widthParam = bind.floatParam ("width");
    bypassCh0Param = bind.boolParam ("bypassCh0");
    bypassCh1Param = bind.boolParam ("bypassCh1");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    // process addresses ports by index, so the order here matters: inputs 0 and 1 feed the two
    // channels, and outputs 0 and 1 carry the result.
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "sidechainIn0" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    // Has to come last, because init calls reset, which dereferences thresholdParam.
    init();
}

Limiter::~Limiter() = default;

float Limiter::fadeCurve (float x) noexcept
{
    static constexpr float table[13] = { 0.0f, 0.05f, 0.1f, 0.2f, 0.5f, 0.8f, 0.999f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    if (x >= 1.0f)
        return 1.0f;
    if (! (x >= 0.0f))
        return 0.0f;
    // Twelve segments span 0 to 1. For x = 0.3, scaled is 3.6, so k = 3, t = 0.6 and the result is
    // 0.4 * 0.2 + 0.6 * 0.5 = 0.38. Since x is below 1 here, k is at most 11 and k + 1 stays
    // inside the table.
    const float scaled = 12.0f * x;
    const int k = (int) scaled;
    const float t = scaled - (float) k;
    return (1.0f - t) * table[k] + t * table[k + 1];
}

void Limiter::init()
{
    const juce::dsp::ProcessSpec spec { sampleRate, 1024, 1 };
    for (auto& channel : channels)
        channel.prepare (spec);
    widener.prepare (spec);
    widener.updateFilters();
    reset();
}

void Limiter::reset()
{
    const float threshold = thresholdParam->get();
    for (auto& channel : channels)
    {
        channel.reset();
        // Jumps to the parameter value without a ramp, as does activeMix below.
        channel.threshold.setCurrentAndTargetValue (threshold);
    }
    for (auto* buffer : { &dry0, &limited0, &dry1, &limited1 })
        buffer->clear();
    activeMix.setCurrentAndTargetValue (threshold >= 2.1f ? 0.0f : 1.0f);
}

void Limiter::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    const float rate = (float) newSampleRate;
    // Ramp lengths in steps, rounded down: at 48 kHz, 75 for the threshold and 37 for the meter.
    const int thresholdSteps = (int) std::floor (0.0015625f * rate);
    const int meterSteps = (int) std::floor (0.00078125f * rate);
    for (auto& channel : channels)
    {
        channel.prepare ({ (double) rate, 1024, 1 });
        channel.threshold.reset (thresholdSteps);
        channel.meter.reset (meterSteps);
        // Replaces the value reset took from the parameter, so after prepare the threshold
        // smoother starts from 0.
        channel.threshold.setCurrentAndTargetValue (0.0f);
        channel.meter.setCurrentAndTargetValue (0.0f);
    }

    widener.prepare ({ newSampleRate, 44100, 1 });
    widener.updateFilters();

    activeMix.reset (thresholdSteps);
    activeMix.setCurrentAndTargetValue (thresholdParam->get() >= 2.1f ? 0.0f : 1.0f);
    for (auto* buffer : { &dry0, &limited0, &dry1, &limited1 })
        buffer->clear();
}

int Limiter::getOversamplingFactor() { return oversamplingFactor; }
void Limiter::setOversamplingFactor (int factor) { oversamplingFactor = factor; }

float Limiter::getValue (const juce::String& name)
{
    if (name == "gainR_ch0")
        return channels[0].getMeter();
    if (name == "gainR_ch1")
        return channels[1].getMeter();
    // Unknown names read as 0.
    return 0.0f;
}

void Limiter::processBypassed (int numSamples)
{
    // The outputs are silenced rather than fed from the inputs.
    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    for (auto* out : outputBuffers)
        out->clear (0, n);
    for (auto& channel : channels)
        channel.clearDelays();
}

void Limiter::process (int numSamples)
{
    sumAllInputs (numSamples);
    // A negative count becomes 0 and an oversized one stops at the port length, which bounds the
    // copies and loops below.
    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    const float threshold = thresholdParam->get();
    const float width = widthParam->get();

    // Limited straight into the outputs, or into the widener's inputs when it runs.
    const float x = 0.9f * width;
    const bool widen = x > 0.01f;
    float* const limitedLeft = widen ? limited0.getWritePointer (0) : outputBuffers[0]->getWritePointer (0);
    float* const limitedRight = widen ? limited1.getWritePointer (0) : outputBuffers[1]->getWritePointer (0);

    // The channels get writable pointers to these copies, not to the input buffers, and the
    // crossfade later reads its dry signal from them.
    orvdsp::copy (dry0.getWritePointer (0), inputBuffers[0]->getReadPointer (0), n);
    orvdsp::copy (dry1.getWritePointer (0), inputBuffers[1]->getReadPointer (0), n);
    channels[0].process (dry0.getWritePointer (0), limitedLeft, n, threshold);
    channels[1].process (dry1.getWritePointer (0), limitedRight, n, threshold);

    // Fade to the dry signal at the top of the threshold range.
    activeMix.setTargetValue ((double) channels[1].getThreshold() >= 2.1 ? 0.0f : 1.0f);
    // Read before getNextValue advances the smoother, so a0 and a1 are the mix at the start and
    // end of this block. The smoother moves one step per call.
    const float a0 = activeMix.getCurrentValue();
    const float a1 = activeMix.getNextValue();
    // Skipped when fully limited at both ends; n > 0 also protects the divisions by n.
    if (n > 0 && ! (a0 == 1.0f && a1 == 1.0f))
    {
        const float dryStart = fadeCurve (1.0f - a0), wetStart = fadeCurve (a0);
        // Gains run linearly across the block. With a0 = 1, a1 = 0.75 and n = 100, dry rises from
        // 0 towards 0.2 in steps of 0.002 while wet stays at 1; the next block starts at 0.2, so
        // there is no jump.
        const float dryStep = (fadeCurve (1.0f - a1) - dryStart) / (float) n;
        const float wetStep = (fadeCurve (a1) - wetStart) / (float) n;
        for (auto [d, l] : { std::pair { dry0.getReadPointer (0), limitedLeft }, std::pair { dry1.getReadPointer (0), limitedRight } })
            for (int i = 0; i < n; ++i)
                l[i] = d[i] * (dryStart + (float) i * dryStep) + l[i] * (wetStart + (float) i * wetStep);
    }

    // Follows the crossfade so that the widener receives the blended signal. Otherwise the blend
    // was already made in place in the outputs.
    if (widen)
        widener.process (limitedLeft, limitedRight, outputBuffers[0]->getWritePointer (0), outputBuffers[1]->getWritePointer (0), n, x);
    outputBuffers[2]->clear (0, n);
    outputBuffers[3]->clear (0, n);
}

} // namespace orv
