#include "Compressor.h"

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
    drywetCh0ModIn = 5,
    drywetCh1ModIn = 6
};

constexpr float lookaheadSeconds = 0.005f;
constexpr juce::uint32 lookaheadLargestBlock = 2048;
constexpr float floorDb = -100.0f;
} // namespace

Compressor::Compressor (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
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
    init();
}

Compressor::~Compressor() = default;

void Compressor::init()
{
    reset();
}

void Compressor::reset()
{
    levelMeter.setCurrentAndTargetValue (0.0f);
    reductionMeter.setCurrentAndTargetValue (0.0f);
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

    levelMeter.reset (static_cast<int> (std::floor (0.0625 * sampleRate)));
    reductionMeter.reset (static_cast<int> (std::floor (0.0625 * sampleRate)));
    mix0.reset (static_cast<int> (std::floor (0.0078125 * sampleRate)));
    mix1.reset (static_cast<int> (std::floor (0.0078125 * sampleRate)));
}

float Compressor::rms (const orv::AudioBuffer& port, int n) noexcept
{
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

    float* det = detector.getWritePointer (0);
    if (sidechain)
        orvdsp::copy (det, inputBuffers[2]->getReadPointer (0), n);
    else
        orvdsp::add (inputBuffers[0]->getReadPointer (0), inputBuffers[2]->getReadPointer (0), det, n);

    attackCoefficient = 0.5;
    releaseCoefficient = 1.0 - std::exp (-1.0 / (static_cast<double> (release) * sampleRate));

    // Hard-knee gain computer with a fast attack and the release time.
    float* gr = reductionDb.getWritePointer (0);
    const float slope = 1.0f / ratio - 1.0f;
    for (int i = 0; i < n; ++i)
    {
        const float x = det[i];
        const float levelDb = (x == 0.0f || std::isnan (x)) ? floorDb : juce::jmax (20.0f * std::log10 (std::abs (x)), floorDb);
        const float over = levelDb - threshold;
        const float target = over <= 0.0f ? 0.0f : over * slope;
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
    lookahead.read (gr, n);

    float* gain = linearGain.getWritePointer (0);
    orvdsp::copy (display.getWritePointer (0), gr, n);
    for (int i = 0; i < n; ++i)
    {
        const float db = gr[i] + outGain;
        gain[i] = db > floorDb ? std::pow (10.0f, db / 20.0f) : 0.0f;
    }

    for (size_t k = 0; k < 4; ++k)
        juce::FloatVectorOperations::multiply (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), gain, n);

    // Dry/wet per pair.
    setTargetIfChanged (mix0, juce::jlimit (0.0f, 1.0f, drywetCh0Param->get() + inputBuffers[drywetCh0ModIn]->getSample (0, 0)));
    setTargetIfChanged (mix1, juce::jlimit (0.0f, 1.0f, drywetCh1Param->get() + inputBuffers[drywetCh1ModIn]->getSample (0, 0)));
    juce::SmoothedValue<float>* mixes[2] = { &mix0, &mix1 };
    for (size_t pair = 0; pair < 2; ++pair)
    {
        auto& smoother = *mixes[pair];
        const float a = smoother.getCurrentValue();
        const float b = smoother.getNextValue();
        if (n < 1)
            continue;

        const float dryStart = dryWetCurve (1.0f - a);
        const float wetStart = dryWetCurve (a);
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
}

float Compressor::getValue (const juce::String& name)
{
    if (name == "maxGR")
        return reductionMeter.getCurrentValue();
    if (name == "maxRMS")
    {
        const float level = levelMeter.getCurrentValue();
        return level > 0.0f ? juce::jmax (20.0f * std::log10 (level), floorDb) : floorDb;
    }
    return 0.0f;
}
} // namespace orv
