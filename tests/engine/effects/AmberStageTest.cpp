/*
 * Checks the stage's filter and its static curve against fixed numbers. The filter never runs on
 * audio here: its coefficients are turned into a gain at one frequency, which is compared with a
 * target in decibels. The curve is checked twice, in its two 200-entry tables and through the
 * function that takes a signed input.
 */
#include "engine/effects/AmberStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// Evaluates the sum of b[k] z^-k over the sum of a[k] z^-k on the unit circle, with zk stepping
// through the powers of z^-1. A magnitude of 3.5 comes out as 20 log10 (3.5), about 10.9 dB.
double filterGainDb (double rate, double hz)
{
    double a[5], b[5];
    AmberStage::coefficients (rate, a, b);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * hz / rate);
    std::complex<double> num = 0.0, den = 0.0, zk = 1.0;
    for (int k = 0; k < 5; ++k)
    {
        num += b[k] * zk;
        den += a[k] * zk;
        zk *= z1;
    }
    return 20.0 * std::log10 (std::abs (num / den));
}
} // namespace

TEST (AmberStage, FilterCutsTheLowestBassAndLiftsTheRest)
{
    EXPECT_NEAR (filterGainDb (44100.0, 20.0), -2.8, 0.3);
    EXPECT_NEAR (filterGainDb (44100.0, 1000.0), 10.9, 0.3);
    EXPECT_NEAR (filterGainDb (44100.0, 5000.0), 10.9, 0.3);
    EXPECT_LT (filterGainDb (44100.0, 5.0), filterGainDb (44100.0, 20.0) - 6.0);
    // At other rates the same analog shape holds.
    for (double rate : { 48000.0, 96000.0 })
    {
        EXPECT_NEAR (filterGainDb (rate, 20.0), -2.8, 0.5) << rate;
        EXPECT_NEAR (filterGainDb (rate, 1000.0), 10.9, 0.5) << rate;
    }
}

TEST (AmberStage, StaticCurvesRiseMonotonicallyThroughTheirTellingValues)
{
    const auto& p = AmberStage::positiveCurve();
    const auto& n = AmberStage::negativeCurve();
    // Asserted rather than expected, so that a table of another size ends the test before index
    // 199 is read.
    ASSERT_EQ (p.size(), 200u);
    ASSERT_EQ (n.size(), 200u);
    const struct
    {
        size_t j;
        double positive, negative;
    } cases[] = { { 0, 0.0, 0.0 }, { 1, 0.007558, 0.007558 }, { 20, 0.142289, 0.142383 }, { 100, 0.554999, 0.555726 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (p[c.j], c.positive, 1e-9) << c.j;
        EXPECT_NEAR (n[c.j], c.negative, 1e-9) << c.j;
    }
    EXPECT_NEAR (p[199], AmberStage::positiveLimit, 1e-9);
    EXPECT_NEAR (n[199], AmberStage::negativeLimit, 1e-9);
    for (size_t j = 1; j < 200; ++j)
    {
        EXPECT_GE (p[j], p[j - 1]) << j;
        EXPECT_GE (n[j], n[j - 1]) << j;
    }
    // Slope at the origin, the sign of the negative side and the limits beyond the table.
    EXPECT_NEAR (AmberStage::curve (0.001) / 0.001, 1.0743, 0.01);
    EXPECT_LT (AmberStage::curve (-0.5), 0.0);
    EXPECT_EQ (AmberStage::curve (5.0), AmberStage::positiveLimit);
    // Both the negative table and its limit are magnitudes; the curve puts the sign back.
    EXPECT_EQ (AmberStage::curve (-5.0), -AmberStage::negativeLimit);
}
