/*
 * Checks the lookup tables that correct an ideal step and an ideal ramp into band-limited ones.
 * They hold 64 entries per output sample, with the ideal jump at entry 256. Reference rows pin
 * down single entries, and the other tests check how the tables follow from each other.
 */
#include "engine/voice/StepCorrectionTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using orvdsp::StepCorrectionTable;

struct StepRow
{
    int entry;
    float value;
    float delta;
};

TEST (StepCorrectionTable, MatchesTheReferenceRowsOfTheBandLimitedStep)
{
    const auto& table = StepCorrectionTable::get();
    const StepRow rows[] = {
        { 128, 0.001396739f, 0.000103971f },  { 192, 0.046508148f, 0.001949179f },
        { 255, 0.345857203f, 0.008181696f },  { 256, -0.645961106f, 0.008288455f },
        { 320, -0.011557880f, 0.008998997f }, { 384, 0.190413699f, -0.003385748f },
        { 512, 0.012162040f, 0.004106102f },  { 1024, 0.033597630f, -0.000691679f },
        { 2048, 0.004798431f, -0.000243048f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.entry);
        EXPECT_NEAR (table.value[(size_t) row.entry], row.value, 3.0e-4f);
        EXPECT_NEAR (table.delta[(size_t) row.entry], row.delta, 3.0e-5f);
    }
}

TEST (StepCorrectionTable, StartsSilentAndSettlesOnTheIdealStep)
{
    const auto& table = StepCorrectionTable::get();
    for (int i = 0; i < 38; ++i)
        EXPECT_NEAR (table.value[(size_t) i], 0.0f, 1.0e-6f) << i;
    for (int i = 4000; i < StepCorrectionTable::stepLength; ++i)
        EXPECT_NEAR (table.value[(size_t) i], 0.0f, 2.0e-5f) << i;
    EXPECT_EQ (table.value[4606], 0.0f);
    EXPECT_EQ (table.value[4607], 0.0f);
    EXPECT_EQ (table.delta[4607], 0.0f);

    // The delta is the step's own increment (the ideal jump excluded).
    for (int i : { 100, 255, 300, 1000 })
        EXPECT_NEAR (table.delta[(size_t) i],
                     table.value[(size_t) i + 1] - table.value[(size_t) i] + (i + 1 == 256 ? 1.0f : 0.0f), 1.0e-6f);
}

TEST (StepCorrectionTable, RampTableFollowsFromTheStepTable)
{
    const auto& table = StepCorrectionTable::get();
    EXPECT_NEAR (table.ramp[128], 0.000277523f, 3.0e-4f);
    EXPECT_NEAR (table.ramp[255], 0.177864894f, 3.0e-4f);
    EXPECT_NEAR (table.ramp[256], 0.183396801f, 3.0e-4f);
    EXPECT_NEAR (table.ramp[320], -0.146235004f, 3.0e-4f);
    EXPECT_NEAR (table.ramp[512], -0.046823099f, 3.0e-4f);
    EXPECT_NEAR (table.ramp[1024], 0.005097646f, 3.0e-4f);
    EXPECT_NEAR (table.ramp[4543], 0.0f, 3.0e-4f);
    EXPECT_NEAR (table.ramp[4544], 0.0f, 3.0e-4f);

    // Exactly the rule: (1/64) x running sum of the step minus the ideal ramp.
    double area = 0.0;
    for (int i = 0; i < StepCorrectionTable::rampLength; ++i)
    {
        // Adding 1 from entry 256 on turns the correction back into the step itself. There it adds
        // 0.354039 / 64 = 0.005532, which takes the ramp from 0.177865 to 0.183397.
        area += table.value[(size_t) i] + (i >= 256 ? 1.0 : 0.0);
        // The sum needs every entry, but a check every 97 is enough: 97 shares no factor with 64,
        // so the checks move through the phases.
        if (i % 97 == 0)
        {
            ASSERT_NEAR (table.ramp[(size_t) i], area / 64.0 - std::max (0.0, (i - 256) / 64.0), 2.0e-5) << i;
        }
    }

    float largest = 0.0f;
    for (float v : table.ramp)
        largest = std::max (largest, v);
    EXPECT_NEAR (largest, table.ramp[256], 1.0e-4f);
}

TEST (StepCorrectionTable, PhaseMajorCopiesHoldTheSameTaps)
{
    const auto& table = StepCorrectionTable::get();
    // The first index is the phase within a sample and the second the tap, so [5][3] is entry 5 +
    // 192 = 197.
    EXPECT_EQ (table.stepValue[5][3], table.value[5 + 64 * 3]);
    EXPECT_EQ (table.stepDelta[63][71], table.delta[63 + 64 * 71]);
    EXPECT_EQ (table.rampValue[10][70], table.ramp[10 + 64 * 70]);
}
} // namespace
