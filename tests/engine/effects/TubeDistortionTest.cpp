/*
 * Runs the tube distortion inside the real module graph, mostly through a rig that loads tables,
 * sets parameters, prepares the engine and then drives the four inputs. The parameterised tests
 * repeat the mix, silence and full-scale checks for all six types, while the plain tests cover
 * behaviour tied to certain types, bypass, switching and the animation level. Ports work in pairs:
 * out0 and out1 take their dry signal from in0 and in1, out2 and out3 from in2 and in3, and the
 * two outputs of a pair share one wet signal.
 */
#include "engine/effects/TubeDistortion.h"
#include "engine/effects/TubeTableStore.h"
#include "engine/processor/ModuleCatalogue.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr const char* moduleId = "fx1-fx0-TubeDistortion1";
// The order must match the values of the "type" parameter, since the tests use the same number as
// parameter value and as index for test names and messages.
const char* const typeNames[] = { "DarkDrive", "Overdrive", "Grunge", "TubeA", "TubeB", "Amber" };

/** One tube distortion of the real graph, switched on, its parameters set before it is prepared. */
struct TubeRig
{
    TubeRig (double rate, std::initializer_list<std::pair<const char*, float>> settings) : sampleRate (rate)
    {
        // TubeA reads generated tables from the test data folder.
        ModuleCatalogue::getTubeTables().loadNow (2, 1);
        driver.setParameter ("on", 1.0f);
        for (const auto& [name, value] : settings)
            driver.setParameter (name, value);
        // Comes after the settings, so that the module starts from them instead of moving towards
        // them from its defaults during the first samples.
        engine.prepareAll (rate, 64);
    }

    static float input (int port, juce::int64 i, double rate, float amplitude = 0.4f)
    {
        // Each port has its own frequency, so a swapped or wrongly mixed channel shows up as a
        // difference. Tests call this function again for the expected value, which allows exact
        // float comparison with a dry output.
        static constexpr double hz[] = { 220.0, 330.0, 150.0, 470.0 };
        return amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz[port] * static_cast<double> (i) / rate));
    }

    void feedSines (float amplitude = 0.4f)
    {
        // The rate is copied into the callback, so the callback does not refer back to the rig.
        for (int port = 0; port < 4; ++port)
            driver.setInput ("in" + juce::String (port), [port, amplitude, rate = sampleRate] (juce::int64 i) { return input (port, i, rate, amplitude); });
    }

    double sampleRate;
    GraphTestProcessor engine;
    // The member order matters: the engine must exist before the module can be looked up in it,
    // and the driver is built from both.
    orv::TubeDistortion& tube = engine.module<orv::TubeDistortion> (moduleId);
    ModuleSignalDriver driver { engine, tube };
};

class TubeDistortionTypes : public ::testing::TestWithParam<int>
{
};

// Range excludes its end, so this yields 0 to 5, one for each entry of typeNames.
INSTANTIATE_TEST_SUITE_P (EveryType, TubeDistortionTypes, ::testing::Range (0, 6),
                          [] (const ::testing::TestParamInfo<int>& info) { return std::string (typeNames[info.param]); });
} // namespace

TEST_P (TubeDistortionTypes, DryWetEndsPassTheInputOrOnlyTheProcessedPair)
{
    // The two pairs sit at opposite ends at once: 0 makes the first pair fully dry and 1 makes the
    // second fully wet, so one run covers both cases.
    TubeRig rig (48000.0, { { "type", static_cast<float> (GetParam()) }, { "drywetCh0", 0.0f }, { "drywetCh1", 1.0f }, { "drive", 6.0f }, { "crunch", 4.0f } });
    rig.feedSines();
    auto out = rig.driver.run (9600);
    for (size_t i = 0; i < out["out0"].size(); ++i)
    {
        const auto j = static_cast<juce::int64> (i);
        ASSERT_EQ (out["out0"][i], TubeRig::input (0, j, 48000.0)) << i;
        ASSERT_EQ (out["out1"][i], TubeRig::input (1, j, 48000.0)) << i;
        // The inputs in2 and in3 carry 150 Hz and 470 Hz, so exact equality of their outputs means
        // no dry signal is left. The first 4800 samples, 0.1 s, are left out as settling time.
        if (i >= 4800)
        {
            ASSERT_EQ (out["out2"][i], out["out3"][i]) << i;
        }
    }
    EXPECT_GT (SignalMeasures::peak (out["out2"], 4800), 0.01f);
    EXPECT_TRUE (SignalMeasures::allFinite (out["out2"]));
}

