#include "shared/dsp/CpuFeatures.h"
#include "engine/voice/LFO.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace
{
struct LFORig
{
    explicit LFORig (double rate = 48000.0)
    {
        driver.setParameter ("level1", 1.0f);
        driver.setParameter ("level2", 0.5f);
        lfo.prepare (rate, 64);
    }

    std::vector<float> render (int n) { return driver.run (n)["out1"]; }
    float position() { return lfo.getValue ("phase"); }

    GraphTestProcessor engine;
    orv::LFO& lfo = engine.module<orv::LFO> ("synth0-voice0-LFO1");
    ModuleSignalDriver driver { engine, lfo };
};

struct LFOFixture : ::testing::Test, LFORig
{
};

/** At a rate of 256 Hz a 1 Hz LFO advances exactly one table unit per sample. */
struct LFOAtOneUnitPerSample : ::testing::Test, LFORig
{
    LFOAtOneUnitPerSample() : LFORig (256.0)
    {
        driver.setParameter ("speed", 1.0f);
        driver.setParameter ("fadeIn", 0.00001f);
        driver.setParameter ("bipolar", 1.0f);
        driver.setInput ("trigIn", std::vector<float> { 3.0f });
    }
};
} // namespace

TEST_F (LFOFixture, FreeRunningSpeedIsCyclesPerSecond)
{
    ASSERT_EQ (driver.setParameter ("speed", 1.0f), 1.0f);
    render (12001);
    EXPECT_NEAR (position(), 64.0f, 0.01f); // a quarter cycle in a quarter second
    // A whole cycle later it is back at 0 (up to the single-precision accumulation).
    render (36000);
    EXPECT_LT (juce::jmin (position(), 256.0f - position()), 0.25f);
}

TEST_F (LFOFixture, HostSyncCycleFollowsTheTempoAndDivision)
{
    struct Case { int division; int cycle; };
    // 120 BPM at 48 kHz: "1/4" is one beat of 24000 samples, "full bar" 96000.
    for (const auto& c : { Case { 4, 24000 }, Case { 6, 96000 }, Case { 0, 1500 } })
    {
        LFORig rig;
        rig.driver.setParameter ("hostsync", 1.0f);
        rig.driver.setParameter ("speed_bpm", (float) c.division);
        rig.lfo.setTempo (120.0f);
        rig.lfo.setHostPosition (0, false); // stopped: the phase follows the sample counter
        rig.render (c.cycle / 4 + 1);
        EXPECT_NEAR (rig.position(), 64.0f, 0.01f) << c.division;
        rig.render (c.cycle * 3 / 4);
        EXPECT_NEAR (rig.position(), 0.0f, 0.01f) << c.division;
    }
}

TEST_F (LFOFixture, NoteOnWhilePlayingLocksThePhaseToTheBar)
{
    driver.setParameter ("hostsync", 1.0f);
    driver.setParameter ("speed_bpm", 6.0f); // full bar: B = 96000 at 120 BPM
    lfo.setTempo (120.0f);
    lfo.setHostPosition (100000, true);
    driver.setInput ("trigIn", std::vector<float> { 3.0f });
    render (64);
    EXPECT_EQ (position(), 0.0f); // reference 100000 mod 96000 = 4000: count 96000 is a whole bar

    lfo.setHostPosition (100000 + 24000, true);
    render (64);
    EXPECT_NEAR (position(), 64.0f, 0.01f);
}

TEST_F (LFOFixture, NoteOnWithTheHostStoppedRestartsTheFadeNotThePhase)
{
    driver.setParameter ("hostsync", 1.0f);
    driver.setParameter ("speed_bpm", 4.0f);
    driver.setParameter ("fadeIn", 0.5f);
    driver.setParameter ("bipolar", 1.0f);
    lfo.setHostPosition (0, false);
    render (6000);
    const float before = position();

    driver.setInput ("trigIn", [] (juce::int64 i) { return i == 6000 ? 3.0f : 2.0f; });
    const auto out = render (64);
    EXPECT_NEAR (position(), before + 64.0f * 256.0f / 24000.0f, 0.01f);
    EXPECT_EQ (out[0], 0.0f); // the fade restarted at the note-on sample
}

