/*
 * Checks a low-pass stage whose cutoff starts at 20000 Hz and glides upward after prepare, then
 * checks how strongly it damps sines. The glide advances only as samples are processed, so tests
 * must run audio before the cutoff or the gain settles.
 */
#include "engine/effects/ChewStage.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ChewStage, CutoffGlidesToItsRateLimitOverTwentyMilliseconds)
{
    struct Case { double rate; float settled; };
    for (const auto& c : { Case { 44100.0, 21609.0f }, Case { 48000.0, 22000.0f }, Case { 96000.0, 22000.0f } })
    {
        ChewStage chew;
        chew.prepare (c.rate);
        EXPECT_EQ (chew.getCutoff(), 20000.0f);

        // At 44100 Hz this is 882 samples. Stopping one short must leave the cutoff still moving,
        // and the last single sample must land it.
        const auto glide = static_cast<int> (0.02 * c.rate);
        std::vector<float> x (static_cast<size_t> (glide - 1), 0.0f);
        chew.process (x.data(), glide - 1);
        EXPECT_NE (chew.getCutoff(), c.settled) << c.rate;
        EXPECT_GT (chew.getCutoff(), 20000.0f) << c.rate;
        chew.process (x.data(), 1);
        EXPECT_NEAR (chew.getCutoff(), c.settled, 0.01f) << c.rate;
    }
}

TEST (ChewStage, PassesLowsAndDampsTheTopOctave)
{
    ChewStage chew;
    chew.prepare (48000.0);
    auto gain = [&chew] (double hz) {
        std::vector<float> x (9600);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * static_cast<double> (i) / 48000.0));
        // Processing overwrites x in place, so the input is kept for the ratio.
        const auto in = x;
        chew.process (x.data(), static_cast<int> (x.size()));
        return SignalMeasures::peak (x, 4800) / SignalMeasures::peak (in, 4800);
    };
    EXPECT_NEAR (gain (100.0), 1.0f, 0.001f);
    EXPECT_LT (gain (23000.0), 0.5f);
}