TEST_P (TubeDistortionTypes, HalfMixKeepsBothSignalsAtAlmostFullLevel)
{
    TubeRig rig (48000.0, { { "type", static_cast<float> (GetParam()) }, { "drywetCh0", 0.5f }, { "drywetCh1", 0.5f }, { "drive", 5.0f } });
    rig.feedSines();
    auto out = rig.driver.run (4800);
    // out_k = 0.999 in_k + 0.999 wet: the channel difference is the scaled input difference.
    for (size_t i = 0; i < out["out0"].size(); ++i)
    {
        const auto j = static_cast<juce::int64> (i);
        // Subtracting the two outputs cancels the wet part they share, so the dry gain can be
        // checked without knowing what the shaper produced. The tolerance leaves room for float
        // rounding in the sums.
        ASSERT_NEAR (out["out0"][i] - out["out1"][i], 0.999f * (TubeRig::input (0, j, 48000.0) - TubeRig::input (1, j, 48000.0)), 2.0e-6f) << i;
        ASSERT_NEAR (out["out2"][i] - out["out3"][i], 0.999f * (TubeRig::input (2, j, 48000.0) - TubeRig::input (3, j, 48000.0)), 2.0e-6f) << i;
    }
}

TEST_P (TubeDistortionTypes, SilenceStaysExactSilence)
{
    // Drive and crunch are at 10, so even a tiny offset or residue inside the module would be
    // amplified and show up in the exact comparison with zero.
    TubeRig rig (48000.0, { { "type", static_cast<float> (GetParam()) }, { "drywetCh0", 1.0f }, { "drywetCh1", 0.7f }, { "drive", 10.0f }, { "crunch", 10.0f } });
    for (const char* port : { "in0", "in1", "in2", "in3" })
        rig.driver.setConstantInput (port, 0.0f);
    auto out = rig.driver.run (9600);
    for (const char* port : { "out0", "out1", "out2", "out3" })
        EXPECT_EQ (SignalMeasures::peak (out[port]), 0.0f) << port;
    EXPECT_EQ (rig.tube.getValue ("dist_anim"), 0.0f);
}

TEST_P (TubeDistortionTypes, FullScaleInputStaysFiniteAndBoundedAtEveryRateAndDriveWithoutAllocating)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        TubeRig rig (rate, { { "type", static_cast<float> (GetParam()) }, { "drywetCh0", 1.0f }, { "drywetCh1", 0.6f }, { "crunch", 10.0f },
                             { "outputVol", 3.0f }, { "low", 6.0f }, { "high", 20000.0f } });
        // The constant modulation of -1 and +1 comes on top of low at 6 and high at 20000, which
        // puts the filter settings under strain along with the signal.
        rig.driver.setConstantInput ("lowModIn", -1.0f);
        rig.driver.setConstantInput ("highModIn", 1.0f);
        // A full-scale square wave with 40 samples per half period, 600 Hz at 48 kHz; its jumps
        // are the hardest steps an input within -1 to 1 can make.
        for (const char* port : { "in0", "in1", "in2", "in3" })
            rig.driver.setInput (port, [] (juce::int64 i) { return (i / 40) % 2 == 0 ? 1.0f : -1.0f; });
        // The drive changes on the same running rig, so the state left by one setting is carried
        // into the next. Each setting runs for 0.2 s, which is 9600 samples at 48 kHz.
        for (float drive : { 0.0f, 5.0f, 10.0f })
        {
            rig.driver.setParameter ("drive", drive);
            auto out = rig.driver.run (static_cast<int> (rate / 5));
            for (const char* port : { "out0", "out1", "out2", "out3" })
            {
                ASSERT_TRUE (SignalMeasures::allFinite (out[port])) << port << " " << rate << " " << drive;
                EXPECT_LT (SignalMeasures::peak (out[port]), 8.0f) << port << " " << rate << " " << drive;
            }
        }
        EXPECT_EQ (rig.driver.processAllocations, 0u) << rate;
    }
}

