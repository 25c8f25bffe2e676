/*
 * Turns two channel pairs into two mono tape signals and blends each back over its dry pair. Each
 * block, process reads the modulation ports, writes the internal settings, copies the dry channels
 * to the outputs, sums the pairs into workA and workB, runs the tape chains and cut filters there,
 * and mixes. The chains hold references to the settings, so these must be written before
 * processPair. The constructor binds the parameters before init, which builds the chains from
 * them.
 */
#include "TapeDrive.h"

#include "SmoothedTarget.h"

#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>
#include <limits>

namespace orv
{
namespace
{
enum Port : size_t
{
    // Each value is the position of its name in the list given to bind.inputs, after the four
    // audio channels at 0 to 3. Changing one order without the other would send modulation to the
    // wrong control.
    noiseADSRIn = 4,
    wobbleModIn = 5,
    driveModIn = 6,
    noiseModIn = 7,
    lowModIn = 8,
    highModIn = 9,
    drywetCh0ModIn = 10,
    drywetCh1ModIn = 11
};
} // namespace

TapeDrive::TapeDrive (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    wobbleParam = bind.floatParam ("wobble");
    driveParam = bind.floatParam ("drive");
    noiseParam = bind.floatParam ("noise");
    toneParam = bind.floatParam ("tone");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "noiseADSRIn", "wobbleModIn", "driveModIn", "noiseModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

TapeDrive::~TapeDrive() = default;

void TapeDrive::init()
{
    // driveParam is dereferenced here, so it must be bound by now. A new chain has an empty work
    // buffer and processes nothing until prepare sizes it.
    for (auto* p : { &processorA, &processorB })
        *p = std::make_unique<TapeChannelProcessor> (inGain, outGain, *driveParam, noiseDepth, noiseAmount, noiseVariance,
                                                      flutterRate, flutterDepth, wowRate, wowDepth);
    reset();
}

void TapeDrive::reset()
{
    // Current value and target are set together, so the mix starts at the knob without a glide.
    mixA.setCurrentAndTargetValue (drywetCh0Param->get());
    mixB.setCurrentAndTargetValue (drywetCh1Param->get());

    for (auto* f : { &lowPassA, &lowPassB, &highPassA, &highPassB })
        f->clearState();
    for (auto* f : { &highPassA, &highPassB })
        f->snapCutoff (lowParam->get());
    for (auto* f : { &lowPassA, &lowPassB })
        f->snapCutoff (highParam->get());

    workA.clear();
    workB.clear();
}

void TapeDrive::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    // Never shorter than a port, so any block the graph can hand over fits.
    const int length = juce::jmax (blockSize, orv::AudioBuffer::portLength);
    processorA->prepare (length, sampleRate);
    processorB->prepare (length, sampleRate);

    for (auto* f : { &lowPassA, &lowPassB, &highPassA, &highPassB })
        f->prepare (sampleRate);

    // A mix glide lasts 1/128 s: 375 steps at 48000 Hz, 344 at 44100 Hz after rounding down.
    const int mixSteps = static_cast<int> (std::floor (0.0078125 * sampleRate));
    mixA.reset (mixSteps);
    mixB.reset (mixSteps);

    for (auto* w : { &workA, &workB })
    {
        if (w->getNumSamples() != length || w->getNumChannels() != 1)
            w->setSize (1, length);
        w->clear();
    }
}

void TapeDrive::processBypassed (int numSamples)
{
    sumAllInputs (numSamples);
    passChannels (2, numSamples);
}

void TapeDrive::process (int numSamples)
{
    sumAllInputs (numSamples);
    const int n = juce::jlimit (0, workA.getNumSamples(), numSamples);

    // Switched off, this path passes all four channels, whereas processBypassed passes only the
    // first two.
    if (! isEnabled())
    {
        passChannels (4, n);
        return;
    }

    // Modulation is read once per block, from the first sample of its port.
    auto mod = [this] (Port port) { return inputBuffers[port]->getSample (0, 0); };

    // Cut modulation moves four octaves per unit.
    const float lowFactor = std::pow (1.0594631f, 48.0f * mod (lowModIn));
    // The base is one semitone, so modulation 1 multiplies the cutoff by 16, 0.5 by 4 and -1 by
    // 1/16.
    const float highFactor = std::pow (1.0594631f, 48.0f * mod (highModIn));

    // Modulation scales the knob down: 0.6 with modulation 0.5 gives 0.3. Negative modulation
    // raises it, and the clamp stops it at 1.
    const float wobble = juce::jlimit (0.0f, 1.0f, wobbleParam->get() * (1.0f - mod (wobbleModIn)));
    const float noise = 0.5f * juce::jlimit (0.0f, 1.0f, noiseParam->get() * (1.0f - mod (noiseModIn)));

    flutterDepth.set (static_cast<float> (0.8 * static_cast<double> (wobble) + 0.5));
    wowDepth.set (static_cast<float> (0.9 * static_cast<double> (wobble) + 0.5));
    flutterRate.set (0.15f * wobble);
    wowRate.set (0.15f * wobble);
    noiseDepth.set (0.5f);
    noiseAmount.set (noise);
    noiseVariance.set (0.0f);
    // The envelope scales what the setting now holds: noise at 0.8 without modulation gives 0.4,
    // and an envelope level of 0.5 makes that 0.2.
    noiseAmount.set (noiseAmount.get() * mod (noiseADSRIn));

    // mixDryWet is handed only the wet signal and the outputs, so the dry copy must be in place
    // first.
    passChannels (4, n);

    if (n > 0)
    {
        // A plain sum, not an average: 0.5 in both channels reaches the tape chain as 1.0.
        orvdsp::add (inputBuffers[0]->getReadPointer (0), inputBuffers[1]->getReadPointer (0), workA.getWritePointer (0), n);
        orvdsp::add (inputBuffers[2]->getReadPointer (0), inputBuffers[3]->getReadPointer (0), workB.getWritePointer (0), n);
    }

    auto limitCut = [] (float hz) { return hz < lowestCutHz ? lowestCutHz : juce::jmin (hz, highestCutHz); };
    const float lowCut = limitCut (lowParam->get() * lowFactor);
    const float highCut = limitCut (highParam->get() * highFactor);

    // Must precede processPair, whose beginBlock calls read driveModulation.
    processorA->driveModulation = processorB->driveModulation = mod (driveModIn);
    TapeChannelProcessor::processPair (*processorA, workA, *processorB, workB, n);

    lowPassA.process (workA.getArrayOfReadPointers(), workA, n, false, highCut);
    lowPassB.process (workB.getArrayOfReadPointers(), workB, n, false, highCut);
    highPassA.process (workA.getArrayOfReadPointers(), workA, n, false, lowCut);
    highPassB.process (workB.getArrayOfReadPointers(), workB, n, false, lowCut);

    // Here modulation adds to the knob instead of scaling it: 0.7 plus 0.5 is held at 1.0.
    setTargetIfChanged (mixA, juce::jlimit (0.0f, 1.0f, drywetCh0Param->get() + mod (drywetCh0ModIn)));
    setTargetIfChanged (mixB, juce::jlimit (0.0f, 1.0f, drywetCh1Param->get() + mod (drywetCh1ModIn)));
    mixDryWet (mixA, workA.getReadPointer (0), *outputBuffers[0], *outputBuffers[1], n);
    mixDryWet (mixB, workB.getReadPointer (0), *outputBuffers[2], *outputBuffers[3], n);
}
} // namespace orv
