/*
 * Looks up the shaper's flat table through a row-and-column helper and checks it two ways: four
 * rows against fixed values at columns 0, 500, 1500 and 1999, then every row for an exact zero at
 * column 1000 and no fall from left to right.
 */
#include "engine/effects/TubeBShaper.h"

#include <gtest/gtest.h>

TEST (TubeBShaper, TransferCurvesPassTheirTellingValuesAndRiseThroughZero)
{
    const auto& t = TubeBShaper::transferTable();
    ASSERT_EQ (t.size(), static_cast<size_t> (TubeBShaper::numRows * TubeBShaper::numColumns));
    auto at = [&t] (int row, int column) { return t[static_cast<size_t> (row * TubeBShaper::numColumns + column)]; };
    const struct
    {
        int row;
        double c0, c500, c1500, c1999;
    } cases[] = { { 0, -0.157513, -0.00553, 0.00562, 0.01116 },
                  { 100, -0.60575, -0.24934, 0.39796, 0.51129 },
                  { 400, -0.50821, -0.2331, 0.59206, 0.59206 },
                  { 799, -0.76668, -0.56832, 0.27953, 0.27953 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (at (c.row, 0), c.c0, 1e-9) << c.row;
        EXPECT_NEAR (at (c.row, 500), c.c500, 1e-9) << c.row;
        EXPECT_NEAR (at (c.row, 1500), c.c1500, 1e-9) << c.row;
        EXPECT_NEAR (at (c.row, 1999), c.c1999, 1e-9) << c.row;
    }
    for (int row = 0; row < TubeBShaper::numRows; ++row)
    {
        ASSERT_EQ (at (row, 1000), 0.0) << row;
        // Starts at column 1 because each value is compared with its left neighbour. Flat
        // stretches pass, as in row 400, where columns 1500 and 1999 both hold 0.59206.
        for (int column = 1; column < TubeBShaper::numColumns; ++column)
            ASSERT_GE (at (row, column), at (row, column - 1) - 1e-12) << row << " " << column;
    }
}