TEST (TubeDistortion, MinimumOutputVolumeScalesTheWetSignalByOneThousandth)
{
    for (int type = 0; type < 4; ++type)
    {
        // Builds a new rig per call, so that the loud and the quiet run start from the same state
        // and differ in output volume alone.
        auto render = [type] (float decibels) {
            TubeRig rig (48000.0, { { "type", static_cast<float> (type) }, { "drywetCh0", 1.0f }, { "drive", 4.0f }, { "outputVol", decibels } });
            rig.feedSines();
            return rig.driver.run (4800)["out0"];
        };
        // A level of -60 dB is 10^(-60 / 20) = 0.001, the factor expected between the two runs.
        const auto loud = render (0.0f), quiet = render (-60.0f);
        const float peak = SignalMeasures::peak (loud, 480);
        ASSERT_GT (peak, 0.01f) << typeNames[type];
        // The tolerance of 0.00001 of the loud peak is about 1 % of the quiet peak. The first 480
        // samples, 10 ms, are skipped.
        for (size_t i = 480; i < loud.size(); ++i)
            ASSERT_NEAR (quiet[i], 0.001f * loud[i], 1.0e-5f * peak) << typeNames[type] << " " << i;
    }
}

TEST (TubeDistortion, DarkDriveAtRestPassesHalfOfASmallSignal)
{
    TubeRig rig (48000.0, { { "type", 0.0f }, { "drywetCh0", 1.0f }, { "drive", 0.0f }, { "crunch", 0.0f }, { "outputVol", 0.0f },
                            { "low", 6.0f }, { "high", 20000.0f } });
    // At an amplitude of 0.01 the exponent stays near 0.0001, so the shaper's denominator is
    // almost exactly 2 and the curve acts as a plain gain. The wide filter settings leave 1 kHz
    // nearly untouched.
    auto x = [] (juce::int64 i) { return 0.01f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0)); };
    rig.driver.setInput ("in0", x);
    rig.driver.setInput ("in1", x);
    const auto out = rig.driver.run (9600)["out0"];
    std::vector<float> in (out.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = x (static_cast<juce::int64> (i));
    // shaper s / (1 + e^(-0.01 s)) ~ s / 2 with s = 1.01 x, then the soft clip x 0.88.
    EXPECT_NEAR (std::pow (10.0, TestSignals::gainDb (in, out, 4800) / 20.0), 0.88 * 0.5 * 1.01, 0.005);
}

TEST (TubeDistortion, ToneStackTypesPinTheOutputToneSettings)
{
    // For these two types bass stays at 1 whatever the crunch, while medium and treble go from 0.2
    // and 0 at crunch 0 up to 1 at crunch 10.
    for (int type : { 4, 5 })
        for (float crunch : { 0.0f, 10.0f })
        {
            TubeRig rig (48000.0, { { "type", static_cast<float> (type) }, { "crunch", crunch } });
            rig.feedSines();
            rig.driver.run (64);
            EXPECT_FLOAT_EQ (rig.tube.outBass.get(), 1.0f) << type;
            EXPECT_FLOAT_EQ (rig.tube.outMedium.get(), crunch > 0.0f ? 1.0f : 0.2f) << type;
            EXPECT_FLOAT_EQ (rig.tube.outTreble.get(), crunch > 0.0f ? 1.0f : 0.0f) << type;
        }
}

