/*
 * Renders a two-pair distortion effect block by block. The constructor binds parameters and ports;
 * prepare sizes the buffers and has to run before process. Each process call turns parameters and
 * modulation into per-block values and smoother targets, then runType picks one of three
 * renderers. The renderers work on the member named state, so a type change can run the old type
 * on a second copy, swapped in for that run, and crossfade the two results. Last, followLevel
 * updates the level that getValue publishes.
 */
#include "TubeDistortion.h"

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
    in0 = 0,
    in1,
    in2,
    in3,
    driveModIn,
    crunchModIn,
    outputVolModIn,
    lowModIn,
    highModIn,
    drywetCh0ModIn,
    drywetCh1ModIn
};

/** The soft clip x (x^2 + 27) / (9 x^2 + 27). */
double softClip (double x) noexcept { return x * (x * x + 27.0) / (9.0 * x * x + 27.0); }

// Decibels to linear gain: 20 gives 10, 0 gives 1. At -100 dB and below the result is exactly 0.
float outputGainFor (float decibels) noexcept { return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f; }

/** Sample pointers of the four audio inputs and outputs for one block. */
struct FourChannels
{
    const float* in[4];
    float* out[4];
};

FourChannels fourChannels (const std::vector<AudioBuffer*>& inputs, const std::vector<AudioBuffer*>& outputs) noexcept
{
    FourChannels c;
    for (size_t k = 0; k < 4; ++k)
    {
        c.in[k] = inputs[k]->getReadPointer (0);
        c.out[k] = outputs[k]->getWritePointer (0);
    }
    return c;
}
} // namespace

TubeDistortion::TubeDistortion (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo,
                                orvdsp::TubeTableStore& tubeTables)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    driveParam = bind.floatParam ("drive");
    crunchParam = bind.floatParam ("crunch");
    outputVolParam = bind.floatParam ("outputVol");
    typeParam = bind.choiceParam ("type");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "driveModIn", "crunchModIn", "outputVolModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));

    for (auto* p : { &overdriveParams, &grungeParams })
        p->hostRate = 44100;
    overdriveCircuit = std::make_unique<orvdsp::OverdriveCircuit> (overdriveParams);
    grungeCircuit = std::make_unique<orvdsp::GrungeCircuit> (grungeParams);
    tubeCircuit = std::make_unique<orvdsp::TubeCircuit> (tubeParams, tubeTables);
    init();
}

TubeDistortion::~TubeDistortion() = default;

// Builds a separate tone stack, shaper and Amber stage for each pair. They learn the sample rate
// only in prepare, so prepare has to follow any later call. The parameters must already be bound,
// as they are dereferenced here and in reset.
void TubeDistortion::init()
{
    for (auto& chain : chains)
    {
        chain.inputA = std::make_unique<ToneStack> (inBass, inMedium, inTreble);
        chain.inputB = std::make_unique<ToneStack> (inBass, inMedium, inTreble);
        chain.outputA = std::make_unique<ToneStack> (outBass, outMedium, outTreble);
        chain.outputB = std::make_unique<ToneStack> (outBass, outMedium, outTreble);
    }
    shaperA = std::make_unique<TubeBShaper> (*driveParam, *outputVolParam, *inputBuffers[driveModIn], *inputBuffers[outputVolModIn]);
    shaperB = std::make_unique<TubeBShaper> (*driveParam, *outputVolParam, *inputBuffers[driveModIn], *inputBuffers[outputVolModIn]);
    amberA = std::make_unique<AmberStage> (*outputVolParam, *driveParam, *inputBuffers[driveModIn]);
    amberB = std::make_unique<AmberStage> (*outputVolParam, *driveParam, *inputBuffers[driveModIn]);
    reset();
}

