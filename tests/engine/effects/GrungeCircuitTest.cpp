#include "engine/effects/GrungeCircuit.h"
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvdsp;
using namespace CircuitTestSupport;

namespace
{
/** A model with the module's targets (crunch and drive 0..10) at a host rate. */
struct Rig : CircuitRig<GrungeCircuit>
{
    Rig (double crunch, double drive, int rate)
        : CircuitRig (rate, 0.05 * crunch + 0.5, 0.1 * drive, 1.0, 1.0)
    {
    }
};
} // namespace

TEST (GrungeCircuit, DiodeTableMatchesItsRule)
{
    const double* d = GrungeCircuit::diodeTable();
    EXPECT_NEAR (d[0], -0.1039247015774012, 1e-12);
    EXPECT_NEAR (d[55556], 2.2251151e-11, 1e-17);
    EXPECT_NEAR (d[100000], 0.08250257964214999, 1e-12);

    // Each entry solves l = 5.04e-9 sinh((p - 232.9154458465151 l) / 0.0453).
    for (int i : { 0, 20000, 55555, 60000, 99999 })
    {
        const double p = -25.0 + 0.00045 * i, l = d[i];
        EXPECT_NEAR (l, 5.04e-9 * std::sinh ((p - 232.9154458465151 * l) / 0.0453), 1e-12 + 1e-9 * std::abs (l)) << i;
    }
}

TEST (GrungeCircuit, StateSpaceTablesFollowTheirTellingValues)
{
    // Row 0: only leakage currents, the same in every column.
    for (int c : { 0, 500, 1000 })
    {
        EXPECT_NEAR (GrungeCircuit::tableU (0, c), -6.73737e-14, 1e-17);
        EXPECT_NEAR (GrungeCircuit::tableV (0, c), 6.734e-14, 1e-17);
    }

    // Top row: the transistor conducts and saturates toward pA = -0.5.
    struct Telling
    {
        int column;
        double u, v;
    };
    for (auto t : { Telling { 0, 7.34886e-06, 0.00146977 }, Telling { 500, 0.000181071, 0.00121452 }, Telling { 1000, 0.000852592, 0.000235757 } })
    {
        EXPECT_NEAR (GrungeCircuit::tableU (1000, t.column), t.u, 0.15 * t.u) << t.column;
        EXPECT_NEAR (GrungeCircuit::tableV (1000, t.column), t.v, 0.03 * t.v) << t.column;
    }

    // The tables hold the rule they were built from.
    for (int r : { 300, 700, 1000 })
        for (int c : { 0, 421, 1000 })
        {
            double u = 0.0, v = 0.0;
            GrungeCircuit::solveStateSpace (-10.0 + 9.5 * c / 1000.0, -0.64 + 1.39 * r / 1000.0, u, v);
            EXPECT_NEAR (GrungeCircuit::tableU (r, c), u, 1e-9 * std::abs (u) + 1e-20) << r << ", " << c;
            EXPECT_NEAR (GrungeCircuit::tableV (r, c), v, 1e-9 * std::abs (v) + 1e-20) << r << ", " << c;
        }
}

TEST (GrungeCircuit, EveryRowAndEveryDiodePointIsFilled)
{
    // The tables are filled in parts side by side: no row or diode point may be left
    // out or taken from another part's place.
    for (int r = 0; r < GrungeCircuit::tableSize; ++r)
        for (int c : { 1, 1000 })
        {
            double u = 0.0, v = 0.0;
            GrungeCircuit::solveStateSpace (-10.0 + 9.5 * c / 1000.0, -0.64 + 1.39 * r / 1000.0, u, v);
            ASSERT_NEAR (GrungeCircuit::tableU (r, c), u, 1e-9 * std::abs (u) + 1e-20) << r << ", " << c;
            ASSERT_NEAR (GrungeCircuit::tableV (r, c), v, 1e-9 * std::abs (v) + 1e-20) << r << ", " << c;
        }

    const double* d = GrungeCircuit::diodeTable();
    for (int i = 0; i < GrungeCircuit::diodeTableSize; i += 97)
    {
        const double expected = GrungeCircuit::solveDiode (-25.0 + 0.00045 * i);
        ASSERT_NEAR (d[i], expected, 1e-12 * std::abs (expected) + 1e-300) << i;
    }
    EXPECT_EQ (d[GrungeCircuit::diodeTableSize - 1], GrungeCircuit::solveDiode (-25.0 + 0.00045 * (GrungeCircuit::diodeTableSize - 1)));
}

