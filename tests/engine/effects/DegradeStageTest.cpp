/*
 * Runs the stage over short buffers to show that it is an exact identity with both controls at
 * zero, and otherwise scales the signal and adds hiss bounded by the amount. Non-zero controls are
 * set before prepare, so the gain is already at its target when processing starts.
 */
#include "engine/effects/DegradeStage.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <vector>

TEST (DegradeStage, DoesNothingWhileDepthAndAmountAreZero)
{
    DegradeStage stage;
    stage.prepare();
    std::vector<float> x (256);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.001f * static_cast<float> (i);
    const auto in = x;
    stage.process (x.data(), 256);
    EXPECT_EQ (x, in);
}

TEST (DegradeStage, TapeSettingsLowerTheLevelAndAddBoundedHiss)
{
    for (float amount : { 0.0f, 0.3f, 1.0f })
    {
        DegradeStage stage;
        stage.depth.set (0.5f);
        stage.amount.set (amount);
        stage.prepare();
        EXPECT_NEAR (stage.getGain(), 0.35481f, 1.0e-4f);

        std::vector<float> x (4096, 0.5f);
        for (size_t start = 0; start < x.size(); start += 64)
            stage.process (x.data() + start, 64);

        // 0.5 x gain plus hiss of at most 0.125 x amount before the gain.
        float worst = 0.0f;
        for (float v : x)
            worst = std::max (worst, std::abs (v - 0.5f * 0.35481f));
        // Amount 0.3 allows 0.125 x 0.3 x 0.35481, about 0.0133, around the level 0.1774; amount 0
        // leaves only the rounding margin.
        EXPECT_LE (worst, 0.125f * amount * 0.35481f + 1.0e-5f) << amount;
        if (amount > 0.0f)
        {
            // Without this lower limit, a stage that added no hiss would pass too.
            EXPECT_GT (worst, 0.1f * amount * 0.35481f) << amount;
        }
    }
}

TEST (DegradeStage, TwoStagesMakeDifferentHiss)
{
    DegradeStage a, b;
    for (auto* s : { &a, &b })
    {
        s->depth.set (0.5f);
        s->amount.set (1.0f);
        s->prepare();
    }
    // Silent input leaves nothing but hiss to compare.
    std::vector<float> x (64, 0.0f), y (64, 0.0f);
    a.process (x.data(), 64);
    b.process (y.data(), 64);
    EXPECT_NE (x, y);
}
