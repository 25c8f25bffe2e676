/*
 * Holds the filter's joint processing, of four chains or of two, to the exact output of its
 * one-section processing. Each test feeds the same generated input to two equal sets of filters,
 * one run jointly and one section by section, in blocks whose cutoffs change on the way. Samples
 * are compared after every block and the filters' internal state once at the end. Both sets must
 * therefore see the same blocks and cutoffs in the same order, since each block starts from the
 * state the last one left.
 */
#include "engine/effects/ButterworthFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Four channels, each with a high-pass then a low-pass section. */
struct Chains
{
    // Starts each section at the first cutoffs the tests ask for, 100 and 5000 Hz, so the first 40
    // blocks request no change and the first jump comes with block 40.
    explicit Chains (double rate)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            low[k].prepare (rate);
            high[k].prepare (rate);
            low[k].snapCutoff (100.0f);
            high[k].snapCutoff (5000.0f);
        }
    }

    // The names go by the cutoff, not the filter type: low holds the high-pass sections and high
    // the low-pass ones.
    std::array<ButterworthFilter, 4> low { ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass),
                                           ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass) };
    std::array<ButterworthFilter, 4> high { ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass),
                                            ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass) };
};
} // namespace

TEST (ButterworthFilter, FourChainsTogetherGiveExactlyWhatEachSectionGivesInTurn)
{
    // Running the chains side by side must not change a single bit: every block's
    // output and the history carried into the next block. Cutoffs jump (gliding),
    // go below the lowest and beyond the highest design frequency; the inputs are a
    // sine, full-scale noise, silence and a full-scale square.
    struct Case { double rate; int block; };
    for (const auto& c : { Case { 44100.0, 64 }, Case { 48000.0, 37 }, Case { 96000.0, 1 }, Case { 48000.0, 128 } })
    {
        SCOPED_TRACE (c.rate);
        Chains together (c.rate), alone (c.rate);
        // The fixed seed repeats the same noise in every case and every run, so a failing sample
        // number can be reproduced.
        juce::Random random (11);
        orv::AudioBuffer buffers[4];
        std::array<std::vector<float>, 4> input;
        const int total = 6000;
        for (int i = 0; i < total; ++i)
        {
            input[0].push_back (0.5f * std::sin (0.01f * static_cast<float> (i)));
            input[1].push_back (random.nextFloat() * 2.0f - 1.0f);
            input[2].push_back (0.0f);
            input[3].push_back ((i / 50) % 2 == 0 ? 1.0f : -1.0f);
        }

        const float lows[] = { 100.0f, 2000.0f, 0.0f, 30.0f };
        const float highs[] = { 5000.0f, 300.0f, 40000.0f, 20000.0f };
        // Cutoffs change by block count, not by time: step / 40 moves to the next pair every 40
        // blocks. With 37-sample blocks there are 163 steps, so all four pairs are used, the first
        // one comes round again at step 160, and the last block has 6 samples. With 128-sample
        // blocks there are only 47 steps, which reach just the first two pairs.
        for (int done = 0, step = 0; done < total; done += c.block, ++step)
        {
            const int n = std::min (c.block, total - done);
            const float lowHz = lows[(step / 40) % 4], highHz = highs[(step / 40) % 4];

            std::array<float*, 4> channels;
            for (size_t k = 0; k < 4; ++k)
            {
                channels[k] = buffers[k].getWritePointer (0);
                std::copy (input[k].begin() + done, input[k].begin() + done + n, channels[k]);
            }
            // Works in place: the channels go in holding the input and come out holding the
            // result. That is why the input is copied into them first and kept intact for the
            // separate run below.
            ButterworthFilter::processChains ({ &together.low[0], &together.low[1], &together.low[2], &together.low[3] },
                                              { &together.high[0], &together.high[1], &together.high[2], &together.high[3] }, channels, n, lowHz, highHz);

            orv::AudioBuffer one;
            for (size_t k = 0; k < 4; ++k)
            {
                const float* in[] = { input[k].data() + done };
                alone.low[k].process (in, one, n, false, lowHz);
                // The second section reads and overwrites the first one's output. The high-pass
                // has to come first here as in the joint run, because rounding in another order
                // could change the last bits.
                alone.high[k].process (one.getArrayOfReadPointers(), one, n, false, highHz);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (channels[k][i], one.getSample (0, i)) << "channel " << k << " sample " << done + i;
            }
        }
        // Reached only when every sample matched, as a failed ASSERT_EQ leaves the test. Matching
        // state shows that a further block would start alike too.
        for (size_t k = 0; k < 4; ++k)
            for (auto* pair : { &together.low, &together.high })
            {
                const auto& f = (*pair)[k];
                // Comparing addresses tells which array the loop is on, and so picks its
                // counterpart from the separate set.
                const auto& g = (pair == &together.low ? alone.low : alone.high)[k];
                EXPECT_EQ (f.y1, g.y1);
                EXPECT_EQ (f.y2, g.y2);
                EXPECT_EQ (f.x1, g.x1);
                EXPECT_EQ (f.getCurrentCutoff(), g.getCurrentCutoff());
            }
    }
}

