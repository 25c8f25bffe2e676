/*
 * Runs four identically configured tape chains over the same two signals, two of them through
 * processPair and two through process, and demands identical samples from both routes. Chains 0
 * and 2 get the first signal, chains 1 and 3 the second, so pair output c is held against lone
 * output c. All four read the same setting objects and the same drive parameter, and they step
 * through the same sequence of block lengths, because a chain's output depends on the blocks
 * before it.
 */
#include "engine/effects/TapeChannelProcessor.h"
#include "engine/parameters/FloatParam.h"
#include "support/GraphTestProcessor.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{
std::vector<float> tone (double hz, double rate, float amplitude, size_t length)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * static_cast<double> (i) / rate));
    return x;
}
} // namespace

TEST (TapeChannelProcessor, APairProcessedSideBySideEqualsEachChainAlone)
{
    // Wow and flutter moving, hiss off (its noise is seeded per chain), block lengths
    // as the graph hands them and an output gain change on the way.
    GraphTestProcessor engine;
    auto* drive = dynamic_cast<orv::FloatParam*> (engine.paramManager.getParameter ("fx1-fx0-TapeDrive1-drive"));
    if (drive == nullptr)
        throw std::logic_error ("no drive parameter");
    drive->setValueNotifyingHost (drive->convertTo0to1 (0.7f));

    // The third number is the value a setting starts with. A noise amount of 0 keeps the per-chain
    // hiss out of an exact comparison.
    InternalSetting inGain { 0.0f, 1.0f, 1.0f }, outGain { 0.0f, 1.5f, 1.5f };
    InternalSetting noiseDepth { 0.0f, 1.0f, 0.5f }, noiseAmount { 0.0f, 1.0f, 0.0f }, noiseVariance { 0.0f, 0.1f, 0.0f };
    InternalSetting flutterRate { 0.0f, 1.0f, 0.09f }, flutterDepth { 0.1f, 1.0f, 0.98f }, wowRate { 0.0f, 1.0f, 0.09f }, wowDepth { 0.1f, 1.0f, 1.0f };
    std::unique_ptr<TapeChannelProcessor> chains[4];
    for (auto& c : chains)
    {
        c = std::make_unique<TapeChannelProcessor> (inGain, outGain, *drive, noiseDepth, noiseAmount, noiseVariance, flutterRate,
                                                    flutterDepth, wowRate, wowDepth);
        c->prepare (64, 44100.0);
    }

    const size_t length = 8000;
    auto first = tone (40.0, 44100.0, 1.0f, length), second = tone (1700.0, 44100.0, 0.3f, length);
    // The second tone sets in inside a block: 15 blocks of 64 end at sample 960, so the next one
    // holds 40 zeros and then 24 samples of tone.
    std::fill (second.begin(), second.begin() + 1000, 0.0f);
    std::vector<float> pairOut[2] { std::vector<float> (length), std::vector<float> (length) };
    std::vector<float> aloneOut[2] { std::vector<float> (length), std::vector<float> (length) };

    juce::AudioBuffer<float> buffers[4];
    for (auto& b : buffers)
        b.setSize (1, 64);

    size_t done = 0;
    // Each length runs 30 times, so done passes 1920, 2130, 2160 and 4080 and ends at 5070.
    for (int block : { 64, 7, 1, 64, 33 })
        for (int repeat = 0; repeat < 30 && done + static_cast<size_t> (block) <= length; ++repeat, done += static_cast<size_t> (block))
        {
            if (done == 3000)
                outGain.set (0.7f);
            for (int c = 0; c < 4; ++c)
                buffers[c].copyFrom (0, 0, (c % 2 == 0 ? first : second).data() + done, block);

            TapeChannelProcessor::processPair (*chains[0], buffers[0], *chains[1], buffers[1], block);
            chains[2]->process (buffers[2], block);
            chains[3]->process (buffers[3], block);

            for (int c = 0; c < 4; ++c)
            {
                auto& out = c < 2 ? pairOut[c] : aloneOut[c - 2];
                std::copy (buffers[c].getReadPointer (0), buffers[c].getReadPointer (0) + block, out.begin() + static_cast<long> (done));
            }
        }

    ASSERT_GT (done, 4000u);
    // Only the first done samples were rendered; the rest of the vectors is still zero.
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < done; ++i)
            ASSERT_EQ (pairOut[c][i], aloneOut[c][i]) << "chain " << c << " sample " << i;
    // Two silent outputs would match as well, so the second chain must be audible once its 1000
    // zeros are over.
    EXPECT_GT (SignalMeasures::peak (std::vector<float> (pairOut[1].begin() + 2000, pairOut[1].begin() + static_cast<long> (done))), 0.05f);
}
