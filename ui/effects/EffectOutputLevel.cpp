/*
 * Turns a linear output value into a 0..1 display level: decibels first, then a clamp, then the
 * chosen range. Both update methods keep the result in level.
 */
#include "EffectOutputLevel.h"

#include "engine/processor/SynthManager.h"

#include <cmath>

juce::NormalisableRange<float> EffectOutputLevel::skewedRange()
{
    // (50 / 60)^skew = 0.5: -10 dB sits at the middle of the travel.
    const float skew = static_cast<float> (std::log (0.5) / std::log (50.0 / 60.0));
    return { floorDb, 0.0f, 0.0f, skew, false };
}

juce::NormalisableRange<float> EffectOutputLevel::linearRange()
{
    return { floorDb, 0.0f, 0.0f, 1.0f, false };
}

float EffectOutputLevel::toDecibels (float linear) noexcept
{
    // Written as a negation so that NaN lands here as well as zero and negative values.
    if (! (linear > 0.0f))
        return -100.0f;
    return std::max (-100.0f, 20.0f * std::log10 (linear));
}

float EffectOutputLevel::proportionOf (float linear, const juce::NormalisableRange<float>& range)
{
    const float db = juce::jlimit (floorDb, 0.0f, toDecibels (linear));
    // A value of 0.316 is about -10 dB, which gives 0.5 with the skewed range and 0.833 with the
    // linear one.
    return range.convertTo0to1 (db);
}

EffectOutputLevel::EffectOutputLevel (juce::NormalisableRange<float> range) : levelRange (std::move (range))
{
}

float EffectOutputLevel::update (SynthManager& synth)
{
    return updateFromLinear (synth.getModuleValue (valueId));
}

float EffectOutputLevel::updateFromLinear (float linear)
{
    level = proportionOf (linear, levelRange);
    return level;
}
