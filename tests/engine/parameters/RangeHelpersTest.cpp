/*
 * Checks the ranges that makeRange builds from a type name and two limits, both by their stored
 * shape (start, end, interval, skew, symmetry) and by converting chosen proportions to values and
 * back. The decibel types are tested for putting -5 at proportion 0.5, the others for the shape or
 * the rounding tied to their exact name. The last test turns float ranges into double ones and
 * expects the same results from both. Each test builds its own ranges, so the tests share no state
 * and can run in any order.
 */
#include "engine/parameters/RangeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct DecibelSkewCase
{
    float start;
    float end;
    float skew;
};
} // namespace

TEST (RangeHelpers, DecibelRangesPutMinusFiveAtTheMiddle)
{
    // A skew s puts a value at the middle when its share of the range, raised to the power s, is
    // 0.5, so s = ln 0.5 / ln share. In -60..3 the value -5 lies 55/63 = 0.873 of the way up,
    // which gives 5.104.
    const DecibelSkewCase cases[] = {
        { -60.0f, 3.0f, 5.104119f },
        { -60.0f, 0.0f, 7.966169f },
        { -60.0f, 6.0f, 3.801784f },
        { -60.0f, 12.0f, 2.573570f },
        { -100.0f, 0.0f, 13.513404f },
    };

    for (const auto& c : cases)
    {
        const auto range = RangeHelpers::makeRange ("decibel", c.start, c.end);
        EXPECT_NEAR (range.skew, c.skew, 1.0e-4f) << c.start << ".." << c.end;
        EXPECT_FLOAT_EQ (range.interval, 0.01f);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), -5.0f, 1.0e-3f) << c.start << ".." << c.end;
    }
}

TEST (RangeHelpers, DecibelSkewFallsBackToLinearWhenMinusFiveIsOutsideTheRange)
{
    // The skew formula has no usable result for these limits: with -5 at the start it takes ln 0,
    // with -5 at the end it divides by ln 1 = 0, and with -5 outside the share is negative or
    // above 1. Both types must still convert to finite values, and the plain decibel range turns
    // linear.
    for (auto [start, end] : { std::pair { -5.0f, 3.0f }, std::pair { 0.0f, 10.0f }, std::pair { -60.0f, -5.0f }, std::pair { -60.0f, -10.0f } })
    {
        for (const char* type : { "decibel", "DecibelPercentage" })
        {
            const auto range = RangeHelpers::makeRange (type, start, end);
            for (float p : { 0.0f, 0.3f, 1.0f })
                EXPECT_TRUE (std::isfinite (range.convertFrom0to1 (p))) << type << " " << start << ".." << end;
        }
        EXPECT_FLOAT_EQ (RangeHelpers::makeRange ("decibel", start, end).skew, 1.0f);
    }
}

