/*
 * Checks the sine oscillator's pitch mapping, waveform, indifference to its parameters and
 * behaviour on extreme input. The fixture prepares it at 48 kHz inside a voice graph, and each
 * test feeds a constant pitch signal through the driver and examines the output. Tests that
 * compare separate runs reset the oscillator first so that the phase starts again from zero.
 */
#include "engine/voice/SineOsc.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

namespace
{
struct SineOscFixture : ::testing::Test
{
    SineOscFixture() { sine.prepare (48000.0, 64); }

    /** Frequency from the upward zero crossings of a stream, interpolated. */
    static double frequencyOf (const std::vector<float>& v, double rate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i - 1] < 0.0f && v[i] >= 0.0f)
            {
                // Linear interpolation between the two samples around zero: -0.1 followed by 0.3
                // puts the crossing a quarter of the way, at i - 0.75.
                const double t = (double) i - 1.0 + v[i - 1] / (double) (v[i - 1] - v[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        // N crossings span N - 1 periods, so the stream must hold at least two.
        return (crossings - 1) * rate / (last - first);
    }

    GraphTestProcessor engine;
    orv::SineOsc& sine = engine.module<orv::SineOsc> ("synth0-voice0-SineOsc1");
    ModuleSignalDriver driver { engine, sine };
};
} // namespace

TEST_F (SineOscFixture, PlaysTwoOctavesBelowTheNoteOfThePitchSignal)
{
    // A pitch step of 0.25 is one octave, with 65.41 Hz at 0.
    struct Case { float pitch; double hz; };
    for (const auto& c : { Case { 0.0f, 65.41 }, Case { 0.25f, 130.82 }, Case { -0.25f, 32.705 } })
    {
        sine.reset();
        driver.setConstantInput ("pitchIn", c.pitch);
        const auto out = driver.run (96000)["out0"];
        EXPECT_NEAR (frequencyOf (out, 48000.0), c.hz, c.hz * 1e-4) << c.pitch;
    }
}

TEST_F (SineOscFixture, StartsAtZeroPeaksAtAQuarterOnBothOutputs)
{
    driver.setConstantInput ("pitchIn", 0.5f);
    auto s = driver.run (4800);
    EXPECT_NEAR (s["out0"][0], 0.0f, 1e-7f);
    EXPECT_NEAR (*std::max_element (s["out0"].begin(), s["out0"].end()), 0.25f, 1e-4f);
    EXPECT_NEAR (*std::min_element (s["out0"].begin(), s["out0"].end()), -0.25f, 1e-4f);
    EXPECT_EQ (s["out0"], s["out1"]);

    // The first block follows 0.25 sin (j w) exactly enough.
    const double w = 65.41 * 4.0 * 6.28318 / 48000.0;
    for (size_t j = 0; j < 64; ++j)
        ASSERT_NEAR (s["out0"][j], 0.25 * std::sin ((double) j * w), 3e-5);
}

TEST_F (SineOscFixture, ParametersDoNotChangeTheSound)
{
    driver.setConstantInput ("pitchIn", 0.1f);
    const auto before = driver.run (256)["out0"];

    sine.reset();
    driver.setParameter ("semitone", 7.0f);
    driver.setParameter ("fineTune", 3.0f);
    driver.setParameter ("waveShape", 2.0f);
    driver.setParameter ("on", 1.0f);
    EXPECT_EQ (driver.run (256)["out0"], before);
}

TEST_F (SineOscFixture, StaysFiniteForAnyPitchWithoutAllocating)
{
    // There is no reset between the pitches, so a phase spoiled by one value would also show in
    // the next run.
    for (float pitch : { -1e30f, -1.25f, 1.5f, 3.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity() })
    {
        driver.setConstantInput ("pitchIn", pitch);
        const auto out = driver.run (4096)["out0"];
        for (float v : out)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 0.2501f) << pitch << " " << v;
    }
    sine.process (0);
    EXPECT_EQ (driver.processAllocations, 0u);
}
