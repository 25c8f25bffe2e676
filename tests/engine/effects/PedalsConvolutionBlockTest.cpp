#include "shared/dsp/ButterworthFilter.h"
#include "engine/effects/Pedals.h"
#include "support/GraphTestProcessor.h"
#include "support/ModuleSignalDriver.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
/** The impulse path's drive stage, sample by sample. */
float plainShape (float x, float drive)
{
    const float d = x * drive;
    const float y = d > 0.0f ? d / (0.3f * d + 1.0f) : juce::jlimit (-1.2f, 1.2f, d / (1.0f - 0.8f * d));
    return 0.4f * y;
}

/** One channel pair of the impulse path, fully wet, built from a convolution prepared
    for 2048-sample blocks and fed each block whole, the drive worked out sample by
    sample: the plain form the module's short-block convolution must reproduce. */
struct LongBlockPair
{
    LongBlockPair (double rate, float driveAmount) : amount (driveAmount)
    {
        const juce::dsp::ProcessSpec spec { rate, 2048, 2 };
        convolution.prepare (spec);
        int size = 0;
        const char* data = BinaryData::getNamedResource ("Warm_Drive_wav", size);
        convolution.loadImpulseResponse (data, static_cast<size_t> (size), juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::yes, 0, juce::dsp::Convolution::Normalise::yes);
        gain.prepare (spec);
        gain.setRampDurationSeconds (0.01);
        gain.reset();
        for (auto* f : { &lowA, &lowB, &highA, &highB })
            f->prepare (rate);
        for (auto* f : { &lowA, &lowB })
            f->snapCutoff (6.0f);
        for (auto* f : { &highA, &highB })
            f->snapCutoff (20000.0f);
        gainDb = orv::Pedals::impulseCorrectionDb (rate);
    }

    void process (float* a, float* b, int n)
    {
        float* channels[] = { work.getWritePointer (0), work.getWritePointer (1) };
        std::copy (a, a + n, channels[0]);
        std::copy (b, b + n, channels[1]);
        if (amount > 0.0f)
            for (auto* x : channels)
                for (int i = 0; i < n; ++i)
                    x[i] = plainShape (x[i], std::exp2 (7.0f * amount));
        juce::dsp::AudioBlock<float> block (channels, 2, static_cast<size_t> (n));
        juce::dsp::ProcessContextReplacing<float> context (block);
        convolution.process (context);
        gain.setGainLinear (juce::Decibels::decibelsToGain (gainDb, -100.0f));
        gain.process (context);

        std::copy (channels[0], channels[0] + n, out[0].getWritePointer (0));
        std::copy (channels[1], channels[1] + n, out[1].getWritePointer (0));
        const float* const viaA[] = { out[0].getReadPointer (0) };
        const float* const viaB[] = { out[1].getReadPointer (0) };
        lowA.process (viaA, out[0], n, false, 6.0f);
        lowB.process (viaB, out[1], n, false, 6.0f);
        highA.process (viaA, out[0], n, false, 20000.0f);
        highB.process (viaB, out[1], n, false, 20000.0f);
        std::copy (viaA[0], viaA[0] + n, a);
        std::copy (viaB[0], viaB[0] + n, b);
    }

    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { 256 } };
    juce::dsp::Gain<float> gain;
    ButterworthFilter lowA { ButterworthFilter::highPass }, lowB { ButterworthFilter::highPass };
    ButterworthFilter highA { ButterworthFilter::lowPass }, highB { ButterworthFilter::lowPass };
    juce::AudioBuffer<float> work { 2, 2048 };
    orv::AudioBuffer out[2];
    float gainDb = 0.0f;
    float amount = 0.0f;
};
} // namespace

TEST (Pedals, ShortBlockConvolutionMatchesTheLongBlockConvolution)
{
    // The convolution is prepared for short blocks and fed in chunks of at most that
    // length. It computes the same sums, only transformed in smaller blocks, so the
    // output must stay within float rounding of the long-block form: an error bound of
    // 80 dB below full scale leaves room for rounding and catches any misplaced,
    // dropped or doubled chunk. The drive before it runs four samples at a time.
    struct Case { double rate; int block; float amount; };
    for (const auto& c : { Case { 44100.0, 64, 0.0f }, Case { 48000.0, 128, 0.8f }, Case { 96000.0, 100, 1.0f } })
    {
        SCOPED_TRACE (c.rate);
        GraphTestProcessor engine;
        auto& module = engine.module<orv::Pedals> ("fx1-fx0-Pedals1");
        ModuleSignalDriver driver { engine, module };
        for (const auto& [name, value] : { std::pair<const char*, float> { "type", 0.0f }, { "low", 6.0f },
                                           { "high", 20000.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } })
            driver.setParameter (name, value);
        const float amount = driver.setParameter ("amount", c.amount); // the value the parameter takes
        module.prepare (c.rate, 64);
        std::array<LongBlockPair, 2> reference { LongBlockPair (c.rate, amount), LongBlockPair (c.rate, amount) };
        std::this_thread::sleep_for (std::chrono::milliseconds (500)); // both responses load in the background

        // The bench's sines on in0 and in3, full-scale noise on in1, silence on in2.
        juce::Random random (7);
        auto input = [&] (size_t port, juce::int64 i) {
            const double t = static_cast<double> (i) / c.rate;
            switch (port)
            {
                case 0: return 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 40.0 * t));
                case 1: return random.nextBool() ? 1.0f : -1.0f;
                case 2: return 0.0f;
                default: return 0.2f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 120.0 * t));
            }
        };

        float* in[4];
        const float* out[4];
        for (size_t k = 0; k < 4; ++k)
        {
            in[k] = driver.inputNode ("in" + juce::String (k)).buffer.getWritePointer (0);
            out[k] = module.getOutputs().at ("out" + std::to_string (k))->getReadPointer (0);
        }

        const auto total = static_cast<juce::int64> (c.rate);
        const auto compareFrom = total / 4; // past both crossfades from the empty response
        float worst = 0.0f, level = 0.0f;
        float expected[4][128];
        for (juce::int64 done = 0; done < total; done += c.block)
        {
            for (size_t k = 0; k < 4; ++k)
                for (int i = 0; i < c.block; ++i)
                    in[k][i] = expected[k][i] = input (k, done + i);

            module.process (c.block);
            reference[0].process (expected[0], expected[1], c.block);
            reference[1].process (expected[2], expected[3], c.block);

            if (done >= compareFrom)
                for (size_t k = 0; k < 4; ++k)
                    for (int i = 0; i < c.block; ++i)
                    {
                        worst = std::max (worst, std::abs (out[k][i] - expected[k][i]));
                        level = std::max (level, std::abs (expected[k][i]));
                        ASSERT_TRUE (std::isfinite (out[k][i]));
                    }
        }
        EXPECT_GT (level, 0.1f);
        EXPECT_LT (worst, 1.0e-4f);
    }
}

