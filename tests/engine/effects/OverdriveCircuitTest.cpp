#include "engine/effects/OverdriveCircuit.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace orvdsp;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** A model with the module's targets (crunch and drive 0..10) at a host rate. */
struct Rig
{
    CircuitParams params;
    std::unique_ptr<OverdriveCircuit> model;

    Rig (double crunch, double drive, int rate)
    {
        params.hostRate = rate;
        params.t1 = 0.1 * crunch;
        params.t2 = 0.1 * drive;
        params.t3 = 0.6;
        params.t4 = 1.0;
        model = std::make_unique<OverdriveCircuit> (params);
    }

    /** Runs a sine of the given amplitude on channel 1 (channel 2 silent). */
    std::vector<double> sine (double hz, double amplitude, int length)
    {
        std::vector<double> y ((size_t) length);
        for (int n = 0; n < length; ++n)
        {
            double silent = 0.0;
            model->processSample (amplitude * std::sin (2.0 * pi * hz * n / params.hostRate), 0.0, y[(size_t) n], silent);
        }
        return y;
    }
};

double rms (const std::vector<double>& y, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < y.size(); ++i)
        sum += y[i] * y[i];
    return std::sqrt (sum / (double) (y.size() - from));
}
} // namespace

TEST (OverdriveCircuit, KnobsFollowDriveAndCrunch)
{
    struct Case
    {
        double crunch, drive, resistance, currentFactor, toneKnob;
    };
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
    for (double z : { 0.0, 0.00005, -0.37, 1.23456, -17.5, 99.99, 150.0, -650.0 })
        EXPECT_NEAR (OverdriveCircuit::tableSinh (z), std::sinh (z), 1e-8 * std::cosh (z)) << z;
}

TEST (OverdriveCircuit, SilenceStaysExactlySilent)
{
    Rig rig (5.0, 5.0, 44100);
    const auto y = rig.sine (100.0, 0.0, 4410);
    for (double v : y)
        ASSERT_EQ (v, 0.0);
    EXPECT_FALSE (rig.model->isRunning (0));
    EXPECT_FALSE (rig.model->isRunning (1));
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
        const double y = OverdriveCircuit::tick (c, 192000.0, (n % 2 == 0 ? 1.0 : -1.0) * 1e9);
        ASSERT_TRUE (std::isfinite (y)) << n;
        anyFailed = anyFailed || c.lastSolveFailed;
        ASSERT_LE (c.lastIterations, OverdriveCircuit::maxIterations);
    }
    EXPECT_TRUE (anyFailed);
    EXPECT_TRUE (std::isfinite (c.u1));
}

struct LevelCase
{
    int rate;
    double drive, crunch;
};

class OverdriveCircuitLevels : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (OverdriveCircuitLevels, FullScaleInputGivesFiniteBoundedOutput)
{
    const auto c = GetParam();
    Rig rig (c.crunch, c.drive, c.rate);
    const auto y = rig.sine (110.0, 1.0, c.rate / 4);
    double peak = 0.0;
    for (double v : y)
    {
        ASSERT_TRUE (std::isfinite (v));
        peak = std::max (peak, std::abs (v));
    }
    EXPECT_LT (peak, 10.0);
    EXPECT_GT (rms (y, y.size() / 2), 1e-3);
}

INSTANTIATE_TEST_SUITE_P (RatesAndKnobs, OverdriveCircuitLevels,
                          ::testing::Values (LevelCase { 44100, 0.0, 0.0 }, LevelCase { 44100, 10.0, 10.0 },
                                             LevelCase { 48000, 0.0, 10.0 }, LevelCase { 48000, 10.0, 0.0 },
                                             LevelCase { 96000, 10.0, 10.0 }, LevelCase { 192000, 10.0, 5.0 }));

TEST (OverdriveCircuit, DiodesCompressLoudInputAndDriveRaisesQuietGain)
{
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
    double a = 0.0, b = 0.0, sum = 0.0;
    AllocationCounter::ScopedArm arm;
    for (int n = 0; n < 2000; ++n)
    {
        rig.model->processSample (std::sin (n * 0.05), std::cos (n * 0.03), a, b);
        sum += a + b;
    }
    EXPECT_EQ (arm.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