void TubeDistortion::reset()
{
    for (auto& chain : chains)
        for (auto* f : chain.filters())
            f->clearState();

    state.mixA.setCurrentAndTargetValue (drywetCh0Param->get());
    state.mixB.setCurrentAndTargetValue (drywetCh1Param->get());
    lowCut.setCurrentAndTargetValue (lowParam->get());
    highCut.setCurrentAndTargetValue (highParam->get());
    state.drive.setCurrentAndTargetValue (driveParam->get());
    state.crunch.setCurrentAndTargetValue (crunchParam->get());
    state.gain.setCurrentAndTargetValue (outputGainFor (outputVolParam->get()));

    state.lowPassA = state.highPassA = state.lowPassB = state.highPassB = Section {};

    levelState = 0.0;
    attackMs = releaseMs = 500.0;
    // The constant is 2000 pi, so a time in ms becomes exp (-2 pi / samples in that time). At
    // 44100 Hz, 500 ms is 22050 samples and the coefficient is about 0.999715.
    attackCoefficient = releaseCoefficient = std::exp ((-6283.185307179586 / sampleRate) / 500.0);
    animationLevel.store (0.0f);

    // With no active type, the next process call finds nothing to fade out and starts the selected
    // type at full level.
    activeType = fadingType = -1;
    fadePosition = 0;

    workA.clear();
    workB.clear();
}

void TubeDistortion::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    // Runs after the new rate is stored, because the follower coefficients depend on it, and
    // before the smoothers get their step counts, which keep the values set here.
    reset();

    // These count calls of getNextValue, not samples: 344 and 68 at 44100 Hz. The cut-offs take
    // one step per block, so their ramp lasts 68 blocks, while a per-sample renderer uses up the
    // drive ramp within 68 samples.
    const int mixSteps = static_cast<int> (std::floor (0.0078125 * sampleRate));
    const int steps = static_cast<int> (std::floor (0.0015625 * sampleRate));
    state.mixA.reset (mixSteps);
    state.mixB.reset (mixSteps);
    for (auto* s : { &lowCut, &highCut, &state.drive, &state.crunch, &state.gain })
        s->reset (steps);

    for (auto& chain : chains)
    {
        for (auto* t : chain.toneStacks())
            t->prepare (sampleRate);
        for (auto* f : chain.filters())
            f->prepare (sampleRate);
    }
    shaperA->prepare (sampleRate);
    shaperB->prepare (sampleRate);
    amberA->prepare (sampleRate);
    amberB->prepare (sampleRate);
    auto coefficientFor = [this] (double ms) { return ms >= 0.001 ? std::exp ((-6283.185307179586 / sampleRate) / ms) : 0.0; };
    attackCoefficient = coefficientFor (attackMs);
    releaseCoefficient = coefficientFor (releaseMs);
    levelState = 0.0;

    // Never shorter than a port, so any block the graph can hand over fits.
    const int length = juce::jmax (blockSize, orv::AudioBuffer::portLength);
    // All six buffers share one length, because process limits its sample count by workA alone and
    // uses the fade buffers with the same count.
    for (auto* w : { &workA, &workB, &fadeBuffers[0], &fadeBuffers[1], &fadeBuffers[2], &fadeBuffers[3] })
    {
        if (w->getNumSamples() != length || w->getNumChannels() != 1)
            w->setSize (1, length);
        w->clear();
    }
    fadeLength = juce::jmax (1, static_cast<int> (std::floor (0.01 * sampleRate)));

    tubeParams.hostRate = static_cast<int> (sampleRate);
    tubeCircuit->prepare();
}

// While bypassed, the smoothers, filters, fade and level follower stand still, so "dist_anim"
// keeps its last value.
void TubeDistortion::processBypassed (int numSamples)
{
    sumAllInputs (numSamples);
    passChannels (2, numSamples);
}

float TubeDistortion::getValue (const juce::String& name)
{
    return name == "dist_anim" ? animationLevel.load() : 0.0f;
}

// Takes the first sample of the port, so modulation acts once per block.
float TubeDistortion::readMod (size_t port) const noexcept
{
    return inputBuffers[port]->getSample (0, 0);
}