TEST (ButterworthFilter, TwoChainsTogetherGiveExactlyWhatEachSectionGivesInTurn)
{
    // The two-channel form, under the same jumps of cutoff, block lengths and inputs
    // (a sine beside full-scale noise, silence beside a full-scale square), the first
    // pair starting and ending in silence (with a -0 in it) that is skipped.
    struct Case { double rate; int block; };
    for (const auto& c : { Case { 44100.0, 64 }, Case { 48000.0, 37 }, Case { 96000.0, 1 } })
    {
        SCOPED_TRACE (c.rate);
        Chains together (c.rate), alone (c.rate);
        juce::Random random (12);
        orv::AudioBuffer buffers[4];
        std::array<std::vector<float>, 4> input;
        const int total = 6000;
        for (int i = 0; i < total; ++i)
        {
            // The edges fall inside blocks: with 64 samples, block 23 covers 1472 to 1535 and so
            // turns from silence to sound at 1500, and block 78 turns back at 5000. The closing
            // silence differs from the opening one in that the filters have just been running on
            // sound.
            const bool silent = i < 1500 || i >= 5000;
            input[0].push_back (silent ? 0.0f : 0.5f * std::sin (0.01f * static_cast<float> (i)));
            input[1].push_back (silent ? (i == 700 ? -0.0f : 0.0f) : random.nextFloat() * 2.0f - 1.0f);
            input[2].push_back (0.0f);
            input[3].push_back ((i / 50) % 2 == 0 ? 1.0f : -1.0f);
        }

        const float lows[] = { 100.0f, 2000.0f, 0.0f, 30.0f };
        const float highs[] = { 5000.0f, 300.0f, 40000.0f, 20000.0f };
        for (int done = 0, step = 0; done < total; done += c.block, ++step)
        {
            const int n = std::min (c.block, total - done);
            const float lowHz = lows[(step / 40) % 4], highHz = highs[(step / 40) % 4];

            // Channels 0 and 1 form one pair, 2 and 3 the other; each pair has its own filters, so
            // neither affects the other.
            for (size_t pair = 0; pair < 4; pair += 2)
            {
                std::array<float*, 2> channels;
                for (size_t k = 0; k < 2; ++k)
                {
                    channels[k] = buffers[pair + k].getWritePointer (0);
                    std::copy (input[pair + k].begin() + done, input[pair + k].begin() + done + n, channels[k]);
                }
                ButterworthFilter::processChainPair ({ &together.low[pair], &together.low[pair + 1] },
                                                     { &together.high[pair], &together.high[pair + 1] }, channels, n, lowHz, highHz);
            }

            orv::AudioBuffer one;
            for (size_t k = 0; k < 4; ++k)
            {
                const float* in[] = { input[k].data() + done };
                alone.low[k].process (in, one, n, false, lowHz);
                alone.high[k].process (one.getArrayOfReadPointers(), one, n, false, highHz);
                for (int i = 0; i < n; ++i)
                {
                    const float a = buffers[k].getSample (0, i), b = one.getSample (0, i);
                    ASSERT_EQ (a, b) << "channel " << k << " sample " << done + i;
                    // ASSERT_EQ takes -0 and 0 as equal, so the sign is compared separately to
                    // make a skipped silent stretch match even there.
                    ASSERT_EQ (std::signbit (a), std::signbit (b)) << "channel " << k << " sample " << done + i;
                }
            }
        }
        for (size_t k = 0; k < 4; ++k)
            for (auto* pair : { &together.low, &together.high })
            {
                const auto& f = (*pair)[k];
                const auto& g = (pair == &together.low ? alone.low : alone.high)[k];
                EXPECT_EQ (f.y1, g.y1);
                EXPECT_EQ (f.y2, g.y2);
                EXPECT_EQ (f.x1, g.x1);
                EXPECT_EQ (f.x2, g.x2);
                EXPECT_EQ (f.x0, g.x0);
                EXPECT_EQ (f.y0, g.y0);
                EXPECT_EQ (f.getCurrentCutoff(), g.getCurrentCutoff());
            }
    }
}
