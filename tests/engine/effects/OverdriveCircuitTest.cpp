/*
 * Tests the overdrive circuit in two ways: through Rig, which builds a whole model from crunch and
 * drive, and by calling tick on a bare Circuit to watch every diode solve. Rig tests cover knob
 * mapping, silence, level and allocations. The bare tests set the tone knobs first, then read
 * lastSolveFailed and lastIterations after each tick, since both describe the latest solve.
 */
#include "engine/effects/OverdriveCircuit.h"
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orvdsp;
using namespace CircuitTestSupport;

namespace
{
/** A model with the module's targets (crunch and drive 0..10) at a host rate. */
struct Rig : CircuitRig<OverdriveCircuit>
{
    // Scales the 0..10 knobs to 0..1, so a drive of 5 arrives as 0.5; the other two targets stay
    // fixed.
    Rig (double crunch, double drive, int rate)
        : CircuitRig (rate, 0.1 * crunch, 0.1 * drive, 0.6, 1.0)
    {
    }
};
} // namespace

TEST (OverdriveCircuit, KnobsFollowDriveAndCrunch)
{
    struct Case
    {
        double crunch, drive, resistance, currentFactor, toneKnob;
    };
    // The middle row shows that the knobs are not linear: crunch 5 expects (1 - 0.5)^3 = 0.125,
    // and drive 5 expects a current factor of 1 + 1.6 * 0.5^3 = 1.2.
    for (auto c : { Case { 0.0, 0.0, 51000.0, 1.0, 1.0 }, Case { 10.0, 10.0, 851000.0, 2.6, 0.0 }, Case { 5.0, 5.0, 151000.0, 1.2, 0.125 } })
    {
        Rig rig (c.crunch, c.drive, 48000);
        rig.sine (100.0, 0.1, 9600); // the smoothing settles well within 0.2 s
        const auto& circuit = rig.model->getCircuit (0);
        EXPECT_NEAR (OverdriveCircuit::feedbackResistance (circuit.k), c.resistance, 1e-6) << c.drive;
        EXPECT_NEAR (1.0 + circuit.k, c.currentFactor, 1e-12);
        EXPECT_NEAR (circuit.D, c.toneKnob, 1e-12) << c.crunch;
        EXPECT_NEAR (circuit.E, 0.4, 1e-12);
        EXPECT_NEAR (circuit.dryGain, 0.72, 1e-12);
        EXPECT_NEAR (circuit.level, 0.24, 1e-12);
    }
}

TEST (OverdriveCircuit, SinhTableMatchesTheLibrary)
{
    // The tolerance grows with cosh, the slope of sinh, so it allows the same small error in the
    // argument at every size of z.
    for (double z : { 0.0, 0.00005, -0.37, 1.23456, -17.5, 99.99, 150.0, -650.0 })
        EXPECT_NEAR (OverdriveCircuit::tableSinh (z), std::sinh (z), 1e-8 * std::cosh (z)) << z;
}

TEST (OverdriveCircuit, SilenceStaysExactlySilent)
{
    Rig rig (5.0, 5.0, 44100);
    expectSilenceStaysExactlySilent (rig);
}

TEST (OverdriveCircuit, DiodeSolveConvergesWithinItsCapOnMusicalInput)
{
    OverdriveCircuit::Circuit c;
    OverdriveCircuit::setToneKnobs (c, 0.125, 0.4);
    c.k = 1.6;
    int worst = 0;
    for (int n = 0; n < 19200; ++n)
    {
        OverdriveCircuit::tick (c, 192000.0, std::sin (2.0 * pi * 150.0 * n / 192000.0));
        ASSERT_FALSE (c.lastSolveFailed) << n;
        worst = std::max (worst, c.lastIterations);
    }
    EXPECT_LE (worst, OverdriveCircuit::maxIterations);
}

TEST (OverdriveCircuit, HugeInputKeepsThePredictionInsteadOfDiverging)
{
    OverdriveCircuit::Circuit c;
    OverdriveCircuit::setToneKnobs (c, 1.0, 0.4);
    bool anyFailed = false;
    for (int n = 0; n < 2000; ++n)
    {
        // Flips between +1e9 and -1e9 on every sample to push the solve past its cap.
        const double y = OverdriveCircuit::tick (c, 192000.0, (n % 2 == 0 ? 1.0 : -1.0) * 1e9);
        ASSERT_TRUE (std::isfinite (y)) << n;
        anyFailed = anyFailed || c.lastSolveFailed;
        ASSERT_LE (c.lastIterations, OverdriveCircuit::maxIterations);
    }
    // Proves that the failure path was really taken; without it the finite checks could pass on
    // solves that all converged.
    EXPECT_TRUE (anyFailed);
    EXPECT_TRUE (std::isfinite (c.u1));
}

class OverdriveCircuitLevels : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (OverdriveCircuitLevels, FullScaleInputGivesFiniteBoundedOutput)
{
    const auto c = GetParam();
    Rig rig (c.crunch, c.drive, c.rate);
    expectFiniteAndBounded (rig.sine (110.0, 1.0, c.rate / 4));
}

INSTANTIATE_TEST_SUITE_P (RatesAndKnobs, OverdriveCircuitLevels, ::testing::ValuesIn (levelCases));

TEST (OverdriveCircuit, DiodesCompressLoudInputAndDriveRaisesQuietGain)
{
    // Each call builds a new rig, so no state carries over. Dividing by the amplitude makes a
    // linear circuit give equal results at any level, so the drop from quietHigh to loudHigh shows
    // compression.
    auto gain = [] (double drive, double amplitude) {
        Rig rig (5.0, drive, 48000);
        return rms (rig.sine (220.0, amplitude, 24000), 12000) / amplitude;
    };
    const double quietLow = gain (0.0, 0.001), quietHigh = gain (10.0, 0.001), loudHigh = gain (10.0, 1.0);
    EXPECT_GT (quietHigh, 5.0 * quietLow);
    EXPECT_LT (loudHigh, 0.1 * quietHigh);
}

TEST (OverdriveCircuit, ProcessSampleAllocatesNothing)
{
    Rig rig (5.0, 5.0, 44100);
    expectProcessSampleAllocatesNothing (*rig.model);
}
