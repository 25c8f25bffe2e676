#include "shared/dsp/ButterworthFilter.h"
#include "PortSizedBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Four channels, each with a high-pass then a low-pass section. */
struct Chains
{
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

    std::array<ButterworthFilter, 4> low { ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass),
                                           ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass) };
    std::array<ButterworthFilter, 4> high { ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass),
                                            ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass) };

    /** Block n from done of channel k through this channel's sections one after the other, as process runs them. */
    const PortSizedBuffer& runAlone (size_t k, const std::vector<float>& input, int done, int n, float lowHz, float highHz)
    {
        const float* in[] = { input.data() + done };
        low[k].process (in, one, n, false, lowHz);
        high[k].process (one.getArrayOfReadPointers(), one, n, false, highHz);
        return one;
    }

    /** Every channel's history and cutoff the same, to the bit, as in the other. */
    void expectSameState (const Chains& other) const
    {
        for (size_t k = 0; k < 4; ++k)
            for (auto* sections : { &low, &high })
            {
                const auto& f = (*sections)[k];
                const auto& g = (sections == &low ? other.low : other.high)[k];
                EXPECT_EQ (f.y1, g.y1);
                EXPECT_EQ (f.y2, g.y2);
                EXPECT_EQ (f.x1, g.x1);
                EXPECT_EQ (f.x2, g.x2);
                EXPECT_EQ (f.x0, g.x0);
                EXPECT_EQ (f.y0, g.y0);
                EXPECT_EQ (f.getCurrentCutoff(), g.getCurrentCutoff());
            }
    }

    PortSizedBuffer one;
};

constexpr int totalSamples = 6000;

/** A sine, full-scale noise, silence and a full-scale square; with silentEdges the first
    two start and end in silence (with a -0 in it). */
std::array<std::vector<float>, 4> chainInputs (int seed, bool silentEdges)
{
    juce::Random random (seed);
    std::array<std::vector<float>, 4> input;
    for (int i = 0; i < totalSamples; ++i)
    {
        const bool silent = silentEdges && (i < 1500 || i >= 5000);
        input[0].push_back (silent ? 0.0f : 0.5f * std::sin (0.01f * static_cast<float> (i)));
        input[1].push_back (silent ? (i == 700 ? -0.0f : 0.0f) : random.nextFloat() * 2.0f - 1.0f);
        input[2].push_back (0.0f);
        input[3].push_back ((i / 50) % 2 == 0 ? 1.0f : -1.0f);
    }
    return input;
}

/** The cutoffs of block `step`: jumps every 40 blocks, below the lowest and beyond the highest design frequency. */
std::pair<float, float> cutoffsAt (int step)
{
    constexpr float lows[] = { 100.0f, 2000.0f, 0.0f, 30.0f };
    constexpr float highs[] = { 5000.0f, 300.0f, 40000.0f, 20000.0f };
    return { lows[(step / 40) % 4], highs[(step / 40) % 4] };
}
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
        PortSizedBuffer buffers[4];
        const auto input = chainInputs (11, false);
        for (int done = 0, step = 0; done < totalSamples; done += c.block, ++step)
        {
            const int n = std::min (c.block, totalSamples - done);
            const auto [lowHz, highHz] = cutoffsAt (step);

            std::array<float*, 4> channels;
            for (size_t k = 0; k < 4; ++k)
            {
                channels[k] = buffers[k].getWritePointer (0);
                std::copy (input[k].begin() + done, input[k].begin() + done + n, channels[k]);
            }
            ButterworthFilter::processChains ({ &together.low[0], &together.low[1], &together.low[2], &together.low[3] },
                                              { &together.high[0], &together.high[1], &together.high[2], &together.high[3] }, channels, n, lowHz, highHz);

            for (size_t k = 0; k < 4; ++k)
            {
                const auto& one = alone.runAlone (k, input[k], done, n, lowHz, highHz);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (channels[k][i], one.getSample (0, i)) << "channel " << k << " sample " << done + i;
            }
        }
        together.expectSameState (alone);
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
        PortSizedBuffer buffers[4];
        const auto input = chainInputs (12, true);
        for (int done = 0, step = 0; done < totalSamples; done += c.block, ++step)
        {
            const int n = std::min (c.block, totalSamples - done);
            const auto [lowHz, highHz] = cutoffsAt (step);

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

            for (size_t k = 0; k < 4; ++k)
            {
                const auto& one = alone.runAlone (k, input[k], done, n, lowHz, highHz);
                for (int i = 0; i < n; ++i)
                {
                    const float a = buffers[k].getSample (0, i), b = one.getSample (0, i);
                    ASSERT_EQ (a, b) << "channel " << k << " sample " << done + i;
                    ASSERT_EQ (std::signbit (a), std::signbit (b)) << "channel " << k << " sample " << done + i;
                }
            }
        }
        together.expectSameState (alone);
    }
}