TEST (TubeDistortion, BypassPassesTheSynthPairAndLeavesTheSamplerPair)
{
    // Both mixes are fully wet, so the input can reach out0 and out1 unchanged through the bypass
    // but not through the dry path.
    TubeRig rig (48000.0, { { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    rig.feedSines();
    auto* out2 = rig.tube.getOutput ("out2");
    auto* out3 = rig.tube.getOutput ("out3");
    // Marker values placed in the output buffers before the run. They survive if bypass leaves
    // this pair unwritten, and a single 64-sample block keeps them at the positions where they are
    // read.
    out2->setSample (0, 0, 0.125f);
    out3->setSample (0, 3, -0.25f);
    auto bypassed = rig.driver.run (64, 64, true);
    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ (bypassed["out0"][i], TubeRig::input (0, static_cast<juce::int64> (i), 48000.0));
        ASSERT_EQ (bypassed["out1"][i], TubeRig::input (1, static_cast<juce::int64> (i), 48000.0));
    }
    EXPECT_EQ (bypassed["out2"][0], 0.125f);
    EXPECT_EQ (bypassed["out3"][3], -0.25f);
}

TEST (TubeDistortion, TypeSwitchesAreClickFree)
{
    TubeRig rig (48000.0, { { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "drive", 3.0f }, { "high", 2000.0f }, { "low", 40.0f } });
    // The low frequency keeps the signal's own slope small, about 0.0072 per sample at the input
    // (0.5 * 2 pi * 110 / 48000), so that a click stands out against it.
    auto x = [] (juce::int64 i) { return 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / 48000.0)); };
    for (const char* port : { "in0", "in1", "in2", "in3" })
        rig.driver.setInput (port, x);

    const int segment = 4096;
    std::vector<float> y;
    std::vector<size_t> switches;
    // Steps through the types in order, then jumps between distant ones such as 5 to 0 and 0 to 3.
    // The rig keeps running, so the segments join into one continuous signal.
    for (int type : { 0, 1, 2, 3, 4, 5, 0, 3, 5, 1 })
    {
        rig.driver.setParameter ("type", static_cast<float> (type));
        switches.push_back (y.size());
        const auto out = rig.driver.run (segment)["out0"];
        y.insert (y.end(), out.begin(), out.end());
    }

    // The largest step between neighbouring samples away from the switches (the signal's
    // own slope) bounds the steps across them.
    auto largestStep = [&y] (size_t from, size_t to) {
        float worst = 0.0f;
        // Begins no earlier than 1 because each sample is compared with the one before it.
        for (size_t i = juce::jmax<size_t> (from, 1); i < to && i < y.size(); ++i)
            worst = std::max (worst, std::abs (y[i] - y[i - 1]));
        return worst;
    };
    float steady = 0.0f;
    // Skips 1024 samples after each switch, so that a transition cannot raise the limit it is
    // judged by.
    for (size_t s : switches)
        steady = std::max (steady, largestStep (s + 1024, s + segment));
    // Entry 0 is the start of the run, not a switch. Leaving it out also keeps the unsigned
    // switches[k] - 8 from wrapping below zero.
    for (size_t k = 1; k < switches.size(); ++k)
        EXPECT_LT (largestStep (switches[k] - 8, switches[k] + 1024), 1.5f * steady + 0.002f) << "switch " << k;
    EXPECT_TRUE (SignalMeasures::allFinite (y));
}

TEST (TubeDistortion, AnimationLevelFollowsTheDrivenSignal)
{
    TubeRig rig (48000.0, { { "drywetCh0", 1.0f }, { "drywetCh1", 0.0f }, { "drive", 5.0f } });
    rig.feedSines();
    rig.driver.run (48000);
    const float level = rig.tube.getValue ("dist_anim");
    EXPECT_GT (level, 0.3f);
    EXPECT_LT (level, 2.0f);
    // An unknown name yields 0 rather than the last known level.
    EXPECT_EQ (rig.tube.getValue ("something_else"), 0.0f);
    for (const char* port : { "in0", "in1", "in2", "in3" })
        rig.driver.setConstantInput (port, 0.0f);
    rig.driver.run (48000 * 2);
    // After two seconds of silence the level must have dropped below 1 % of its earlier value, so
    // it decays rather than holding its peak.
    EXPECT_LT (rig.tube.getValue ("dist_anim"), 0.01f * level);
}
