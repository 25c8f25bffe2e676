#pragma once

#include "InternalSetting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

/** The tape's hiss and level loss: adds uniform noise of amplitude
    0.5 x depth x amount (ramped across a block when it changes), then scales the
    block by a level drawn once per block: 10^((u - 0.5) x 1.8 x variance - 0.9 x depth)
    with u uniform, at most +3 dB. Does nothing while depth and amount are both 0.

    Each stage seeds its own generators randomly, so two stages never share hiss.
    prepare where the owner prepares; process on the audio thread, no allocation.
*/
class DegradeStage
{
public:
    DegradeStage();

    void prepare() noexcept;
    void process (float* samples, int numSamples) noexcept;

    /** The level gain of the last update. */
    float getGain() const noexcept { return gain; }

    InternalSetting depth { 0.0f, 1.0f, 0.0f };
    InternalSetting amount { 0.0f, 1.0f, 0.0f };
    InternalSetting variance { 0.0f, 1.0f, 0.0f };

private:
    void update() noexcept;

    float amplitude = 0.0f, previousAmplitude = 0.0f, gain = 1.0f;
    /** The level (dB) gain was worked out for (NaN: none yet). */
    float gainLevelDb = std::numeric_limits<float>::quiet_NaN();
    juce::Random levelRandom, noiseRandom;
};
