#pragma once

#include "engine/graph/AudioBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The dry/wet mix shared by the effect modules.

    dryWetCurve maps a wet amount (0..1) to a gain: the wet signal is weighted by
    dryWetCurve (w) and the dry signal by dryWetCurve (1 - w), so the middle setting
    keeps both at almost full level. Pure functions; audio thread, no allocation.
*/

/** Gain for a mix amount: 0 for NaN or x <= 0, 1 for x >= 1, otherwise linear over the
    13-point table {0, 0.05, 0.1, 0.2, 0.5, 0.8, 0.999, 1, 1, 1, 1, 1, 1} in steps of 1/12. */
float dryWetCurve (float x) noexcept;

/** Mixes a mono wet signal over the two outputs of a channel pair, which hold the dry
    signal: the smoother (wet amount, its target already set) advances one step, and
    the wet and dry gains move linearly across the block from the curve at the value
    before the step to the curve at the value after it. Both outputs are marked as
    written; nothing is written when numSamples is 0 (the smoother still steps). */
void mixDryWet (juce::SmoothedValue<float>& smoother, const float* wet, orv::AudioBuffer& outA, orv::AudioBuffer& outB, int numSamples) noexcept;
