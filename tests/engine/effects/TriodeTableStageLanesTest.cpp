#include "engine/effects/TriodeTableStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace orvdsp;

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

// process may run two lanes wide; it must give exactly what the scalar form gives, on
// tables where every node differs, through inputs inside, outside and beside the grid.
TEST (TriodeTableStage, ProcessGivesExactlyTheScalarFormsResults)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> plateValues (0.0f, 300.0f), cathodeValues (0.0f, 7.2f);
    std::vector<float> plate (TriodeTableStage::tableEntries), cathode (TriodeTableStage::tableEntries);
    for (auto& v : plate)
        v = plateValues (random);
    for (auto& v : cathode)
        v = cathodeValues (random);

    TriodeTableStage lanes, scalar;
    for (auto* stage : { &lanes, &scalar })
    {
        stage->setTables (plate.data(), cathode.data(), plate.size());
        stage->setVariant (2);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double specials[] = { 0.0, 1.2, -1.2, 5.0, -5.0, 1e300, -1e300, nan, 0.0 };
    std::uniform_real_distribution<double> inputs (-1.3, 1.3);

    for (int n = 0; n < 20000; ++n)
    {
        const double x = n % 50 == 0 ? specials[(size_t) (n / 50) % std::size (specials)] : inputs (random);
        if (n % 777 == 0) // also start from cathode voltages off the grid
            lanes.cathodeVoltage = scalar.cathodeVoltage = (n % 2 == 0 ? -3.0 : 9.0);

        const double a = lanes.process (x), b = scalar.processScalar (x);
        ASSERT_TRUE (sameBits (a, b)) << n << ": " << a << " vs " << b;
        ASSERT_TRUE (sameBits (lanes.plateVoltage, scalar.plateVoltage)) << n;
        ASSERT_TRUE (sameBits (lanes.cathodeVoltage, scalar.cathodeVoltage)) << n;
    }
    EXPECT_EQ (lanes.sampleCount, scalar.sampleCount);
}
