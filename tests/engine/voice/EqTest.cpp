#include "engine/voice/Eq.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

namespace
{
float sineAt (double hz, double rate, juce::int64 i, float amplitude = 0.5f)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
}

struct EqRig
{
    explicit EqRig (double rate = 48000.0, bool flatBypass = false) : rate (rate)
    {
        eq.setBypassWhenFlat (flatBypass);
        eq.prepare (rate, 64);
        driver.setInput ("in0", [rate] (juce::int64 i) { return sineAt (1000.0, rate, i); });
        driver.setInput ("in1", [rate] (juce::int64 i) { return sineAt (3000.0, rate, i, 0.25f); });
        driver.setConstantInput ("volAdsrIn", 0.5f);
    }

    double rate;
    GraphTestProcessor engine;
    orv::Eq& eq = engine.module<orv::Eq> ("synth0-voice0-Eq1");
    ModuleSignalDriver driver { engine, eq };
};

struct EqFixture : ::testing::Test, EqRig
{
};

/** The same chain as the module: gain, then high-pass and low-pass with their own glides. */
struct ReferenceChannel
{
    ReferenceChannel (double rate, float low, float high)
    {
        for (auto* f : { &highPass, &lowPass })
            f->prepare (rate);
        highPass.snapCutoff (low);
        lowPass.snapCutoff (high);
    }

    std::vector<float> run (const std::vector<float>& in, float gain, float low, float high)
    {
        std::vector<float> out;
        for (size_t start = 0; start < in.size(); start += 64)
        {
            for (int i = 0; i < 64; ++i)
                buffer.setSample (0, i, in[start + (size_t) i] * gain);
            const float* channels[] = { buffer.getReadPointer (0) };
            highPass.process (channels, buffer, 64, false, low);
            lowPass.process (channels, buffer, 64, false, high);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
        }
        return out;
    }

    ButterworthFilter highPass { ButterworthFilter::highPass };
    ButterworthFilter lowPass { ButterworthFilter::lowPass };
    orv::AudioBuffer buffer;
};

std::vector<float> stream (double hz, double rate, size_t length, float amplitude)
{
    std::vector<float> v (length);
    for (size_t i = 0; i < length; ++i)
        v[i] = sineAt (hz, rate, (juce::int64) i, amplitude);
    return v;
}
} // namespace

TEST (Eq, FlatSettingsWithFlatBypassPassTheInputUntouched)
{
    EqRig rig (48000.0, true);
    auto s = rig.driver.run (4800);
    EXPECT_EQ (s["out0"], stream (1000.0, 48000.0, 4800, 0.5f));
    EXPECT_EQ (s["out1"], stream (3000.0, 48000.0, 4800, 0.25f));

    // Off the ends the bypass no longer holds: the gain and the filters apply.
    rig.driver.setParameter ("low_cut", 6.0f);
    s = rig.driver.run (4800);
    EXPECT_NE (s["out0"], stream (1000.0, 48000.0, 9600, 0.5f));
}

TEST_F (EqFixture, WithoutFlatBypassTheGainAndFiltersApply)
{
    const auto s = driver.run (48000);
    const auto in0 = stream (1000.0, rate, 48000, 0.5f);
    // A 5 Hz high-pass and a 20 kHz low-pass leave 1 kHz at the gain (-6 dB).
    EXPECT_NEAR (TestSignals::gainDb (in0, s.at ("out0"), 4800), 20.0 * std::log10 (0.5), 0.05);

    ReferenceChannel reference (rate, 5.0f, 20000.0f);
    const auto expected = reference.run (stream (3000.0, rate, 48000, 0.25f), 0.5f, 5.0f, 20000.0f);
    EXPECT_EQ (s.at ("out1"), expected);
}

TEST_F (EqFixture, CutoffChangesGlideOverTenMillisecondsOfBlocks)
{
    driver.run (640);
    driver.setParameter ("high_cut", 1000.0f);
    driver.setParameter ("low_cut", 200.0f);
    const auto out = driver.run (64 * 600).at ("out0");

    // The module matches filters gliding one step per block over floor (0.01 x rate) calls.
    ReferenceChannel reference (rate, 5.0f, 20000.0f);
    auto in = stream (1000.0, rate, 640 + 64 * 600, 0.5f);
    reference.run (std::vector<float> (in.begin(), in.begin() + 640), 0.5f, 5.0f, 20000.0f);
    const auto expected = reference.run (std::vector<float> (in.begin() + 640, in.end()), 0.5f, 200.0f, 1000.0f);
    EXPECT_EQ (out, expected);
    EXPECT_EQ (reference.lowPass.getCurrentCutoff(), 1000.0f);

    // After a reset the cutoff jumps to the parameter value.
    eq.reset();
    driver.setParameter ("high_cut", 100.0f);
    eq.reset();
    const auto after = driver.run (48000).at ("out0");
    EXPECT_LT (TestSignals::gainDb (stream (1000.0, rate, 48000, 0.5f), after, 0), -35.0);
}

TEST_F (EqFixture, ZeroGainSilencesAndBypassKeepsTheFiltersRunning)
{
    driver.setConstantInput ("volAdsrIn", 0.0f);
    auto s = driver.run (640);
    EXPECT_EQ (s["out0"], std::vector<float> (640, 0.0f));

    // Bypassed: silent outputs while the filters run on the ungained input, as a
    // module processing at unity gain would run them.
    driver.setConstantInput ("volAdsrIn", 1.0f);
    const auto bypassed = driver.run (640, 64, true);
    EXPECT_EQ (bypassed.at ("out0"), std::vector<float> (640, 0.0f));

    EqRig continuous;
    continuous.driver.setConstantInput ("volAdsrIn", 0.0f);
    continuous.driver.run (640);
    continuous.driver.setConstantInput ("volAdsrIn", 1.0f);
    continuous.driver.run (640);

    // The history carried through the bypass: processing resumes exactly where an
    // always-running EQ would be.
    EXPECT_EQ (driver.run (640).at ("out0"), continuous.driver.run (640).at ("out0"));
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST (Eq, HighCutBeyondNyquistStaysFinite)
{
    // At a 32 kHz device rate the default 20 kHz cut lies past half the rate.
    for (bool flat : { false, true })
    {
        EqRig rig (32000.0, flat);
        rig.driver.setParameter ("low_cut", 20000.0f);
        for (const auto& [name, out] : rig.driver.run (32000))
            EXPECT_TRUE (TestSignals::allFinite (out)) << name;
    }
}
