/*
 * Shapes a stereo signal with a gain curve and a band limit. A normal block multiplies each input
 * by the gain into its output, then runs a high-pass and a low-pass in place there; a flat block
 * copies the inputs and skips both gain and filters. The bypassed path still runs the filters,
 * using the outputs as work space before silencing them. Both paths share the four filters, so
 * their state carries over when the module switches between them.
 */
#include "Eq.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
Eq::Eq (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    lowCutParam = bind.floatParam ("low_cut");
    highCutParam = bind.floatParam ("high_cut");
    inputBuffers = bind.inputs ({ "in0", "in1", "volAdsrIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    init();
}

Eq::~Eq() = default;

void Eq::init()
{
    reset();
}

void Eq::reset()
{
    const float lowCut = lowCutParam->get();
    const float highCut = highCutParam->get();

    for (auto* filter : { &lowPass0, &highPass0, &lowPass1, &highPass1 })
        filter->clearState();

    // Jumps straight to the parameter values, so a fresh voice does not glide in from the cutoffs
    // of an earlier one.
    highPass0.snapCutoff (lowCut);
    highPass1.snapCutoff (lowCut);
    lowPass0.snapCutoff (highCut);
    lowPass1.snapCutoff (highCut);
}

void Eq::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    for (auto* filter : { &lowPass0, &highPass0, &lowPass1, &highPass1 })
        filter->prepare (newSampleRate);
}

void Eq::filterChannel (int channel, const float* source, int numSamples, float lowCut, float highCut) noexcept
{
    auto& out = *outputBuffers[(size_t) channel];
    auto& highPass = channel == 0 ? highPass0 : highPass1;
    auto& lowPass = channel == 0 ? lowPass0 : lowPass1;

    highPass.process (&source, out, numSamples, false, lowCut);
    // The second filter reads what the first just wrote to the same output, so the two calls
    // cannot be swapped without changing the chain.
    const float* filtered = out.getReadPointer (0);
    lowPass.process (&filtered, out, numSamples, false, highCut);
}

void Eq::process (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const float lowCut = lowCutParam->get();
    const float highCut = highCutParam->get();

    // All three conditions are needed: with the cuts at 5 Hz and 20 kHz but the setting off, gain
    // and filters still apply.
    const bool flat = lowCut <= flatLowCut && highCut >= flatHighCut && bypassWhenFlat.load (std::memory_order_relaxed);

    // The gain is applied into the outputs (not the input nodes) and filtered in place
    // there, so a node that nothing refills keeps its content.
    const float* gain = inputBuffers[volAdsrIn]->getReadPointer (0);
    for (int c = 0; c < 2; ++c)
    {
        auto& out = *outputBuffers[(size_t) c];
        const float* in = inputBuffers[(size_t) c]->getReadPointer (0);
        if (flat)
            orvdsp::copy (out.getWritePointer (0), in, numSamples);
        else
            orvdsp::multiply (in, gain, out.getWritePointer (0), numSamples);
        // Zeroes the rest of the port, so no samples of an earlier, longer block stay behind. The
        // clamp above keeps this length from going negative.
        out.clear (numSamples, orv::AudioBuffer::portLength - numSamples);
    }

    if (! flat)
        ButterworthFilter::processChainPair ({ &highPass0, &highPass1 }, { &lowPass0, &lowPass1 },
                                             { outputBuffers[0]->getWritePointer (0), outputBuffers[1]->getWritePointer (0) },
                                             numSamples, lowCut, highCut);
}

void Eq::processBypassed (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const float lowCut = lowCutParam->get();
    const float highCut = highCutParam->get();

    // The filters keep running on the ungained input so their state and glides move on.
    for (int c = 0; c < 2; ++c)
        filterChannel (c, inputBuffers[(size_t) c]->getReadPointer (0), numSamples, lowCut, highCut);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
