/*
 * Checks how a linear output level becomes a 0 to 1 display position. The value is first turned
 * into decibels with a floor of -100, then placed on a -60 to 0 dB range that is either linear or
 * skewed. updateFromLinear() uses the skewed one and stores the result in level.
 */
#include "ui/effects/EffectOutputLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (EffectOutputLevelTest, MapsTheOutputLevelWithMinusTenDecibelsAtTheMiddle)
{
    const auto db = [] (float d) { return std::pow (10.0f, d / 20.0f); };
    struct Case
    {
        float linear, skewed, linear01;
    };
    // At -10 dB the linear range gives (60 - 10) / 60 = 0.833, and the skew exponent is the one
    // that turns this into 0.5. The same exponent turns the linear 0.5 at -30 dB into about 0.07.
    // Zero, negative and NaN inputs must all end at 0.
    const Case cases[] = {
        { 1.0f, 1.0f, 1.0f },           // 0 dB
        { 4.0f, 1.0f, 1.0f },           // above 0 dB is clamped
        { db (-10.0f), 0.5f, 50.0f / 60.0f },
        { db (-30.0f), 0.0717f, 0.5f }, // skew about 3.8: the lower half is compressed
        { db (-60.0f), 0.0f, 0.0f },
        { db (-80.0f), 0.0f, 0.0f },    // below the floor
        { 0.0f, 0.0f, 0.0f },           // silence reads -100 dB
        { -0.5f, 0.0f, 0.0f },          // a negative value too
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f },
    };
    const auto skewed = EffectOutputLevel::skewedRange();
    const auto linear = EffectOutputLevel::linearRange();
    for (const auto& c : cases)
    {
        EXPECT_NEAR (EffectOutputLevel::proportionOf (c.linear, skewed), c.skewed, 1.0e-3f) << c.linear;
        EXPECT_NEAR (EffectOutputLevel::proportionOf (c.linear, linear), c.linear01, 1.0e-4f) << c.linear;
    }

    EXPECT_EQ (EffectOutputLevel::toDecibels (0.0f), -100.0f);
    // 1.0e-9 would be -180 dB without the floor.
    EXPECT_EQ (EffectOutputLevel::toDecibels (1.0e-9f), -100.0f) << "floored at -100 dB";
    EXPECT_NEAR (EffectOutputLevel::toDecibels (0.5f), -6.0206f, 1.0e-3f);
}

TEST (EffectOutputLevelTest, UpdateStoresTheLevel)
{
    EffectOutputLevel level;
    EXPECT_EQ (level.level, 0.0f);
    EXPECT_EQ (level.valueId, "master2-master0-Output1-animation");
    EXPECT_NEAR (level.updateFromLinear (std::pow (10.0f, -0.5f)), 0.5f, 1.0e-4f);
    EXPECT_NEAR (level.level, 0.5f, 1.0e-4f);
    // The level drops to zero in one update, with no smoothing from the earlier 0.5.
    level.updateFromLinear (0.0f);
    EXPECT_EQ (level.level, 0.0f);
}
