/*
 * Checks generated triode tables by putting their values back into the circuit equations, then
 * looks at the shape of the plate curve and at the solver by itself. A row stands for the grid
 * voltage and a column for the cathode voltage of the previous sample; each node holds the solved
 * plate and cathode voltages. The first two cases share one generated set of tables, and the last
 * one calls the solver directly.
 */
#include "engine/effects/TriodeTableGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

using orvdsp::TriodeTableGenerator;

namespace
{
struct Tables
{
    std::vector<float> plate, cathode;
};

const Tables& variantB()
{
    // Built on first use and kept for later callers, so the costly generation runs once per
    // process. Callers get a const reference and cannot disturb each other.
    static const Tables tables = [] {
        Tables t;
        TriodeTableGenerator::generate (1, 192000.0, t.plate, t.cathode);
        return t;
    }();
    return tables;
}

// Tables are stored row after row; row and column are not checked here.
float at (const std::vector<float>& table, int row, int column)
{
    return table[static_cast<size_t> (row * TriodeTableGenerator::gridSize + column)];
}
} // namespace

TEST (TriodeTableGenerator, EveryNodeSatisfiesTheCathodeAndPlateEquations)
{
    const auto& t = variantB();
    ASSERT_EQ (t.plate.size(), static_cast<size_t> (TriodeTableGenerator::numEntries));
    ASSERT_EQ (t.cathode.size(), static_cast<size_t> (TriodeTableGenerator::numEntries));

    const auto circuit = TriodeTableGenerator::circuitForVariant (1);
    const double rate = 192000.0;
    // Steps of 37 and 41 pick 28 rows and 25 columns, so 700 nodes are checked.
    for (int row = 0; row <= 1000; row += 37)
        for (int column = 0; column <= 1000; column += 41)
        {
            // Row 500 is 0 V at the grid and row 1000 is 50 V; column 1000 is 7 V at the cathode.
            const double grid = -50.0 + 0.1 * row, previous = 0.007 * column;
            const double plate = at (t.plate, row, column), cathode = at (t.cathode, row, column);
            const double current = (circuit.supply - plate) / circuit.plateResistor;
            // The plate current is the triode's at the solved voltages ...
            const double triode = TriodeTableGenerator::plateCurrent (circuit, grid - cathode, plate - cathode);
            // The fixed part matters near cutoff, where the current is almost zero; the other
            // grows with the current. At 1 mA they add up to 3e-7 A.
            ASSERT_NEAR (current, triode, 2.0e-7 + 1.0e-4 * triode) << row << " " << column;
            // ... and it feeds the cathode resistor and charges the capacitor (backward Euler).
            const double cathodeCurrent = circuit.cathodeCapacitor * rate * (cathode - previous) + cathode / circuit.cathodeResistor;
            // With an unchanged cathode voltage the capacitor term vanishes and only the resistor
            // current remains.
            ASSERT_NEAR (cathodeCurrent, current, 2.0e-6) << row << " " << column;
        }
}

TEST (TriodeTableGenerator, PlateFallsAsTheGridRisesAndStaysWithinTheSupply)
{
    const auto& t = variantB();
    for (int column = 0; column <= 1000; column += 100)
        for (int row = 1; row <= 1000; ++row)
        {
            // The small allowance lets neighbouring nodes differ by solver and rounding error.
            ASSERT_LE (at (t.plate, row, column), at (t.plate, row - 1, column) + 1.0e-3f) << row << " " << column;
            ASSERT_GE (at (t.plate, row, column), 0.0f);
            ASSERT_LE (at (t.plate, row, column), 250.0f);
        }
    // Far below cutoff the plate sits at the supply; driven hard it falls close to 0 V.
    EXPECT_NEAR (at (t.plate, 0, 300), 250.0f, 0.01f);
    EXPECT_LT (at (t.plate, 1000, 300), 10.0f);
    // The zero-input row has a working point in the middle of the plate's swing.
    EXPECT_GT (at (t.plate, 500, 190), 100.0f);
    // Column 190 corresponds to a previous cathode voltage of 1.33 V.
    EXPECT_LT (at (t.plate, 500, 190), 220.0f);
}

TEST (TriodeTableGenerator, SolverStaysWithinItsIterationCapEvenFromABadGuess)
{
    const auto circuit = TriodeTableGenerator::circuitForVariant (1);
    for (double grid : { -50.0, -3.0, 0.0, 2.0, 50.0 })
        for (double previous : { 0.0, 1.3, 7.0 })
            for (double guess : { 0.0, 1.0, -5.0 })
            {
                const auto node = TriodeTableGenerator::solveNode (circuit, 192000.0, grid, previous, guess, 5);
                EXPECT_TRUE (std::isfinite (node.plate) && std::isfinite (node.cathode)) << grid << " " << previous;
                // The limit comes to 36 iterations for each of the 45 combinations.
                EXPECT_LE (node.iterations, 5 * 6 + 6) << grid << " " << previous;
            }
}