TEST (RangeHelpers, TypeNamesAreCaseSensitive)
{
    // The capitalised name replaces the limits passed in with 0..100 in steps of 1, while the
    // lower-case one keeps 0..1 and gets no interval and no skew.
    const auto upper = RangeHelpers::makeRange ("Percentage", 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (upper.start, 0.0f);
    EXPECT_FLOAT_EQ (upper.end, 100.0f);
    EXPECT_FLOAT_EQ (upper.interval, 1.0f);

    const auto lower = RangeHelpers::makeRange ("percentage", 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (lower.end, 1.0f);
    EXPECT_FLOAT_EQ (lower.interval, 0.0f);
    EXPECT_FLOAT_EQ (lower.skew, 1.0f);

    EXPECT_FLOAT_EQ (RangeHelpers::makeRange ("Time", 0.001f, 2.0f).skew, 1.0f);
    EXPECT_FLOAT_EQ (RangeHelpers::makeRange ("time", 0.001f, 2.0f).skew, 0.3f);
}

TEST (RangeHelpers, ShapesOfTheNamedTypes)
{
    struct Shape
    {
        const char* type;
        float interval;
        float skew;
        bool symmetric;
    };

    // The rows "log" and "decibellinear" expect the same plain shape as the lower-case
    // "percentage" above: no interval, skew 1, not symmetric.
    const Shape shapes[] = {
        { "Semitone", 1.0f, 1.0f, true },        { "SemitoneContinuous", 0.1f, 1.0f, true },
        { "time", 0.0f, 0.3f, false },           { "cents", 1.0f, 1.0f, false },
        { "frequency", 1.0f, 0.3f, false },      { "lfo_frequency", 0.01f, 0.3f, false },
        { "SlowLog", 0.0f, 0.3f, false },        { "DecibelLinear", 0.0f, 0.5f, true },
        { "filter_q", 0.01f, 1.0f, false },      { "filter_gain", 0.01f, 1.0f, false },
        { "amount", 0.1f, 1.0f, false },         { "linear", 0.001f, 1.0f, false },
        { "log", 0.0f, 1.0f, false },            { "decibellinear", 0.0f, 1.0f, false },
    };

    for (const auto& s : shapes)
    {
        const auto range = RangeHelpers::makeRange (s.type, 1.0f, 16.0f);
        EXPECT_FLOAT_EQ (range.start, 1.0f) << s.type;
        EXPECT_FLOAT_EQ (range.end, 16.0f) << s.type;
        EXPECT_FLOAT_EQ (range.interval, s.interval) << s.type;
        EXPECT_FLOAT_EQ (range.skew, s.skew) << s.type;
        EXPECT_EQ (range.symmetricSkew, s.symmetric) << s.type;
    }

    // 0.12345 is 123.45 steps of 0.001, and the nearest whole count, 123, gives 0.123.
    EXPECT_FLOAT_EQ (RangeHelpers::makeRange ("linear", 0.0f, 1.0f).snapToLegalValue (0.12345f), 0.123f);
}

TEST (RangeHelpers, SteppedRangesRoundHalfToEvenAndLimit)
{
    const auto range = RangeHelpers::makeRange ("stepped", 0.0f, 4.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.5f), 2.0f);
    // 0.625 of 0..4 is 2.5, which goes to the even 2, while 0.875 gives 3.5 and goes to the even
    // 4. Rounding halves up would turn the first into 3.
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.625f), 2.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.875f), 4.0f);
    // Values beyond the limits are clamped, so 5 counts as 4 and -1 counts as 0.
    EXPECT_FLOAT_EQ (range.convertTo0to1 (5.0f), 1.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (3.0f), 0.75f);

    const auto octave = RangeHelpers::makeRange ("Octave", -4.0f, 2.0f);
    EXPECT_FLOAT_EQ (octave.convertFrom0to1 (0.5f), -1.0f);
}

TEST (RangeHelpers, DecibelPercentageRunsFromTheEndDownToTheStart)
{
    const auto range = RangeHelpers::makeRange ("DecibelPercentage", -60.0f, 0.0f);
    EXPECT_NEAR (range.convertFrom0to1 (0.0f), 0.0f, 1.0e-5f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), -60.0f, 1.0e-5f);
    // The middle stays at -5 although the direction is reversed, and converting -5 back must give
    // 0.5 again.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), -5.0f, 1.0e-3f);
    EXPECT_NEAR (range.convertTo0to1 (-5.0f), 0.5f, 1.0e-5f);
}

TEST (RangeHelpers, DoubleRangeConvertsAsTheFloatRange)
{
    // "stepped" rounds and "DecibelPercentage" runs backwards, which start, end and skew alone do
    // not express, so a double range that copied just the numbers would fail here.
    for (const char* type : { "stepped", "decibel", "time", "frequency", "DecibelPercentage", "Semitone" })
    {
        const auto floatRange = RangeHelpers::makeRange (type, -60.0f, 4.0f);
        const auto doubleRange = RangeHelpers::normRangeFromFloatToDouble (floatRange);

        EXPECT_DOUBLE_EQ (doubleRange.start, -60.0);
        EXPECT_DOUBLE_EQ (doubleRange.end, 4.0);
        EXPECT_DOUBLE_EQ (doubleRange.interval, (double) floatRange.interval);
        EXPECT_DOUBLE_EQ (doubleRange.skew, (double) floatRange.skew);

        for (float p : { 0.0f, 0.1f, 0.5f, 0.77f, 1.0f })
        {
            // The comparison is made in float because the double result carries digits that the
            // float one cannot hold.
            EXPECT_FLOAT_EQ ((float) doubleRange.convertFrom0to1 (p), floatRange.convertFrom0to1 (p)) << type << " " << p;
            const float v = floatRange.convertFrom0to1 (p);
            EXPECT_FLOAT_EQ ((float) doubleRange.convertTo0to1 (v), floatRange.convertTo0to1 (v)) << type << " " << v;
            // The added 0.004 is less than half a step of 0.01: for "decibel" at p = 0 the value
            // -59.996 has to snap back to -60 in both ranges.
            EXPECT_FLOAT_EQ ((float) doubleRange.snapToLegalValue (v + 0.004), floatRange.snapToLegalValue (v + 0.004f)) << type;
        }
    }

    const auto stepped = RangeHelpers::normRangeFromFloatToDouble (RangeHelpers::makeRange ("stepped", 0.0f, 4.0f));
    EXPECT_DOUBLE_EQ (stepped.convertFrom0to1 (0.5), 2.0);
}
