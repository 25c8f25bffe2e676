#pragma once

#include <juce_dsp/juce_dsp.h>

/** Delays a stream of gain-reduction values (dB, 0 or below) by a lookahead time
    and shapes them so that every reduction is reached by a straight ramp from 0 dB
    that starts one lookahead earlier.

    The owner sets the delay time, prepares (message thread, or the audio thread at
    an unchanged size), then each block calls push, process and read in that order
    on the audio thread. Blocks are at most the prepared maximum. Never allocates
    outside prepare.
*/
class GainReductionLookahead
{
public:
    /** Stores the time and prepares again with the stored specification. */
    void setDelay (float seconds);
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    void push (const float* values, int numValues) noexcept;
    void process() noexcept;
    void read (float* destination, int numValues) const noexcept;

    int getDelaySamples() const noexcept { return delaySamples; }

    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    float delay = 0.0f;

private:
    int delaySamples = 0;
    int writePosition = 0;
    int lastPushed = 0;
    bool lastPushedZero = true; // every value of the last push was 0
    juce::AudioBuffer<float> buffer;
};
