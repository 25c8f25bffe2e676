/*
 * Folds two channel pairs side by side, each summed to mono, and blends them back over the dry
 * signal. process first copies the inputs to the outputs, then builds, folds, filters and scales
 * the wet signal in wetCh0 and wetCh1, and mixDryWet finishes the work on the outputs. The pairs
 * share the drive, cutoff and gain smoothers but have their own filters and dry/wet smoothers.
 * prepare sizes the wet buffers, whose length limits what process handles.
 */
#include "Waveshaper.h"

#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>

namespace orv
{
namespace
{
// Input indices in binding order.
enum Port
{
    // These values index inputBuffers, so their order must match the name list given to
    // bind.inputs in the constructor.
    in0,
    in1,
    in2,
    in3,
    driveModIn,
    outputVolModIn,
    lowModIn,
    highModIn,
    drywetCh0ModIn,
    drywetCh1ModIn
};

constexpr double dryWetRampSeconds = 0.0078125;
// The float constant widened to double, so 48 kHz gives 75 steps, not 74.
constexpr double parameterRampSeconds = static_cast<double> (0.0015625f);

// Rounds down to whole steps: 0.0078125 s is 375 steps at 48 kHz and 344 at 44.1 kHz.
int rampSteps (double rate, double seconds) noexcept
{
    return static_cast<int> (std::floor (rate * seconds));
}
} // namespace

Waveshaper::Waveshaper (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    driveParam = bind.floatParam ("drive");
    outputVolParam = bind.floatParam ("outputVol");
    typeParam = bind.choiceParam ("type");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "driveModIn", "outputVolModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    // Must come after the binding, because it leads to reset, which reads the parameter pointers.
    init();
}

Waveshaper::~Waveshaper() = default;

float Waveshaper::foldSample (int type, float x, float d) noexcept
{
    switch (type)
    {
        case 0:
        {
            // Phase 0.25·d·x wrapped to -0.5..0.5, then a parabolic sine.
            const float y = 0.5f - 0.25f * d * x;
            const float t = std::floor (y) - y + 0.5f;
            // With d = 1, x = 1 gives t = 0.25 and an output of 1, while x = 2 gives t = 0.5 and
            // 0. The curve repeats each time d * x grows by 4.
            return (8.0f - 16.0f * std::abs (t)) * t;
        }
        case 1:
        {
            // Triangle through the origin with slope d and peaks ±1.
            const float y = 0.25f * d * x + 0.75f;
            // At x = 0 the fraction is 0.75 and the result 0; at d * x = 1 it is 0 and the result
            // 1.
            return std::abs (2.0f - 4.0f * (y - std::floor (y))) - 1.0f;
        }
        case 2:
        {
            // The drive acts by its square: d = 1 gives z = 0.1 * x, d = 10 gives z = 10 * x.
            const float a = (d / 10.0f) * (d / 10.0f);
            float z = 10.0f * a * x;
            // Two reflections bring any z within -5..5 into range; beyond that the clamp holds the
            // output at ±0.6. For d = 10 and x = 0.25, z goes from 2.5 to -0.5 and the output is
            // -0.3.
            for (int fold = 0; fold < 2; ++fold)
            {
                if (z > 1.0f)
                    z = 2.0f - z;
                else if (z < -1.0f)
                    z = -2.0f - z;
            }
            return 0.6f * juce::jlimit (-1.0f, 1.0f, z);
        }
        default:
            return x;
    }
}

float Waveshaper::outputGainFor (float decibels) const noexcept
{
    // At -100 dB and below the gain is exactly 0. The result is not capped here, so both callers
    // apply maxOutputGain themselves.
    return decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
}

void Waveshaper::init()
{
    reset();
}

void Waveshaper::reset()
{
    // Current and target values both jump to the settings, so the next block does not glide from
    // stale values.
    dryWetCh0Smoother.setCurrentAndTargetValue (drywetCh0Param->get());
    dryWetCh1Smoother.setCurrentAndTargetValue (drywetCh1Param->get());
    lowCutSmoother.setCurrentAndTargetValue (lowParam->get());
    highCutSmoother.setCurrentAndTargetValue (highParam->get());
    driveSmoother.setCurrentAndTargetValue (driveParam->get());

    for (auto* filter : { &lowPassCh0, &highPassCh0, &lowPassCh1, &highPassCh1 })
        filter->clearState();

    outputGainSmoother.setCurrentAndTargetValue (juce::jmin (maxOutputGain, outputGainFor (outputVolParam->get())));

    wetCh0.clear();
    wetCh1.clear();
}

void Waveshaper::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    const int dryWetSteps = rampSteps (newSampleRate, dryWetRampSeconds);
    const int parameterSteps = rampSteps (newSampleRate, parameterRampSeconds);
    // Setting a ramp length also puts a smoother at its target, here the parameter value that
    // reset() has just stored.
    for (auto* smoother : { &dryWetCh0Smoother, &dryWetCh1Smoother })
        smoother->reset (dryWetSteps);
    for (auto* smoother : { &lowCutSmoother, &highCutSmoother })
        smoother->reset (parameterSteps);

    for (auto* filter : { &lowPassCh0, &highPassCh0, &lowPassCh1, &highPassCh1 })
        filter->prepare (newSampleRate);

