#pragma once

#include <juce_core/juce_core.h>

/** Factory of the value ranges of float parameters.

    makeRange turns a range-type name ("decibel", "time", "frequency" ...) and a
    start and end value into a juce::NormalisableRange<float>; the name picks the
    step interval, the skew or a pair of custom conversion functions. Names are
    compared exactly (case-sensitive); any other name gives a linear range without
    rounding. normRangeFromFloatToDouble gives editor controls a double range that
    converts exactly as the float range does.

    Stateless; any thread may call these.
*/
namespace RangeHelpers
{
juce::NormalisableRange<float> makeRange (const juce::String& rangeType, float start, float end);

juce::NormalisableRange<double> normRangeFromFloatToDouble (juce::NormalisableRange<float> range);

/** A range over floor..curve.end that keeps the curve's mapping: a proportion gives
    the curve's value, raised to the floor when below it (the proportions under the
    floor all mean the floor), and a value gives the curve's proportion of it, limited
    to floor..end first. No snapping. */
juce::NormalisableRange<float> withPinnedStart (juce::NormalisableRange<float> curve, float floor);

/** Skew that puts -5 dB at the middle of a start..end decibel range; 1 when -5 lies
    outside the range (the formula gives no finite positive skew there). */
float decibelSkew (float start, float end);
} // namespace RangeHelpers