void TubeDistortion::process (int numSamples)
{
    sumAllInputs (numSamples);
    const int n = juce::jlimit (0, workA.getNumSamples(), numSamples);

    BlockValues v {};
    setTargetIfChanged (state.mixA, juce::jlimit (0.0f, 1.0f, drywetCh0Param->get() + readMod (drywetCh0ModIn)));
    setTargetIfChanged (state.mixB, juce::jlimit (0.0f, 1.0f, drywetCh1Param->get() + readMod (drywetCh1ModIn)));
    const float a = state.mixA.getCurrentValue(), b = state.mixB.getCurrentValue();
    v.dryA = dryWetCurve (1.0f - a);
    v.wetA = dryWetCurve (a);
    v.dryB = dryWetCurve (1.0f - b);
    v.wetB = dryWetCurve (b);

    // Cut modulation moves four octaves per unit.
    const float scale = tuningScale.load (std::memory_order_relaxed);
    // The comparison is false for NaN, so a NaN becomes lowestCutHz, just like a value that is too
    // low.
    auto limitCut = [] (float hz) { return hz >= lowestCutHz ? juce::jmin (hz, highestCutHz) : lowestCutHz; };
    // With a scale of one semitone, 2^(1/12), a modulation of 0.5 means 24 steps or a factor of 4:
    // 500 Hz moves to 2000 Hz.
    setTargetIfChanged (lowCut, limitCut (lowParam->get() * std::pow (scale, 48.0f * readMod (lowModIn))));
    setTargetIfChanged (highCut, limitCut (highParam->get() * std::pow (scale, 48.0f * readMod (highModIn))));
    v.lowHz = lowCut.getCurrentValue();
    v.highHz = highCut.getCurrentValue();
    lowCut.getNextValue();
    highCut.getNextValue();

    // Positive modulation scales these three down: 0.25 turns a drive of 8 into 6, and 1 gives 0.
    // For the output volume it acts on the linear gain, not on the decibels.
    setTargetIfChanged (state.drive, (1.0f - readMod (driveModIn)) * driveParam->get());
    setTargetIfChanged (state.crunch, (1.0f - readMod (crunchModIn)) * crunchParam->get());
    setTargetIfChanged (state.gain, (1.0f - readMod (outputVolModIn)) * outputGainFor (outputVolParam->get()));
    const float driveBefore = state.drive.getCurrentValue();
    // One step per block whatever the type. TubeB and Amber advance drive nowhere else, so without
    // this step a later switch to a per-sample type would start from a stale value.
    state.drive.getNextValue();
    state.crunch.getNextValue();
    state.gain.getNextValue();

    const int type = typeParam->getIndex();
    if (type != activeType)
    {
        // The first block after prepare starts cleanly; a later change fades the old type
        // out. Filters the new type shares with no running type start from rest.
        fadeState = state;
        // The types from darkDrive to tubeA share the filter sections in state. Between two of
        // them the memory is carried over, and both runs of the fade continue from it.
        auto perSample = [] (int t) { return t >= darkDrive && t <= tubeA; };
        if (perSample (type) && ! perSample (activeType))
            state.lowPassA = state.highPassA = state.lowPassB = state.highPassB = Section {};
        if (type == tubeB || type == amber)
            for (auto* f : chains[type == tubeB ? 0 : 1].filters())
                f->clearState();
        // A change during a fade drops the older type at once and fades out the one that was
        // coming in. An index outside the list gets no fade, since runType writes nothing for it.
        fadingType = activeType >= 0 && activeType < numTypes ? activeType : -1;
        fadePosition = 0;
        activeType = type;
    }

    if (fadingType >= 0 && n > 0)
    {
        // Run the old type on its own copy of the shared state into the fade buffers, then
        // the new type, and crossfade the two.
        const SharedState current = state;
        // The smoothers in fadeState keep the targets they had at the change, because new targets
        // go to state alone. The advanced copy is saved after the run, so the next block continues
        // from there.
        state = fadeState;
        runType (fadingType, v, n);
        fadeState = state;
        state = current;
        // Both runs write to the same outputs, so the old result has to be moved away before the
        // new type overwrites it.
        for (size_t k = 0; k < 4; ++k)
            orvdsp::copy (fadeBuffers[k].getWritePointer (0), outputBuffers[k]->getReadPointer (0), n);
        runType (type, v, n);
        for (size_t k = 0; k < 4; ++k)
        {
            float* out = outputBuffers[k]->getWritePointer (0);
            const float* old = fadeBuffers[k].getReadPointer (0);
            for (int i = 0; i < n; ++i)
            {
                // With a delay of 64 and a length of 441, g is 0 up to sample 63, 1/441 at sample
                // 64 and 1 at sample 504. The limits cover the delay before the ramp and the rest
                // of the block after it.
                const float g = juce::jlimit (0.0f, 1.0f, static_cast<float> (fadePosition + i + 1 - fadeDelay) / static_cast<float> (fadeLength));
                out[i] = old[i] + g * (out[i] - old[i]);
            }
        }
        fadePosition += n;
        if (fadePosition >= fadeDelay + fadeLength)
            fadingType = -1;
    }
    else
    {
        runType (type, v, n);
    }

    state.mixA.getNextValue();
    state.mixB.getNextValue();
    followLevel (v, driveBefore, n);
}