TEST (Pedals, SilentPairRestsItsConvolutionAndComesBackAsTheUnskippedForm)
{
    // A pair fed silence for longer than the response lets its convolution rest; the
    // output must stay what the always-running plain form gives (exact silence while
    // resting, within the same float-rounding bound as above once sound comes back),
    // and a pair that is never silent never rests.
    constexpr double rate = 48000.0;
    constexpr int block = 64;
    GraphTestProcessor engine;
    auto& module = engine.module<orv::Pedals> ("fx1-fx0-Pedals1");
    ModuleSignalDriver driver { engine, module };
    for (const auto& [name, value] : { std::pair<const char*, float> { "type", 0.0f }, { "low", 6.0f },
                                       { "high", 20000.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } })
        driver.setParameter (name, value);
    const float amount = driver.setParameter ("amount", 0.5f);
    module.prepare (rate, block);
    std::array<LongBlockPair, 2> reference { LongBlockPair (rate, amount), LongBlockPair (rate, amount) };
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // both responses load in the background

    // Pair A: a sine, 1.5 s of silence (longer than the one-second response and the
    // partitions' delays), the sine again. Pair B: quiet noise on in3 throughout.
    const auto soundUntil = static_cast<juce::int64> (0.25 * rate), silentUntil = static_cast<juce::int64> (1.75 * rate);
    const auto total = static_cast<juce::int64> (2.5 * rate);
    juce::Random random (11);
    auto input = [&] (size_t port, juce::int64 i) {
        if (port < 2)
            return i < soundUntil || i >= silentUntil ? 0.4f * static_cast<float> (std::sin (0.05 * static_cast<double> (i) * (1.0 + (double) port))) : 0.0f;
        return port == 3 ? 0.01f * (random.nextFloat() - 0.5f) : 0.0f;
    };

    float* in[4];
    const float* out[4];
    for (size_t k = 0; k < 4; ++k)
    {
        in[k] = driver.inputNode ("in" + juce::String (k)).buffer.getWritePointer (0);
        out[k] = module.getOutputs().at ("out" + std::to_string (k))->getReadPointer (0);
    }

    const auto compareFrom = soundUntil; // past both crossfades from the empty response
    float worst = 0.0f, worstWhileResting = 0.0f, level = 0.0f;
    int restingBlocks = 0, restingBlocksOfB = 0, restingWithSound = 0;
    float expected[4][block];
    for (juce::int64 done = 0; done < total; done += block)
    {
        for (size_t k = 0; k < 4; ++k)
            for (int i = 0; i < block; ++i)
                in[k][i] = expected[k][i] = input (k, done + i);

        module.process (block);
        reference[0].process (expected[0], expected[1], block);
        reference[1].process (expected[2], expected[3], block);

        const bool resting = module.isConvolutionResting (0);
        restingBlocks += resting ? 1 : 0;
        restingBlocksOfB += module.isConvolutionResting (1) ? 1 : 0;
        restingWithSound += resting && done >= silentUntil ? 1 : 0;
        if (done >= compareFrom)
            for (size_t k = 0; k < 4; ++k)
                for (int i = 0; i < block; ++i)
                {
                    const float error = std::abs (out[k][i] - expected[k][i]);
                    worst = std::max (worst, error);
                    if (resting && k < 2)
                        worstWhileResting = std::max (worstWhileResting, error);
                    level = std::max (level, std::abs (expected[k][i]));
                    ASSERT_TRUE (std::isfinite (out[k][i]));
                }
    }
    // Rests for the silence past the response (about 0.35 s of the 1.5 s), never with sound.
    EXPECT_GT (restingBlocks, static_cast<int> (0.25 * rate / block));
    EXPECT_LT (restingBlocks, static_cast<int> (0.5 * rate / block));
    EXPECT_EQ (restingWithSound, 0);
    EXPECT_EQ (restingBlocksOfB, 0);
    EXPECT_GT (level, 0.1f);
    EXPECT_LT (worstWhileResting, 1.0e-6f);
    EXPECT_LT (worst, 1.0e-4f);
}
