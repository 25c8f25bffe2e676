#pragma once

#include <juce_core/juce_core.h>

class SynthManager;

/** The instrument's output level as the effect animations show it: the output stage's
    live value "animation" (linear) in decibels (20 log10 v, -100 dB for v <= 0),
    clamped to -60..0 dB and mapped to 0..1 through a range. The default range puts
    -10 dB at the middle (0.5); a linear range gives (dB + 60) / 60.

    Message thread only (reads the live value through the synth manager).
*/
class EffectOutputLevel
{
public:
    static constexpr const char* outputValueId = "master2-master0-Output1-animation";
    static constexpr float floorDb = -60.0f;

    /** -60..0 dB with -10 dB at the middle. */
    static juce::NormalisableRange<float> skewedRange();
    /** -60..0 dB, linear in decibels. */
    static juce::NormalisableRange<float> linearRange();

    /** 20 log10 v floored at -100 dB; -100 dB for v of 0 or less. */
    static float toDecibels (float linear) noexcept;
    /** The 0..1 level of a linear value through the range. */
    static float proportionOf (float linear, const juce::NormalisableRange<float>& range);

    explicit EffectOutputLevel (juce::NormalisableRange<float> range = skewedRange());

    /** Reads the live value, stores and returns the new level. */
    float update (SynthManager& synth);
    /** Stores and returns the level of a linear value (what update does with it). */
    float updateFromLinear (float linear);

    juce::NormalisableRange<float> levelRange;
    juce::String valueId { outputValueId };
    float level = 0.0f;
};
