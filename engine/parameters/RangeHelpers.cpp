/*
 * Translates a range type name into a JUCE range that maps between a parameter's value and its
 * proportion from 0 to 1. Most types need only an interval and a skew; the stepped and inverted
 * ones supply their own conversion functions. Two wrappers adapt a finished range, one by raising
 * its lower end without bending the curve, the other by converting it to double. Captured ranges
 * are copies, so a result does not depend on the range it was made from.
 */
#include "RangeHelpers.h"

#include <cmath>

namespace RangeHelpers
{
namespace
{
    using Range = juce::NormalisableRange<float>;

    // Whole-number steps between start and end; values round half to even.
    double steppedFrom0to1 (double start, double end, double proportion)
    {
        const auto width = (double) (float) (end - start);
        // With start 0 and end 5, proportion 0.5 gives 2.5 and rounds to 2, while 0.7 gives 3.5
        // and rounds to 4.
        const auto v = std::nearbyint (start + width * proportion);
        // The limit comes after rounding because a fractional end can be rounded past: a start of
        // 0.4 would become 0.
        return v < start ? start : (v > end ? end : v);
    }

    // Limits the value but does not round it, so 2.4 in 0 to 5 gives 0.48. start must be below
    // end, as their difference is the divisor.
    double steppedTo0to1 (double start, double end, double value)
    {
        const auto limited = (double) (float) (value < start ? start : juce::jmin (value, end));
        const auto width = (double) (float) (end - start);
        return (limited - start) / width;
    }

    // Decibel-percentage pair: proportion 0 is the end of the range, 1 its start.
    Range makeDecibelPercentage (float start, float end)
    {
        const auto k = (double) decibelSkew (start, end);

        auto from0to1 = [k] (double s, double e, double p)
        {
            auto q = (double) juce::jlimit (0.0f, 1.0f, (float) (1.0 - p));
            // The check for q above 0 keeps log away from zero; q = 0 then gives the start
            // exactly.
            if (k != 1.0 && q > 0.0)
                q = std::exp (std::log (q) / k);
            return s + (e - s) * q;
        };

        // Inverse of the function above. For -60 to 0, -5 dB gives t = 0.917, raised to k = 7.97
        // is 0.5, so the proportion is 0.5.
        auto to0to1 = [k] (double s, double e, double v)
        {
            auto t = juce::jlimit (0.0, 1.0, (v - s) / (e - s));
            if (k != 1.0)
                t = std::pow (t, k);
            return 1.0 - t;
        };

        return { start, end, from0to1, to0to1 };
    }

    Range makeStepped (float start, float end)
    {
        return { start, end, steppedFrom0to1, steppedTo0to1 };
    }
} // namespace

// Finds the skew that puts -5 dB at proportion 0.5, by solving fraction^skew = 0.5. For -60 to 3
// the fraction is 55/63 and the skew about 5.1.
float decibelSkew (float start, float end)
{
    const float fraction = (-5.0f - start) / (end - start);
    const float skew = -0.6931472f / std::log (fraction);
    // Falls back to a linear 1 when -5 is not strictly inside the range. For 0 to 12 the fraction
    // is negative and its logarithm is not a number.
    return (std::isfinite (skew) && skew > 0.0f) ? skew : 1.0f;
}

// Names are compared case-sensitively: "Percentage" scales by 100, while "percentage" reaches the
// last return and keeps its values. The braces hold start, end, interval, skew and symmetric skew,
// where interval 0 means no steps.
juce::NormalisableRange<float> makeRange (const juce::String& rangeType, float start, float end)
{
    if (rangeType == "Semitone")
        return { start, end, 1.0f, 1.0f, true };
    if (rangeType == "SemitoneContinuous")
        return { start, end, 0.1f, 1.0f, true };
    if (rangeType == "decibel")
        return { start, end, 0.01f, decibelSkew (start, end), false };
    if (rangeType == "time")
        return { start, end, 0.0f, 0.3f, false };
    if (rangeType == "stepped" || rangeType == "Octave")
        return makeStepped (start, end);
    if (rangeType == "cents")
        return { start, end, 1.0f, 1.0f, false };
    if (rangeType == "frequency")
        return { start, end, 1.0f, 0.3f, false };
    if (rangeType == "lfo_frequency")
        return { start, end, 0.01f, 0.3f, false };
    if (rangeType == "Percentage")
        return { start * 100.0f, end * 100.0f, 1.0f, 1.0f, false };
    if (rangeType == "SlowLog")
        return { start, end, 0.0f, 0.3f, false };
    // The symmetric skew works outwards from the centre: for -12 to 12, proportion 0.75 gives 3
    // rather than 6.
    if (rangeType == "DecibelLinear")
        return { start, end, 0.0f, 0.5f, true };
    if (rangeType == "DecibelPercentage")
        return makeDecibelPercentage (start, end);
    if (rangeType == "filter_q" || rangeType == "filter_gain")
        return { start, end, 0.01f, 1.0f, false };
    if (rangeType == "amount")
        return { start, end, 0.1f, 1.0f, false };
    if (rangeType == "linear")
        return { start, end, 0.001f, 1.0f, false };

    // Any name not matched above gets a linear range without steps, with no error.
    return { start, end, 0.0f, 1.0f, false };
}

// Proportions keep their meaning on the original curve. With -60 to 3 dB pinned at -20, everything
// up to about 0.098 gives -20, and -20 converts back to 0.098, not 0. floor must not exceed the
// curve's end.
juce::NormalisableRange<float> withPinnedStart (juce::NormalisableRange<float> curve, float floor)
{
    auto from0to1 = [curve] (float start, float end, float proportion)
    { return juce::jlimit (start, end, curve.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, proportion))); };

    auto to0to1 = [curve] (float start, float end, float value)
    { return juce::jlimit (0.0f, 1.0f, curve.convertTo0to1 (juce::jlimit (start, end, value))); };

    // The curve's interval is not carried over, so snapping only limits to floor and end.
    return { floor, curve.end, from0to1, to0to1 };
}

juce::NormalisableRange<double> normRangeFromFloatToDouble (juce::NormalisableRange<float> range)
{
    // Each function keeps its own copy of the float range and follows the start and
    // end it is called with, so the double range converts exactly as the float one.
    auto from0to1 = [copy = range] (double start, double end, double proportion)
    {
        // The captured range is const inside the lambda, so the new ends go into a local copy and
        // calls do not affect each other.
        auto r = copy;
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertFrom0to1 ((float) proportion);
    };

    auto to0to1 = [copy = range] (double start, double end, double value)
    {
        auto r = copy;
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertTo0to1 ((float) value);
    };

    auto snap = [copy = range] (double start, double end, double value)
    {
        auto r = copy;
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.snapToLegalValue ((float) value);
    };

    juce::NormalisableRange<double> result ((double) range.start, (double) range.end, from0to1, to0to1, snap);
    // Conversion and snapping go through the three functions; these fields are filled in for code
    // that reads them directly.
    result.interval = (double) range.interval;
    result.skew = (double) range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}
} // namespace RangeHelpers