// The chosen renderer reads and advances whatever copy is in state at that moment, and writes
// straight to the output buffers.
void TubeDistortion::runType (int type, const BlockValues& v, int numSamples) noexcept
{
    switch (type)
    {
        case darkDrive: runDarkDrive (v, numSamples); break;
        case overdrive:
        case grunge:
        case tubeA: runCircuit (type, v, numSamples); break;
        case tubeB:
        case amber: runToneStackType (type, v, numSamples); break;
        default: break; // an unknown type leaves the outputs as they were
    }
}

// Designs two second-order Butterworth sections by the bilinear transform, with k = tan (pi hz /
// rate). Both pairs share the coefficients, while each pair keeps its own memory.
void TubeDistortion::designBand (const BlockValues& v) noexcept
{
    auto design = [this] (double hz, bool lowPass) {
        // The tangent grows without bound toward half the sample rate, so the frequency stops at
        // 0.49 of the rate: at 32000 Hz, 20000 becomes 15680.
        const double k = std::tan (3.14159265359 * juce::jmin (hz, 0.49 * sampleRate) / sampleRate);
        const double k2 = k * k, n = k2 + 1.41421356237 * k + 1.0;
        Coefficients c;
        c.b0 = c.b2 = (lowPass ? k2 : 1.0) / n;
        c.b1 = (lowPass ? 2.0 * k2 : -2.0) / n;
        c.a1 = 2.0 * (k2 - 1.0) / n;
        c.a2 = (k2 - 1.41421356237 * k + 1.0) / n;
        return c;
    };
    lowPassCoefficients = design (v.highHz, true);
    highPassCoefficients = design (v.lowHz, false);
}