TEST_F (LFOAtOneUnitPerSample, PhaseOffsetShiftsTheReadPosition)
{
    driver.setParameter ("shape", 3.0f); // "Square"
    driver.setParameter ("phase", 0.25f);
    const auto out = render (256);
    // The phase is i + 1 at sample i; the square changes sign at phase 64 and 192.
    EXPECT_GT (out[61], 0.0f);
    EXPECT_LT (out[63], 0.0f);
    EXPECT_LT (out[190], 0.0f);
    EXPECT_GT (out[191], 0.0f);
}

TEST_F (LFOAtOneUnitPerSample, BipolarAndUnipolarMappings)
{
    driver.setParameter ("shape", 1.0f); // "Triangle", minimum -1.0312
    auto out = render (256);
    EXPECT_EQ (*std::min_element (out.begin() + 2, out.end()), -1.0f);
    EXPECT_EQ (*std::max_element (out.begin() + 2, out.end()), 1.0f);

    driver.setParameter ("bipolar", 0.0f);
    driver.setParameter ("shape", 0.0f); // "Sine" from -1..1 to 0..1
    driver.position = 0;
    out = render (256);
    EXPECT_NEAR (out[63], 1.0f, 1e-4f);  // sin at a quarter cycle
    EXPECT_NEAR (out[191], 0.0f, 1e-4f); // and at three quarters
    EXPECT_NEAR (out[127], 0.5f, 1e-4f);

    auto s = driver.run (64); // "out2" carries the same wave at its own depth
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ (s["out2"][i], s["out1"][i] * 0.5f);
}

TEST_F (LFOFixture, FadeInReachesFullDepthAfterTheFadeTime)
{
    driver.setParameter ("fadeIn", 0.5f);
    driver.setParameter ("shape", 3.0f); // "Square": 1 for the first half cycle
    driver.setParameter ("speed", 0.15f);
    driver.setParameter ("bipolar", 1.0f);
    driver.setInput ("trigIn", std::vector<float> { 3.0f });
    const auto out = render (24064);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out[12000], 0.5f, 1e-3f);
    EXPECT_LT (out[23990], 1.0f);
    EXPECT_EQ (out[24010], 1.0f);
}

TEST_F (LFOAtOneUnitPerSample, NoiseDrawsOneLevelPerCycleStartingFromTheKnownSeed)
{
    driver.setParameter ("shape", 4.0f); // "Noise"
    driver.setParameter ("phase", 0.5f);
    const auto out = render (256 * 4);
    // Until the first wrap the held level is 0; the read position (phase i + 1, plus
    // 128) wraps at sample 127.
    EXPECT_EQ (out[126], 0.0f);
    EXPECT_EQ (out[127], -0.50944376f);

    std::set<float> levels (out.begin(), out.end());
    EXPECT_EQ (levels.size(), 1u + 4u);
    for (size_t i = 127; i < out.size(); ++i)
    {
        if (out[i] != out[i - 1])
        {
            EXPECT_EQ ((i - 127) % 256, 0u) << i;
        }
    }
}

TEST_F (LFOFixture, TablesAndLiveValues)
{
    EXPECT_EQ (position(), 0.0f);
    EXPECT_EQ (lfo.getValue ("other"), 0.0f);

    const auto* saw = lfo.getTable ("Saw");
    ASSERT_NE (saw, nullptr);
    ASSERT_EQ (saw->size(), 257u);
    EXPECT_EQ ((*saw)[0], -1.0f);
    EXPECT_EQ ((*saw)[255], 1.0f);
    EXPECT_EQ ((*saw)[256], -1.0f);

    const auto* noise = lfo.getTable ("Noise");
    ASSERT_NE (noise, nullptr);
    ASSERT_EQ (noise->size(), 257u);
    EXPECT_EQ ((*noise)[0], -0.4485f);
    EXPECT_EQ ((*noise)[256], 0.0f);

    const auto* triangle = lfo.getTable ("Triangle");
    ASSERT_NE (triangle, nullptr);
    EXPECT_EQ ((*triangle)[192], -1.0312f);
    EXPECT_EQ (lfo.getTable ("Ramp"), nullptr);
    for (const char* name : { "Sine", "Square" })
        EXPECT_EQ (lfo.getTable (name)->size(), 257u) << name;
}

