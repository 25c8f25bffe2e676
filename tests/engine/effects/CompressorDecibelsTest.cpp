#include "engine/effects/Compressor.h"
#include "shared/dsp/GainReductionLookahead.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** The plain forms: the library logarithm and power, sample by sample. */
float plainLevelDb (float x)
{
    return (x == 0.0f || std::isnan (x)) ? -100.0f : std::max (20.0f * std::log10 (std::abs (x)), -100.0f);
}

float plainGain (float db) { return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f; }

/** Levels over the whole float range that matters, both signs, and the edges. */
std::vector<float> levelInputs()
{
    std::vector<float> xs;
    for (float x = 1.0e-7f; x < 1.0e4f; x *= 1.00037f)
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    for (float x : { 0.0f, -0.0f, 1.0e-5f, 0.99999994f, 1.0f, 1.0000001f, 1.4142135f, 1.4142137f, std::numeric_limits<float>::denorm_min(),
                     std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN() })
        xs.push_back (x);
    return xs;
}
} // namespace

TEST (Compressor, LevelsInDecibelsStayWithinAHundredThousandthOfTheLibraryLogarithm)
{
    // 3e-5 dB is a level error of 3.5e-6 (relative), about what rounding the library
    // result to float already costs at -100 dB (plus a float ulp of the level far above
    // full scale); the floor, zero, NaN and infinity are exact.
    const auto xs = levelInputs();
    std::vector<float> levels (xs.size());
    orv::Compressor::levelsDb (xs.data(), levels.data(), static_cast<int> (xs.size()));
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const float expected = plainLevelDb (xs[i]);
        if (! std::isfinite (expected) || expected == -100.0f)
            ASSERT_EQ (levels[i], expected) << xs[i];
        else
            ASSERT_NEAR (levels[i], expected, 3.0e-5f + 1.0e-7f * std::abs (expected)) << xs[i];
    }
}

TEST (Compressor, GainsFromDecibelsStayWithinTwoMillionthsOfTheLibraryPower)
{
    // A relative gain error of 2e-6 is 115 dB below the signal; 0 dB must stay exactly
    // unity (an idle compressor passes samples unchanged) and the floor exactly silent.
    std::vector<float> db;
    for (float d = -110.0f; d < 40.0f; d += 0.0137f)
        db.push_back (d);
    for (float d : { 0.0f, -0.0f, -100.0f, -99.99999f, std::numeric_limits<float>::quiet_NaN() })
        db.push_back (d);

    for (float offset : { 0.0f, -24.0f, 12.5f })
    {
        std::vector<float> gains (db.size());
        orv::Compressor::gainsFromDb (db.data(), offset, gains.data(), static_cast<int> (db.size()));
        for (size_t i = 0; i < db.size(); ++i)
        {
            const float expected = plainGain (db[i] + offset);
            if (expected == 0.0f || expected == 1.0f)
                ASSERT_EQ (gains[i], expected) << db[i] << " + " << offset;
            else
                ASSERT_NEAR (gains[i] / expected, 1.0f, 2.0e-6f) << db[i] << " + " << offset;
        }
    }
}

TEST (Compressor, OutputStaysWithinRoundingOfThePlainDecibelForms)
{
    // The whole module against a plain model of its gain path (library logarithm and
    // power): the reduction is a stable one-pole of the level, so the tiny level and
    // gain errors cannot grow; the outputs must agree to 80 dB below full scale for the
    // bench's sines, full-scale noise, silence and heavy settings at each rate.
    struct Case { double rate; float threshold; float ratio; float release; float outGain; };
    for (const auto& c : { Case { 48000.0, -20.0f, 4.0f, 0.1f, 0.0f }, Case { 44100.0, -60.0f, 20.0f, 0.01f, 12.0f },
                           Case { 96000.0, 0.0f, 1.5f, 1.0f, -30.0f } })
    {
        SCOPED_TRACE (c.rate);
        GraphTestProcessor engine;
        auto& compressor = engine.module<orv::Compressor> ("fx1-fx0-Compressor1");
        ModuleSignalDriver driver { engine, compressor };
        for (const auto& [name, value] : { std::pair<const char*, float> { "sidechainon", 0.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } })
            driver.setParameter (name, value);
        // The values the parameters take (their ranges may clamp).
        const float threshold = driver.setParameter ("threshold", c.threshold), ratio = driver.setParameter ("ratio", c.ratio);
        const float releaseSeconds = driver.setParameter ("release", c.release), outGain = driver.setParameter ("outGain", c.outGain);
        engine.prepareAll (c.rate, 64);

        const int total = static_cast<int> (c.rate);
        juce::Random random (5);
        std::array<std::vector<float>, 4> in;
        for (int i = 0; i < total; ++i)
        {
            const double t = static_cast<double> (i) / c.rate;
            const bool loud = (i / 4000) % 2 == 0;
            in[0].push_back (0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 40.0 * t)));
            in[1].push_back (random.nextFloat() * 2.0f - 1.0f);
            in[2].push_back (loud ? random.nextFloat() * 2.0f - 1.0f : 0.0f);
            in[3].push_back (0.2f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 120.0 * t)));
        }
        for (size_t k = 0; k < 4; ++k)
            driver.setInput ("in" + juce::String (k), in[k]);
        const auto out = driver.run (total);

        // The plain model: detector in0 + in2, level, hard knee, attack 0.5 / release
        // one-pole, the 5 ms lookahead ramp, then the output gain.
        const float slope = 1.0f / ratio - 1.0f;
        const double release = 1.0 - std::exp (-1.0 / (static_cast<double> (releaseSeconds) * c.rate));
        GainReductionLookahead lookahead;
        lookahead.delay = 0.005f;
        lookahead.prepare ({ c.rate, 2048, 1 });
        float reduction = 0.0f, worst = 0.0f;
        std::vector<float> gr (64);
        for (int done = 0; done < total; done += 64)
        {
            const int n = std::min (64, total - done);
            for (int i = 0; i < n; ++i)
            {
                const float over = plainLevelDb (in[0][(size_t) (done + i)] + in[2][(size_t) (done + i)]) - threshold;
                const float target = over <= 0.0f ? 0.0f : over * slope;
                const double coefficient = target - reduction < 0.0f ? 0.5 : release;
                reduction = static_cast<float> (static_cast<double> (reduction) + static_cast<double> (target - reduction) * coefficient);
                gr[(size_t) i] = reduction;
            }
            lookahead.push (gr.data(), n);
            lookahead.process();
            lookahead.read (gr.data(), n);
            for (int i = 0; i < n; ++i)
                for (size_t k = 0; k < 4; ++k)
                {
                    const auto j = static_cast<size_t> (done + i);
                    const float expected = in[k][j] * plainGain (gr[(size_t) i] + outGain);
                    const float got = out.at ("out" + std::to_string (k))[j];
                    ASSERT_TRUE (std::isfinite (got));
                    worst = std::max (worst, std::abs (got - expected));
                }
        }
        EXPECT_LT (worst, 1.0e-4f);
    }
}
