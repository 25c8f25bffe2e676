/*
 * Feeds a triode stage with tables computed from simple formulas, so that each expected voltage
 * can be worked out by hand. process turns the input into a row and the stored cathode voltage
 * into a column, reads both tables there and stores the new plate and cathode voltages for the
 * next sample. The cases cover reading between nodes, coordinates beyond the grid, refused tables,
 * the search for the operating point and allocations. Tables have to be set before setVariant,
 * which uses them to find that point.
 */
#include "engine/effects/TriodeTableStage.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace orvdsp;

namespace
{
using Rule = std::function<double (double row, double column)>;

// Evaluates the rule at each node, row after row. The values are rounded to float, which is why
// later comparisons need a tolerance.
std::vector<float> makeTable (const Rule& rule)
{
    std::vector<float> t (TriodeTableStage::tableEntries);
    for (int r = 0; r < TriodeTableStage::gridSize; ++r)
        for (int c = 0; c < TriodeTableStage::gridSize; ++c)
            t[(size_t) (r * TriodeTableStage::gridSize + c)] = (float) rule (r, c);
    return t;
}

// Quadratic in both coordinates: three-point Lagrange reads it exactly.
double plateRule (double r, double c) { return 100.0 + 0.01 * r + 0.002 * c + 1e-5 * r * r - 2e-5 * c * c + 1e-5 * r * c; }
// At row 500 and column 200 this gives 1 + 0.5 + 0.6 = 2.1 V.
double cathodeRule (double r, double c) { return 1.0 + 0.001 * r + 0.003 * c; }

struct TriodeTableStageWithTables : ::testing::Test
{
    // The tables are declared ahead of the stage that receives their pointers, so they outlive it.
    std::vector<float> plate = makeTable (plateRule);
    std::vector<float> cathode = makeTable (cathodeRule);
    TriodeTableStage stage;

    void SetUp() override
    {
        stage.setTables (plate.data(), cathode.data(), plate.size());
        // Gains and bias are set by hand, without setVariant, so the expected output depends on
        // known numbers only.
        stage.inputGain = 45.0;
        stage.outputGain = 0.2;
        stage.plateBias = 150.0;
    }
};
} // namespace

TEST_F (TriodeTableStageWithTables, ReadsBothTablesByLagrangeInterpolationBetweenNodes)
{
    struct Case
    {
        double x, cathodeVoltage;
    };
    for (auto c : { Case { 0.0, 2.0 }, Case { 0.0123, 3.3333 }, Case { -0.4567, 0.0101 }, Case { 0.9, 6.96 } })
    {
        // The voltage stored here selects the column; process then overwrites it with the value it
        // reads.
        stage.cathodeVoltage = c.cathodeVoltage;
        const int before = stage.sampleCount;
        const double column = c.cathodeVoltage * 1000.0 / 7.0;
        // Input 0 lands on row 500 and 0.0123 on row 505.535, between two nodes.
        const double row = (c.x * 45.0 + 50.0) * 10.0;

        const double y = stage.process (c.x);

        EXPECT_NEAR (stage.plateVoltage, plateRule (row, column), 2e-5) << c.x << ", " << c.cathodeVoltage;
        EXPECT_NEAR (stage.cathodeVoltage, cathodeRule (row, column), 2e-6);
        // A plate voltage of 195 would give 45 * 0.2 / 45 * 2.5 = 0.5.
        EXPECT_NEAR (y, (stage.plateVoltage - 150.0) * 0.2 / 45.0 * 2.5, 1e-12);
        EXPECT_EQ (stage.sampleCount, before + 1);
    }
}

TEST_F (TriodeTableStageWithTables, InputsOutsideTheGridReadTheBorderNodes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        // The last two fields are the coordinates expected after clamping. Input 5.0 would be row
        // 2750 and becomes 999; a cathode at -3 V would be a negative column and becomes 1.
        double x, cathodeVoltage, row, column;
    };
    // Coordinates clamp to 1 and 999 (a value that is not a number to 1).
    for (auto c : { Case { 5.0, 2.0, 999.0, 2.0 * 1000.0 / 7.0 }, Case { -5.0, 2.0, 1.0, 2.0 * 1000.0 / 7.0 },
                    Case { 0.0, -3.0, 500.0, 1.0 }, Case { 0.0, 50.0, 500.0, 999.0 },
                    Case { nan, nan, 1.0, 1.0 }, Case { 1e300, -1e300, 999.0, 1.0 } })
    {
        stage.cathodeVoltage = c.cathodeVoltage;
        stage.process (c.x);
        EXPECT_NEAR (stage.plateVoltage, plateRule (c.row, c.column), 2e-5) << c.x << ", " << c.cathodeVoltage;
        EXPECT_NEAR (stage.cathodeVoltage, cathodeRule (c.row, c.column), 2e-6);
    }
}