    for (auto* smoother : { &driveSmoother, &outputGainSmoother })
        smoother->reset (parameterSteps);

    // Never shorter than a port buffer, so any block the graph hands over fits.
    const int length = juce::jmax (blockSize, orv::AudioBuffer::portLength);
    // Buffers that already fit are kept, so preparing again with the same length does not
    // allocate.
    for (auto* wet : { &wetCh0, &wetCh1 })
        if (wet->getNumSamples() != length || wet->getNumChannels() != 1)
        {
            wet->setSize (1, length);
            wet->clear();
        }
}

void Waveshaper::process (int numSamples)
{
    sumAllInputs (numSamples);
    const int n = juce::jmax (0, juce::jmin (numSamples, wetCh0.getNumSamples(), orv::AudioBuffer::portLength));

    const float drive = driveParam->get();
    const float outputVol = outputVolParam->get();
    const int type = typeParam->getIndex();
    const float lowCut = lowParam->get();
    const float highCut = highParam->get();
    const float mix0 = drywetCh0Param->get();
    const float mix1 = drywetCh1Param->get();

    // The dry signal has to be in the outputs before the mix at the end, which works on those
    // buffers.
    for (int k = 0; k < 4; ++k)
        orvdsp::copy (outputBuffers[(size_t) k]->getWritePointer (0), inputBuffers[(size_t) k]->getReadPointer (0), n);

    const float gain = outputGainFor (outputVol);

    dryWetCh0Smoother.setTargetValue (mix0);
    dryWetCh1Smoother.setTargetValue (mix1);

    // Modulation on these ports lowers the drive and the output gain.
    const float driveMod = inputBuffers[driveModIn]->getSample (0, 0);
    const float outputMod = inputBuffers[outputVolModIn]->getSample (0, 0);
    // Port values are read once per block, from sample 0. A drive of 8 with modulation 0.5 aims at
    // 4; modulation 1 would give 0 and is held at 1.
    driveSmoother.setTargetValue (juce::jlimit (1.0f, 10.0f, (1.0f - driveMod) * drive));
    outputGainSmoother.setTargetValue (juce::jlimit (0.0f, maxOutputGain, (1.0f - outputMod) * gain));

    float* wet0 = wetCh0.getWritePointer (0);
    float* wet1 = wetCh1.getWritePointer (0);
    orvdsp::add (inputBuffers[in0]->getReadPointer (0), inputBuffers[in1]->getReadPointer (0), wet0, n);
    orvdsp::add (inputBuffers[in2]->getReadPointer (0), inputBuffers[in3]->getReadPointer (0), wet1, n);

    for (int i = 0; i < n; ++i)
    {
        // Both pairs use the same drive value, so the glide advances once per sample and not once
        // per pair.
        const float d = driveSmoother.getNextValue();
        wet0[i] = foldSample (type, wet0[i], d);
        wet1[i] = foldSample (type, wet1[i], d);
    }

    // The cutoffs move one smoother step per block; the filters design from them directly.
    lowCutSmoother.setTargetValue (lowCut);
    highCutSmoother.setTargetValue (highCut);
    // The values are read before the step, so a new setting is first heard in the next block. With
    // 75 steps at 48 kHz, a cutoff takes 75 blocks to arrive.
    const float cutLow = lowCutSmoother.getCurrentValue();
    const float cutHigh = highCutSmoother.getCurrentValue();
    lowCutSmoother.skip (1);
    highCutSmoother.skip (1);

    const float* const wet0Channels[] = { wet0 };
    const float* const wet1Channels[] = { wet1 };
    // The filters work in place: the channel pointers refer to the same memory as the wet buffers,
    // so the high-pass gets the low-passed signal.
    lowPassCh0.process (wet0Channels, wetCh0, n, true, cutHigh);
    lowPassCh1.process (wet1Channels, wetCh1, n, true, cutHigh);
    highPassCh0.process (wet0Channels, wetCh0, n, true, cutLow);
    highPassCh1.process (wet1Channels, wetCh1, n, true, cutLow);

    // Here modulation adds to the setting, and the sum is held in 0..1: 0.8 plus 0.5 gives 1.
    dryWetCh0Smoother.setTargetValue (juce::jlimit (0.0f, 1.0f, mix0 + inputBuffers[drywetCh0ModIn]->getSample (0, 0)));
    dryWetCh1Smoother.setTargetValue (juce::jlimit (0.0f, 1.0f, mix1 + inputBuffers[drywetCh1ModIn]->getSample (0, 0)));

    // One gain step per wet channel: the sampler pair runs one step ahead.
    for (int i = 0; i < n; ++i)
    {
        // Two steps per sample also halve the glide: 75 steps are used up within 38 samples.
        wet0[i] *= outputGainSmoother.getNextValue();
        wet1[i] *= outputGainSmoother.getNextValue();
    }

    mixDryWet (dryWetCh0Smoother, wet0, *outputBuffers[0], *outputBuffers[1], n);
    mixDryWet (dryWetCh1Smoother, wet1, *outputBuffers[2], *outputBuffers[3], n);
}

void Waveshaper::processBypassed (int numSamples)
{
    // Neither the smoothers nor the filters are run here, so process later picks them up where it
    // left them.
    sumAllInputs (numSamples);
    passChannels (2, numSamples);
}
} // namespace orv
