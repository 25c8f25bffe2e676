/*
 * Scales the sums of the first two inputs by the level and measures the result in the same loop.
 * Each process call moves the smoothed dB level one step, turns it into a linear gain that glides
 * sample by sample, and publishes envelope, RMS and peak through atomics for getValue. prepare
 * comes before process, as it sets ramp lengths and coefficients for the sample rate.
 */
#include "Output.h"

#include "ModuleBinder.h"
#include "VectorOps.h"

namespace orv
{
namespace
{
// Resets a smoother's ramp length while keeping it at rest on its target.
void restartAt (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& smoother, int steps, float value)
{
    smoother.reset (steps);
    smoother.setCurrentAndTargetValue (value);
}
} // namespace

Output::Output (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo) : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    level = bind.floatParam ("level");
    const auto inputs = bind.inputs ({ "in0", "in1", "in2" });
    in0 = inputs[0];
    in1 = inputs[1];
    in2 = inputs[2];
    out0 = bind.output ("out0");
    out1 = bind.output ("out1");
    envelope.assign (1, 0.0f);
    init();
}

Output::~Output() = default;

void Output::setCoefficients() noexcept
{
    // The coefficient is the share of the envelope's distance to its input that survives one
    // sample. 350 ms at 48 kHz gives exp (-0.1309 / 350), about 0.9996; a time under 0.001 ms
    // gives 0, so the envelope follows at once and nothing is divided by zero.
    auto coefficient = [this] (float ms) {
        return ms < 0.001f ? 0.0f : static_cast<float> (std::exp (coefficientBase / ms));
    };
    attackCoefficient = coefficient (attackMs);
    releaseCoefficient = coefficient (releaseMs);
}

void Output::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;

    // The level and meter ramps count process calls, since process steps them once per block; the
    // gain ramp counts samples. At 48 kHz they last 37 blocks, 1125 blocks and 240 samples.
    restartAt (levelSmoother, static_cast<int> (std::floor (sampleRate * 0.00078125)), levelSmoother.getTargetValue());
    reset();
    restartAt (rms0Display, static_cast<int> (std::floor (sampleRate * 0.0234375)), rms0Display.getTargetValue());
    restartAt (rms1Display, static_cast<int> (std::floor (sampleRate * 0.0234375)), rms1Display.getTargetValue());
    restartAt (gainSmoother, static_cast<int> (std::floor (sampleRate * 0.005)), gainSmoother.getTargetValue());

    meterSampleRate = sampleRate;
    coefficientBase = -6283.185307179586 / sampleRate;
    // Needed again, because reset above worked the coefficients out from the base of the previous
    // sample rate.
    setCoefficients();
    envelope.assign (1, 0.0f);
}

void Output::reset()
{
    levelSmoother.setCurrentAndTargetValue (level->get());
    rms0Display.setCurrentAndTargetValue (0.0f);
    rms1Display.setCurrentAndTargetValue (0.0f);
    // The first block after a reset fades in over the gain ramp.
    gainSmoother.setCurrentAndTargetValue (0.0f);
    std::fill (envelope.begin(), envelope.end(), 0.0f);
    attackMs = releaseMs = 350.0f;
    setCoefficients();
}

