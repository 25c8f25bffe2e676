/*
 * Feeds a shelf filter constant and alternating input until it settles and compares the final
 * output with the gain expected for each variant.
 */
#include "engine/effects/TubeShelf.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (TubeShelf, GainIsTheVariantsShelfAtDcAndOneAtNyquist)
{
    const double gains[] = { 3.325, 3.5, 3.675, 3.85 };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int variant = 0; variant < 4; ++variant)
        {
            orvdsp::TubeShelf dc, nyquist;
            double yDc = 0.0, yNyquist = 0.0;
            for (int i = 0; i < 20000; ++i)
            {
                yDc = dc.process (rate, variant, 1.0);
                // The sign flips on each sample, the highest frequency the rate can carry; the
                // check below takes the magnitude, since the sign depends on where the loop stops.
                yNyquist = nyquist.process (rate, variant, i % 2 == 0 ? 1.0 : -1.0);
            }
            EXPECT_NEAR (yDc, gains[variant], 1.0e-9) << rate << " " << variant;
            EXPECT_NEAR (std::abs (yNyquist), 1.0, 1.0e-9) << rate << " " << variant;
        }
}

TEST (TubeShelf, UnknownVariantKeepsThePresentShelf)
{
    orvdsp::TubeShelf shelf;
    // A single zero sample selects variant 3 without putting signal into the filter; the unknown
    // variant 9 must then keep its gain of 3.85.
    shelf.process (48000.0, 3, 0.0);
    double y = 0.0;
    for (int i = 0; i < 20000; ++i)
        y = shelf.process (48000.0, 9, 1.0);
    EXPECT_NEAR (y, 3.85, 1.0e-9);
}