TEST (GrungeCircuit, ControlsOutsideTheTablesReadTheBorder)
{
    struct Case
    {
        double row, column;
        int borderRow, borderColumn;
    };
    for (auto c : { Case { -50.0, -3.0, 0, 0 }, Case { 4000.0, 1e9, 1000, 1000 }, Case { 500.0, -1.0, 500, 0 },
                    Case { std::nan (""), 1000.0, 0, 1000 }, Case { 1000.0, 2000.0, 1000, 1000 } })
    {
        double u = 0.0, v = 0.0;
        GrungeCircuit::lookupCurrents (c.row, c.column, u, v);
        EXPECT_EQ (u, GrungeCircuit::tableU (c.borderRow, c.borderColumn)) << c.row << ", " << c.column;
        EXPECT_EQ (v, GrungeCircuit::tableV (c.borderRow, c.borderColumn));
    }

    double u = 0.0, v = 0.0;
    GrungeCircuit::lookupCurrents (999.5, 0.0, u, v);
    EXPECT_NEAR (u, 0.5 * (GrungeCircuit::tableU (999, 0) + GrungeCircuit::tableU (1000, 0)), 1e-18);
}

TEST (GrungeCircuit, SilenceStaysExactlySilent)
{
    Rig rig (5.0, 5.0, 48000);
    expectSilenceStaysExactlySilent (rig);
}

TEST (GrungeCircuit, StartsAtItsOperatingPointWithoutAThump)
{
    // A barely audible click wakes the channel; the circuit must not jump from its
    // start state to a different resting point (which would sound as a thump).
    Rig rig (5.0, 5.0, 48000);
    std::vector<double> y (24000);
    double other = 0.0;
    rig.model->processSample (1e-6, 0.0, y[0], other);
    for (size_t n = 1; n < y.size(); ++n)
        rig.model->processSample (0.0, 0.0, y[n], other);
    EXPECT_LT (peakOf (y), 1e-3);
}

TEST (GrungeCircuit, DriveZeroPassesTheGainStageAndFeedsTheDiodesFourTenths)
{
    GrungeCircuit::Circuit c;
    GrungeCircuit::setKnobs (c, 0.0, 0.5);
    // With S = 0 the gain stage is h = g: its coefficients cancel for any history.
    EXPECT_DOUBLE_EQ (c.gainD1, 1.0);
    EXPECT_DOUBLE_EQ (c.gainInvC1, 1.0);
    EXPECT_DOUBLE_EQ (c.gainE2, c.gainD0);
}

class GrungeCircuitLevels : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (GrungeCircuitLevels, FullScaleInputGivesFiniteBoundedOutput)
{
    const auto c = GetParam();
    Rig rig (c.crunch, c.drive, c.rate);
    // Pair sums reach 2 at full scale.
    expectFiniteAndBounded (rig.sine (110.0, 2.0, c.rate / 4));
}

INSTANTIATE_TEST_SUITE_P (RatesAndKnobs, GrungeCircuitLevels, ::testing::ValuesIn (levelCases));

TEST (GrungeCircuit, ClipsLoudInputHarderThanQuietInput)
{
    // The output rises far less than the input from a quiet to a loud sine.
    Rig quiet (5.0, 10.0, 48000), loud (5.0, 10.0, 48000);
    const auto yq = quiet.sine (220.0, 0.001, 24000);
    const auto yl = loud.sine (220.0, 1.0, 24000);
    const double gainQuiet = rms (yq, 12000) / 0.001, gainLoud = rms (yl, 12000) / 1.0;
    EXPECT_GT (gainQuiet, 0.0);
    EXPECT_LT (gainLoud, 0.2 * gainQuiet);
}

TEST (GrungeCircuit, ProcessSampleAllocatesNothing)
{
    Rig rig (5.0, 5.0, 44100);
    expectProcessSampleAllocatesNothing (*rig.model);
}
