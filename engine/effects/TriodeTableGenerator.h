#pragma once

#include <vector>

namespace orvdsp
{
/** Computes the two tables of one triode gain stage on the grid the triode table
    stage reads: row r = grid voltage r/10 - 50 V, column c = cathode voltage of the
    previous sample c x 7/1000 V, 1001 x 1001 entries in row order. The first table
    holds the plate voltage, the second the cathode voltage of the next sample.

    The stage is a common-cathode triode (Koren's triode equation) with a plate
    resistor to the supply and a cathode resistor bypassed by a capacitor. Each node
    solves the backward-Euler step of the cathode capacitor together with the plate
    current by a damped Newton iteration, at most maxIterations passes per node.

    Pure computation, any thread; the tool and the table loader share it.
*/
class TriodeTableGenerator
{
public:
    static constexpr int gridSize = 1001;
    static constexpr int numEntries = gridSize * gridSize;
    static constexpr double lowestGridVolts = -50.0, gridStepVolts = 0.1;
    static constexpr double cathodeStepVolts = 0.007;

    /** Circuit values of one variant (volts, ohms, farads) and the tube's constants. */
    struct Circuit
    {
        double supply = 250.0;
        double plateResistor = 100.0e3;
        double cathodeResistor = 1.8e3;
        double cathodeCapacitor = 22.0e-6;
        double mu = 100.0, ex = 1.4, kg1 = 1060.0, kp = 600.0, kvb = 300.0;
    };

    /** The circuit of variant 0..3 ("a".."d"): the cathode resistor grows with the variant. */
    static Circuit circuitForVariant (int variant) noexcept;

    /** Plate current (A) of the triode for a grid-cathode and a plate-cathode voltage. */
    static double plateCurrent (const Circuit& circuit, double gridCathode, double plateCathode) noexcept;

    /** One node: the plate voltage and the next cathode voltage for a grid voltage and
        the previous cathode voltage, one step of 1/modelRate seconds. */
    struct Node
    {
        double plate, cathode;
        int iterations;
    };
    static Node solveNode (const Circuit& circuit, double modelRate, double grid, double previousCathode,
                           double plateCurrentGuess, int maxIterations = 40) noexcept;

    /** Fills both tables (each resized to numEntries) for the variant and model rate. */
    static void generate (int variant, double modelRate, std::vector<float>& plate, std::vector<float>& cathode);
};
} // namespace orvdsp
