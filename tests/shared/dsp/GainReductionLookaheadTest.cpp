/*
 * Checks a delay that turns a sudden gain reduction into a straight ramp reaching full depth
 * exactly when the delayed value comes out. runThrough() sends a stream through in blocks, calling
 * push, process and read for each, and the tests compare positions in the returned stream with the
 * input shifted by the delay.
 */
#include "shared/dsp/GainReductionLookahead.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Pushes a stream through in blocks and returns what is read back. */
std::vector<float> runThrough (GainReductionLookahead& lookahead, std::vector<float> values, int block)
{
    std::vector<float> out;
    for (size_t done = 0; done < values.size(); done += (size_t) block)
    {
        // The final block may be short: 3000 values in blocks of 37 end with one of 3.
        const int n = (int) std::min<size_t> ((size_t) block, values.size() - done);
        std::vector<float> chunk (values.begin() + (long) done, values.begin() + (long) done + n);
        // The order matters: process must see the new values before read fetches the delayed ones,
        // and read then overwrites the chunk that was pushed.
        lookahead.push (chunk.data(), n);
        lookahead.process();
        lookahead.read (chunk.data(), n);
        out.insert (out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

TEST (GainReductionLookahead, RampsIntoAReductionOverTheLookahead)
{
    GainReductionLookahead lookahead;
    lookahead.delay = 0.005f;
    lookahead.prepare ({ 48000.0, 64, 1 });
    // The later positions build on this: input index 1000 comes out at 1239.
    ASSERT_EQ (lookahead.getDelaySamples(), 239);

    std::vector<float> values (2000, 0.0f);
    values[1000] = -12.0f;
    const auto out = runThrough (lookahead, values, 64);
    const size_t peak = 1000 + 239;
    EXPECT_FLOAT_EQ (out[peak], -12.0f);
    // The ramp climbs 12 / 239 dB per sample going back from the peak, so 100 samples earlier it
    // stands near -6.98 dB.
    EXPECT_NEAR (out[peak - 100], -12.0f + 100.0f * 12.0f / 239.0f, 1.0e-4f);
    EXPECT_NEAR (out[peak - 239], 0.0f, 1.0e-4f); // (the ramp is summed in single precision)
    // Only the way in is ramped; the value after the peak is already back at zero.
    EXPECT_EQ (out[peak + 1], 0.0f);
}

TEST (GainReductionLookahead, PassesAnUnreducedStreamUnchangedAndLate)
{
    GainReductionLookahead lookahead;
    lookahead.delay = 0.005f;
    lookahead.prepare ({ 44100.0, 37, 1 }); // blocks that wrap across the ring's end
    std::vector<float> values (3000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (i / 500) % 2 == 0 ? -3.0f : -3.0f; // a constant reduction: no ramps between
    const auto out = runThrough (lookahead, values, 37);
    // Earlier outputs are left out because they hold the lead-in from the initially empty delay.
    for (size_t i = 220; i < values.size(); ++i)
        ASSERT_EQ (out[i], -3.0f) << i;
}

TEST (GainReductionLookahead, ADeeperReductionPullsAShallowerOneOntoItsRamp)
{
    GainReductionLookahead lookahead;
    lookahead.delay = 0.005f;
    lookahead.prepare ({ 48000.0, 64, 1 });
    std::vector<float> values (2000, 0.0f);
    values[1000] = -2.0f;
    values[1050] = -20.0f;
    const auto out = runThrough (lookahead, values, 64);
    // Index 1239 is 50 samples before the deeper peak at 1289, where the ramp stands at about
    // -15.8 dB, so the -2 dB value gives way to it.
    EXPECT_NEAR (out[1000 + 239], -20.0f + 50.0f * 20.0f / 239.0f, 1.0e-3f); // under the ramp now
}
} // namespace