inline double TubeDistortion::biquad (const Coefficients& c, Section& s, double x) noexcept
{
    const double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

inline double TubeDistortion::band (Section& lowPass, Section& highPass, double x) const noexcept
{
    return biquad (highPassCoefficients, highPass, biquad (lowPassCoefficients, lowPass, x));
}

// For each pair: average, drive, sigmoid shape, band limit, soft clip, gain and mix. The high pass
// comes after the shaper, so it also removes the DC offset that the lopsided curve creates.
void TubeDistortion::runDarkDrive (const BlockValues& v, int numSamples) noexcept
{
    designBand (v);
    const auto [in, out] = fourChannels (inputBuffers, outputBuffers);

    // Passes most of a positive value and holds back a negative one, more strongly as a grows.
    // With a = 1, 2 becomes about 1.76 and -2 about -0.24.
    auto shape = [] (double s, double a) { return s == 0.0 ? 0.0 : s / (1.0 + std::exp (-a * s)); };
    auto clip = [] (double z) {
        if (std::isnan (z))
            z = 0.0;
        // softClip reaches 1 at z = 3 but goes on rising by roughly z / 9, so the limit of 14 acts
        // only beyond about z = 126.
        return 0.88 * juce::jlimit (-14.0, 14.0, softClip (z));
    };

    for (int i = 0; i < numSamples; ++i)
    {
        // The floor keeps the division by d finite. Drive 2 and crunch 5 give a = 1; crunch 0
        // gives the floor of 0.01, where the shaper comes close to halving small values.
        const double d = juce::jmax (static_cast<double> (state.drive.getNextValue()), 0.01);
        const double cr = state.crunch.getNextValue();
        const double a = juce::jmax (0.4 * cr / d, 0.01);
        const double sA = juce::jlimit (-14.0, 14.0, 0.5 * (static_cast<double> (in[0][i]) + in[1][i]) * (d + 1.0));
        const double sB = juce::jlimit (-14.0, 14.0, 0.5 * (static_cast<double> (in[2][i]) + in[3][i]) * (d + 1.0));
        const double tA = clip (band (state.lowPassA, state.highPassA, shape (sA, a)));
        const double tB = clip (band (state.lowPassB, state.highPassB, shape (sB, a)));
        // Each output takes its own step, so the gain ramp moves four steps per sample and 68
        // steps are done after 17 samples. In runCircuit the four outputs share one step.
        const float g0 = state.gain.getNextValue(), g1 = state.gain.getNextValue();
        const float g2 = state.gain.getNextValue(), g3 = state.gain.getNextValue();
        out[0][i] = static_cast<float> (in[0][i] * v.dryA + g0 * v.wetA * tA);
        out[1][i] = static_cast<float> (in[1][i] * v.dryA + g1 * v.wetA * tA);
        out[2][i] = static_cast<float> (in[2][i] * v.dryB + g2 * v.wetB * tB);
        out[3][i] = static_cast<float> (in[3][i] * v.dryB + g3 * v.wetB * tB);
    }
    for (auto* o : outputBuffers)
        o->setNotClear();
}

// Runs one of three circuit models sample by sample. The smoothed settings go into the parameter
// struct before each processSample call, because that call is given only the audio.
void TubeDistortion::runCircuit (int type, const BlockValues& v, int numSamples) noexcept
{
    designBand (v);
    const auto [in, out] = fourChannels (inputBuffers, outputBuffers);
    const int hostRate = static_cast<int> (sampleRate);
    const double scale = type == overdrive ? 1.2 : type == grunge ? 0.95 : 0.5;

    for (int i = 0; i < numSamples; ++i)
    {
        const double d = state.drive.getNextValue();
        const double cr = state.crunch.getNextValue();
        const double sumA = static_cast<double> (in[0][i]) + in[1][i];
        const double sumB = static_cast<double> (in[2][i]) + in[3][i];
        double yA = 0.0, yB = 0.0;

        if (type == tubeA)
        {
            auto& p = tubeParams;
            p.hostRate = hostRate;
            p.modelRateIndex = 2;
            p.mode = 1;
            p.variant = 1;
            p.shelfOn = 1;
            p.toneOn = 1;
            p.channelFlags = { 1, 1, 1, 1 };
            p.tone1Target = 0.1 * cr;
            p.tone2Target = 0.5;
            p.tone3Target = 0.125 * cr;
            p.driveTarget = 0.1 * d;
            p.mixTarget = 1.0;
            p.volumeTarget = 1.0;
            tubeCircuit->processSample (0.5 * sumA, sumB, yA, yB);
        }
        else
        {
            auto& p = type == overdrive ? overdriveParams : grungeParams;
            p.hostRate = hostRate;
            p.modelRateIndex = 2;
            p.mode = 1;
            p.channelFlags = { 1, 1, 1, 1 };
            if (type == overdrive)
            {
                p.t1 = 0.1 * cr;
                p.t2 = 0.1 * d;
                p.t3 = 0.6;
                p.t4 = 1.0;
                overdriveCircuit->processSample (0.5 * sumA, 0.5 * sumB, yA, yB);
            }
            else
            {
                p.t1 = 0.05 * cr + 0.5;
                p.t2 = 0.1 * d;
                p.t3 = 1.0;
                p.t4 = 1.0;
                grungeCircuit->processSample (sumA, sumB, yA, yB);
            }
        }

        const double zA = band (state.lowPassA, state.highPassA, yA);
        const double zB = band (state.lowPassB, state.highPassB, yB);
        const double g = state.gain.getNextValue();
        const double wetA = g * v.wetA * scale * zA, wetB = g * v.wetB * scale * zB;
        out[0][i] = static_cast<float> (in[0][i] * v.dryA + wetA);
        out[1][i] = static_cast<float> (in[1][i] * v.dryA + wetA);
        out[2][i] = static_cast<float> (in[2][i] * v.dryB + wetB);
        out[3][i] = static_cast<float> (in[3][i] * v.dryB + wetB);
    }
    for (auto* o : outputBuffers)
        o->setNotClear();
}

// Works on whole blocks: input tone stack, shaper or Amber stage, output tone stack, low pass,
// high pass, mix. Crunch advances one step per run and sets only the output tone stack.
void TubeDistortion::runToneStackType (int type, const BlockValues& v, int numSamples) noexcept
{
    const float c = 0.1f * state.crunch.getNextValue();
    // The settings hold 0..1, so "out_bass" stays at 1 and the others saturate at 1.
    outBass.set (2.0f);
    // Crunch 2.5 gives c = 0.25, so medium is 0.65 and treble 0.3. Medium reaches its ceiling at
    // about c = 0.444, treble at about 0.833.
    outMedium.set (1.8f * c + 0.2f);
    outTreble.set (1.2f * c);

    // mixDryWet gets the wet signal and the outputs but not the inputs, so the dry signal has to
    // be in the outputs first.
    for (size_t k = 0; k < 4; ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
    if (numSamples <= 0)
        return;
    orvdsp::add (inputBuffers[0]->getReadPointer (0), inputBuffers[1]->getReadPointer (0), workA.getWritePointer (0), numSamples);
    orvdsp::add (inputBuffers[2]->getReadPointer (0), inputBuffers[3]->getReadPointer (0), workB.getWritePointer (0), numSamples);

    auto& chain = chains[type == tubeB ? 0 : 1];
    chain.inputA->process (workA, numSamples);
    chain.inputB->process (workB, numSamples);
    if (type == tubeB)
    {
        shaperA->process (workA.getWritePointer (0), numSamples);
        shaperB->process (workB.getWritePointer (0), numSamples);
    }
    else
    {
        amberA->process (workA.getWritePointer (0), numSamples);
        amberB->process (workB.getWritePointer (0), numSamples);
        // One gain value serves the whole block. The TubeB branch has no such step, because its
        // shapers were given the output volume parameter and its modulation port.
        const float g = 2.0f * state.gain.getNextValue();
        orvdsp::scalarMultiply (workA.getReadPointer (0), g, workA.getWritePointer (0), numSamples);
        orvdsp::scalarMultiply (workB.getReadPointer (0), g, workB.getWritePointer (0), numSamples);
    }
    chain.outputA->process (workA, numSamples);
    chain.outputB->process (workB, numSamples);

    chain.lowPassA.process (workA.getArrayOfReadPointers(), workA, numSamples, true, v.highHz);
    chain.highPassA.process (workA.getArrayOfReadPointers(), workA, numSamples, true, v.lowHz);
    chain.lowPassB.process (workB.getArrayOfReadPointers(), workB, numSamples, true, v.highHz);
    chain.highPassB.process (workB.getArrayOfReadPointers(), workB, numSamples, true, v.lowHz);

    mixDryWet (state.mixA, workA.getReadPointer (0), *outputBuffers[0], *outputBuffers[1], numSamples);
    mixDryWet (state.mixB, workB.getReadPointer (0), *outputBuffers[2], *outputBuffers[3], numSamples);
}

// Works from the inputs, not the rendered outputs: the driven pair averages pass through softClip
// and are weighted by the wet amounts. The selected type plays no part in the calculation.
void TubeDistortion::followLevel (const BlockValues& v, float drive, int numSamples) noexcept
{
    const float* in[4];
    for (size_t k = 0; k < 4; ++k)
        in[k] = inputBuffers[k]->getReadPointer (0);
    auto scaled = [drive] (float x, float y) {
        const double s = 0.5 * (static_cast<double> (x) + y) * drive;
        // A NaN counts as silence. Once in levelState it would stay there, since each value is
        // built from the last.
        return std::isnan (s) ? 0.0 : s;
    };
    for (int i = 0; i < numSamples; ++i)
    {
        const double value = 1.5 * (softClip (scaled (in[0][i], in[1][i])) * v.wetA + softClip (scaled (in[2][i], in[3][i])) * v.wetB);
        const double r = std::abs (value);
        const double c = r > levelState ? attackCoefficient : releaseCoefficient;
        // Keeps the fraction c of the distance to r: from 0.2 toward 1 with c = 0.75 gives 0.4.
        levelState = (levelState - r) * c + r;
    }
    animationLevel.store (static_cast<float> (levelState));
}
} // namespace orv
