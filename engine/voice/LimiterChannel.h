#pragma once

#include "shared/dsp/GainReductionLookahead.h"
#include "engine/graph/Delay.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace orv
{
/** One channel of the limiter: a peak detector with 2 dB hysteresis, a fast
    attack and 2 ms release envelope of gain reduction (dB), a 5 ms lookahead that
    ramps every reduction in before it happens, the matching 5 ms delay of the
    audio, and make-up gain that lifts the threshold to 0 dBFS.

    The gain reduction never leaves a sample above the threshold, so with the
    make-up the output stays at or below 0 dBFS.

    prepare on the owner's prepare thread; reset, process on the audio thread
    (reset never allocates once prepared). The meter is read from any thread.
*/
class LimiterChannel
{
public:
    void prepare (const juce::dsp::ProcessSpec& newSpec);
    /** Clears the delays, lookahead and smoothers (the envelope persists). */
    void reset() noexcept;
    /** Clears only the audio delay and the lookahead. */
    void clearDelays() noexcept;

    /** Reads n samples of dry, delays them in place, writes the limited signal. */
    void process (float* dry, float* limited, int numSamples, float threshold) noexcept;

    float getMeter() const noexcept { return meterValue.load (std::memory_order_relaxed); }
    float getThreshold() const noexcept { return threshold.getCurrentValue(); }
    float getEnvelope() const noexcept { return envelope; }

    juce::SmoothedValue<float> threshold;
    juce::SmoothedValue<float> meter;

private:
    void prepareDelays();

    float previousMakeup = -1.0f;
    bool wide = false; // eight samples a group (AVX), chosen in prepare
    float envelope = 0.0f;
    double attack = 1.0;
    double release = 0.0;
    double releaseRate = 0.0; // the rate release was computed for

    // The threshold's levels and make-up gain for the last smoothed threshold.
    float limitsThreshold = 0.0f;
    bool limitsValid = false;
    double plainLimit = 1.0, hysteresisLimit = 1.0;
    float restCeiling = 1.0f; // the greatest float magnitude not over plainLimit
    float makeupForThreshold = 1.0f;
    juce::AudioBuffer<float> gainReduction;
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    Delay audioDelay;
    GainReductionLookahead lookahead;
    std::atomic<float> meterValue { 0.0f };
};
} // namespace orv