void Output::process (int numSamples)
{
    levelSmoother.setTargetValue (level->get());
    const float levelDb = levelSmoother.getCurrentValue();
    levelSmoother.skip (1);

    // The outputs take the first two inputs' sums directly; past the block they stay silent.
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    for (auto* out : { out0, out1 })
        out->clear (0, numSamples, orv::AudioBuffer::portLength - numSamples);
    orv::AudioBuffer* const outs[] = { out0, out1 };
    sumInputsInto (0, 1, outs, numSamples);
    sumInputs (2, 2, numSamples);

    float* left = out0->getWritePointer (0);
    float* right = out1->getWritePointer (0);

    // At -60 dB or below the gain is exactly 0; -6 dB gives about 0.501. The target is set before
    // isSmoothing is read, so a changed level starts its glide in this block.
    gainSmoother.setTargetValue (levelDb > -60.0f ? std::pow (10.0f, levelDb * 0.05f) : 0.0f);
    const bool gliding = gainSmoother.isSmoothing();
    const float steadyGain = gainSmoother.getCurrentValue();

    // One pass: the envelope follows the signal before the volume, for the animations;
    // then the volume, and the sums of squares for the meters. The envelope is a chain
    // of waits from sample to sample, and the rest fills those waits.
    float e = envelope.empty() ? 0.0f : envelope[0];
    double sum0 = 0.0, sum1 = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i], r = right[i];
        const float v = (std::abs (l) + std::abs (r)) * 0.5f;
        const float c = v > e ? attackCoefficient : releaseCoefficient;
        e = (e - v) * c + v;

        float g = steadyGain;
        if (gliding)
        {
            g = gainSmoother.getCurrentValue();
            gainSmoother.skip (1);
        }
        const float outLeft = l * g, outRight = r * g;
        left[i] = outLeft;
        right[i] = outRight;
        sum0 += static_cast<double> (outLeft) * outLeft;
        sum1 += static_cast<double> (outRight) * outRight;
    }
    if (! envelope.empty())
        envelope[0] = e;
    animation.store (numSamples > 0 ? e : 0.0f, std::memory_order_relaxed);

    // The meters take the RMS of the scaled block.
    const float raw[] = { numSamples > 0 ? static_cast<float> (std::sqrt (sum0 / numSamples)) : 0.0f,
                          numSamples > 0 ? static_cast<float> (std::sqrt (sum1 / numSamples)) : 0.0f };
    decltype (rms0Display)* displays[] = { &rms0Display, &rms1Display };
    std::atomic<float>* published[] = { &rms0, &rms1 };
    // A louder block lifts the display at once; a quieter one lets it fall along the ramp.
    // Publishing comes before the step, so a jump shows at full height: falling from 0.5 to
    // silence at 48 kHz, it shows 0.5, then drops about 0.00044 per block.
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& display = *displays[ch];
        if (raw[ch] > display.getCurrentValue())
            display.setCurrentAndTargetValue (raw[ch]);
        else
            display.setTargetValue (raw[ch]);

        published[ch]->store (display.getCurrentValue(), std::memory_order_relaxed);
        display.skip (1);
    }

    // Measured after the gain. If clearPeak lands between the load and the store, this block's own
    // peak is written, not the older held one.
    const float peak = juce::jmax (blockPeak (*out0, numSamples), blockPeak (*out1, numSamples));
    if (peak > mag.load (std::memory_order_relaxed))
        mag.store (peak, std::memory_order_relaxed);
}

void Output::processBypassed (int numSamples)
{
    for (auto* out : { out0, out1 })
        if (! out->hasBeenCleared())
            out->clear (0, numSamples);

    // Only the RMS values drop to 0; the animation value, the held peak and the smoothers keep
    // their last state.
    rms0.store (0.0f, std::memory_order_relaxed);
    rms1.store (0.0f, std::memory_order_relaxed);
}

float Output::getValue (const juce::String& name)
{
    // The mean of two linear RMS values, not the parameter in dB.
    if (name == "level")
        return (rms0.load() + rms1.load()) * 0.5f;
    if (name == "animation")
        return animation.load();
    if (name == "mag")
        return mag.load();
    if (name == "rms0")
        return rms0.load();
    if (name == "rms1")
        return rms1.load();
    return 0.0f;
}

float Output::blockPeak (const orv::AudioBuffer& buffer, int numSamples) noexcept
{
    if (numSamples <= 0 || buffer.hasBeenCleared())
        return 0.0f;
    return buffer.getMagnitude (0, 0, numSamples);
}
} // namespace orv