TEST (LFO, ParsesPiecesWithoutANumberAsZero)
{
    const char text[] = " 1.5,\n -2,\n\n,x,  0.25,";
    const auto table = orv::LFO::parseTable (text, (int) sizeof (text) - 1);
    EXPECT_EQ (table, (std::vector<float> { 1.5f, -2.0f, 0.0f, 0.0f, 0.25f, 0.0f }));
    EXPECT_TRUE (orv::LFO::parseTable (nullptr, 10).empty());
}

TEST_F (LFOFixture, NegativeHostPositionsAndBrokenTempiStayInsideTheTable)
{
    driver.setParameter ("hostsync", 1.0f);
    driver.setParameter ("bipolar", 1.0f);
    driver.setInput ("trigIn", [] (juce::int64 i) { return i % 500 == 0 ? 3.0f : 2.0f; });

    const juce::int64 positions[] = { -5000, -1, 100000, 50, -96000 * 3 - 7 };
    const float tempi[] = { 120.0f, 0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), 1e-30f, 1e30f,
                            std::numeric_limits<float>::infinity() };
    for (juce::int64 host : positions)
        for (float tempo : tempi)
            for (bool playing : { true, false })
            {
                lfo.setTempo (tempo);
                lfo.setHostPosition (host, playing);
                for (float v : render (128))
                    ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.03f) << host << " " << tempo;
                ASSERT_GE (position(), 0.0f);
                ASSERT_LT (position(), 256.0f);
            }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (LFOFixture, StaysFiniteAtParameterExtremes)
{
    for (float speed : { 0.15f, 20.0f })
        for (float fade : { 0.00001f, 3.0f })
            for (int shape = 0; shape < 5; ++shape)
            {
                driver.setParameter ("speed", speed);
                driver.setParameter ("fadeIn", fade);
                driver.setParameter ("shape", (float) shape);
                driver.setParameter ("phase", 1.0f);
                driver.setInput ("trigIn", [] (juce::int64 i) { return i % 1000 == 0 ? 3.0f : 2.0f; });
                // The fade may overshoot 1 by one step for one sample.
                for (float v : render (3000))
                    ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f + 1.0f / 0.48f);
            }
    EXPECT_EQ (driver.processAllocations, 0u);
}

// Free running, the table reads go eight samples at a time where the processor has
// AVX2: every sample of both outputs, and the live position, must be the portable
// path's, through each table shape, both mappings, a fade, a phase offset, block sizes
// that leave a tail, and a trigger (whose blocks take the plain loop).
TEST (LFO, TheWideTableReadsGiveThePortableSamplesExactly)
{
    if (! orvnn::cpu::useWideVectors())
        GTEST_SKIP() << "no AVX2/FMA on this processor";

    std::vector<float> triggers (20000, 0.0f);
    triggers[0] = 3.0f;
    triggers[9001] = 3.0f;
    for (float shape : { 0.0f, 1.0f, 2.0f, 3.0f })
        for (float bipolar : { 0.0f, 1.0f })
        {
            std::unique_ptr<LFORig> rigs[2];
            for (int k = 0; k < 2; ++k)
            {
                orvnn::cpu::setWideVectorsAllowed (k == 1);
                rigs[k] = std::make_unique<LFORig>();
                orvnn::cpu::setWideVectorsAllowed (true);
                auto& driver = rigs[k]->driver;
                driver.setParameter ("shape", shape);
                driver.setParameter ("bipolar", bipolar);
                driver.setParameter ("speed", 7.3f);
                driver.setParameter ("fadeIn", 0.1f);
                driver.setParameter ("phase", 0.7f);
                driver.setInput ("trigIn", triggers);
            }
            for (int block : { 64, 45 })
            {
                const auto expected = rigs[0]->driver.run (10000, block);
                const auto actual = rigs[1]->driver.run (10000, block);
                for (const char* port : { "out1", "out2" })
                {
                    const auto& a = expected.at (port);
                    const auto& b = actual.at (port);
                    ASSERT_EQ (a.size(), b.size());
                    EXPECT_GT (*std::max_element (a.begin(), a.end()), 0.2f) << port; // out2 runs at half level
                    for (size_t i = 0; i < a.size(); ++i)
                        ASSERT_EQ (a[i], b[i]) << "shape " << shape << ", bipolar " << bipolar << ", " << port << " sample " << i;
                }
                EXPECT_EQ (rigs[0]->position(), rigs[1]->position());
            }
        }
}