TEST (TriodeTableStage, WithoutTablesProcessReturnsZeroAndShortTablesAreRefused)
{
    TriodeTableStage stage;
    EXPECT_EQ (stage.process (0.5), 0.0);

    // One entry too few is enough for setTables to refuse, and the stage goes on as if it had
    // none.
    std::vector<float> shortTable (TriodeTableStage::tableEntries - 1, 1.0f);
    stage.setTables (shortTable.data(), shortTable.data(), shortTable.size());
    EXPECT_FALSE (stage.hasTables());
    EXPECT_EQ (stage.process (0.5), 0.0);
    // Calls without tables do not count as processed samples.
    EXPECT_EQ (stage.sampleCount, 0);
}

TEST (TriodeTableStage, VariantSetsGainsAndSettlesAtTheOperatingPoint)
{
    // Next cathode voltage 0.5 Uk + 1 has its fixed point at 2 V; the plate follows Uk.
    const auto cathode = makeTable ([] (double, double c) { return 0.5 * c * 7.0 / 1000.0 + 1.0; });
    // At the fixed point of 2 V this table gives 200 - 20 = 180 V, which becomes the bias.
    const auto plate = makeTable ([] (double, double c) { return 200.0 - 10.0 * c * 7.0 / 1000.0; });

    const double gains[] = { 0.18, 0.19, 0.2, 0.21, 0.18, 0.21 };
    // Variants out of range take the nearest valid one: -4 gets the gain of 0, and 9 that of 3.
    const int variants[] = { 0, 1, 2, 3, -4, 9 };
    for (int i = 0; i < 6; ++i)
    {
        TriodeTableStage stage;
        stage.setTables (plate.data(), cathode.data(), plate.size());
        stage.setVariant (variants[i]);
        EXPECT_EQ (stage.inputGain, 45.0);
        EXPECT_EQ (stage.outputGain, gains[i]) << "variant " << variants[i];
        EXPECT_NEAR (stage.cathodeVoltage, 2.0, 1e-5);
        EXPECT_EQ (stage.plateVoltage, stage.plateBias);
        // Zero input at the operating point gives (almost exactly) zero.
        EXPECT_NEAR (stage.process (0.0), 0.0, 1e-6);
    }
}

TEST (TriodeTableStage, OperatingPointSearchStopsWhenItNeverSettles)
{
    // Uk = 7 - v flips the cathode voltage between two values forever, and the plate
    // follows it, so no pass repeats the previous plate voltage.
    const auto cathode = makeTable ([] (double, double c) { return 7.0 - c * 7.0 / 1000.0; });
    // The plate value equals the column, so a cathode swinging between 2 V and 5 V makes it swing
    // between about 286 and 714.
    const auto plate = makeTable ([] (double, double c) { return c; });
    TriodeTableStage stage;
    stage.setTables (plate.data(), cathode.data(), plate.size());
    // The call has to return even though the search finds no resting point; the checks below then
    // ask for finite, matching values.
    stage.setVariant (1);
    EXPECT_TRUE (std::isfinite (stage.plateBias));
    EXPECT_TRUE (std::isfinite (stage.cathodeVoltage));
    EXPECT_EQ (stage.plateVoltage, stage.plateBias);
}

TEST_F (TriodeTableStageWithTables, ProcessAllocatesNothing)
{
    double sum = 0.0;
    // Armed after the fixture has built its tables, so only the loop is counted.
    AllocationCounter::ScopedArm arm;
    for (int i = 0; i < 1000; ++i)
        sum += stage.process (std::sin (i * 0.01));
    EXPECT_EQ (arm.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
