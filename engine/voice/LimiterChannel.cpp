#include "LimiterChannel.h"

#include <cmath>

namespace orv
{
namespace
{
    constexpr float lookaheadSeconds = 0.005f;
}

void LimiterChannel::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    gainReduction.setSize (1, (int) spec.maximumBlockSize, false, false, true);
    reset();
}

void LimiterChannel::prepareDelays()
{
    audioDelay.delayTime = lookaheadSeconds;
    audioDelay.disabled = false;
    audioDelay.prepare (spec);
    lookahead.delay = lookaheadSeconds;
    lookahead.prepare (spec);
}

void LimiterChannel::reset() noexcept
{
    gainReduction.clear();
    threshold.setCurrentAndTargetValue (0.0f);
    meter.setCurrentAndTargetValue (0.0f);
    meterValue.store (0.0f, std::memory_order_relaxed);
    previousMakeup = -1.0f;
    prepareDelays(); // same sizes as before: clears without allocating
}

void LimiterChannel::clearDelays() noexcept
{
    audioDelay.reset();
    lookahead.prepare (spec);
}

void LimiterChannel::process (float* dry, float* limited, int n, float thresholdDb) noexcept
{
    n = juce::jlimit (0, gainReduction.getNumSamples(), n);
    attack = 0.5;
    release = 1.0 - std::exp (-1.0 / (spec.sampleRate * (double) 0.002f));

    threshold.setTargetValue (thresholdDb);
    const float H = threshold.getNextValue();

    // Levels above these (linear) are over the threshold, without and with hysteresis.
    const double plainLimit = std::pow (10.0, (double) H / 20.0);
    const double hysteresisLimit = std::pow (10.0, ((double) H - 2.0) / 20.0);

    float* gr = gainReduction.getWritePointer (0);
    double env = envelope;
    for (int i = 0; i < n; ++i)
    {
        const double magnitude = std::max ((double) std::abs (dry[i]), 0.0001);
        const bool hysteresis = env < -0.5;
        const double limit = hysteresis ? hysteresisLimit : plainLimit;
        float reduction;
        if (magnitude > limit) // (not a number is never over)
        {
            const double level = 20.0 * std::log10 (magnitude);
            const double over = level - (hysteresis ? (double) H - 2.0 : (double) H);
            const double d = -1.01 * over - env;
            env = (double) (float) (env + d * (d < 0.0 ? attack : release));
            // Never less reduction than this sample needs to stay at the threshold.
            reduction = (float) std::min (env, (double) H - level);
        }
        else
        {
            env = (double) (float) (env - release * env);
            if (std::abs (env) < 0.01)
                env = 0.0;
            reduction = (float) env;
        }
        gr[i] = reduction;
    }
    envelope = (float) env;

    // Make-up lifts the threshold to full scale (a threshold above 0 dB lowers the level).
    const float makeup = std::pow (10.0f, -H / 20.0f);
    const float start = previousMakeup < 0.0f ? makeup : previousMakeup;
    previousMakeup = makeup;

    float lowest = 0.0f;
    for (int i = 0; i < n; ++i)
        lowest = std::min (lowest, gr[i]);
    meter.setTargetValue (lowest);
    if (meter.getNextValue() > lowest)
        meter.setCurrentAndTargetValue (lowest);
    meterValue.store (meter.getCurrentValue(), std::memory_order_relaxed);

    {
        float* channels[] = { dry };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
        audioDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    lookahead.push (gr, n);
    lookahead.process();
    lookahead.read (gr, n);

    const float inc = (makeup - start) / (float) std::max (n, 1);
    for (int i = 0; i < n; ++i)
    {
        const float x = std::abs (dry[i]) < 0.00001f ? 0.0f : dry[i];
        const float g = gr[i];
        const float gain = g <= -100.0f ? 0.0f : (g == 0.0f ? 1.0f : std::pow (10.0f, g / 20.0f));
        const float v = x * gain;
        const float mk = start + (float) i * inc;
        const double z = (double) mk * (double) v;
        float y;
        if (std::abs (z) < 0.000001)
            y = v;
        else if (std::abs (z) >= 0.01)
            y = (float) z; // a / (a + 1e-10) is 1 to far below single precision here
        else
        {
            const double a = z * (z * z + 27.0) / (9.0 * z * z + 27.0);
            const double r = z / (a + 0.0000000001) * a;
            y = std::isnan (r) ? 0.0f : (float) r;
        }
        limited[i] = y;
    }
}
} // namespace orv
