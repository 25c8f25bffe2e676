/*
 * Shapes samples with a precomputed table of curves that is shared by all instances. Building it
 * samples four anchor curves at each column and blends them into the rows between. process sets
 * the drive and level targets once per block, then for each sample turns the gliding drive into a
 * row and the input into a column, reads bilinearly, and applies the soft limit and level. prepare
 * must run before process for the glides to take effect.
 */
#include "TubeBShaper.h"

#include "SmoothedTarget.h"

#include "MonotoneCurve.h"

#include <cmath>
#include <limits>

namespace
{
/** The curves at four drive rows, sampled at columns 0, 500, 1000, 1500 and 1999; the
    rows between them blend the neighbouring curves linearly. The negative half of
    every curve reaches further than the positive half. */
struct AnchorRow
{
    int row;
    double values[5];
};
// Rows must ascend from 0 to numRows - 1, because buildTable walks the segments forward only.
constexpr AnchorRow anchors[] = {
    { 0, { -0.157513, -0.00553, 0.0, 0.00562, 0.01116 } },
    { 100, { -0.60575, -0.24934, 0.0, 0.39796, 0.51129 } },
    { 400, { -0.50821, -0.2331, 0.0, 0.59206, 0.59206 } },
    { 799, { -0.76668, -0.56832, 0.0, 0.27953, 0.27953 } },
};

std::vector<double> buildTable()
{
    constexpr int rows = TubeBShaper::numRows, columns = TubeBShaper::numColumns;
    const std::vector<double> xs { 0.0, 500.0, 1000.0, 1500.0, 1999.0 };
    std::vector<std::vector<double>> curves;
    for (const auto& anchor : anchors)
    {
        const MonotoneCurve curve (xs, std::vector<double> (std::begin (anchor.values), std::end (anchor.values)),
                                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
        std::vector<double> sampled (static_cast<size_t> (columns));
        for (int k = 0; k < columns; ++k)
            sampled[static_cast<size_t> (k)] = curve (k);
        // Pins the centre to exactly zero: an input of 0 lands on column 1000 with no fraction, so
        // silence stays silent in every row.
        sampled[1000] = 0.0;
        curves.push_back (std::move (sampled));
    }

    std::vector<double> table (static_cast<size_t> (rows * columns));
    size_t segment = 0;
    for (int r = 0; r < rows; ++r)
    {
        // A row equal to an anchor stays in the segment ending there: row 400 uses segment 1 with
        // f = 300 / 300 = 1, and row 401 moves to segment 2.
        while (segment + 2 < std::size (anchors) && r > anchors[segment + 1].row)
            ++segment;
        const double f = static_cast<double> (r - anchors[segment].row) / (anchors[segment + 1].row - anchors[segment].row);
        const auto& a = curves[segment];
        const auto& b = curves[segment + 1];
        for (size_t k = 0; k < static_cast<size_t> (columns); ++k)
            table[static_cast<size_t> (r) * columns + k] = a[k] + f * (b[k] - a[k]);
    }
    return table;
}
} // namespace

const std::vector<double>& TubeBShaper::transferTable()
{
    static const std::vector<double> table = buildTable();
    return table;
}

TubeBShaper::TubeBShaper (juce::RangedAudioParameter& driveParam, juce::RangedAudioParameter& outputVolParam,
                          const orv::AudioBuffer& driveMod, const orv::AudioBuffer& outputVolMod)
    : drive (driveParam), outputVol (outputVolParam), driveModIn (driveMod), outputVolModIn (outputVolMod),
      table (transferTable().data())
{
    // Zero steps make target changes jump at once until prepare sets the glide length.
    position.reset (0);
    level.reset (0);
}

void TubeBShaper::prepare (double sampleRate) noexcept
{
    const int steps = static_cast<int> (std::floor (0.01 * sampleRate));
    position.reset (steps);
    level.reset (steps);
}

void TubeBShaper::process (float* samples, int numSamples) noexcept
{
    // Modulation is read once per block, from the first sample, and added in the parameter's own
    // units before the conversion back to 0..1.
    const float driveValue = drive.convertFrom0to1 (drive.getValue()) + driveModIn.getSample (0, 0);
    const float levelValue = outputVol.convertFrom0to1 (outputVol.getValue()) + 3.0f * outputVolModIn.getSample (0, 0);
    setTargetIfChanged (position, drive.convertTo0to1 (driveValue));
    setTargetIfChanged (level, outputVol.convertTo0to1 (levelValue));

    for (int i = 0; i < numSamples; ++i)
    {
        const double m = position.getNextValue();
        // Drive 0 gives row 40, 0.5 gives 416 and 1 gives 792. The limit of 798 below keeps row r
        // + 1 inside the table.
        const double o = (0.94 * m + 0.05) * 800.0;
        const int r = static_cast<int> (juce::jlimit (0.0, 798.0, o));
        const double x = samples[i];
        double u = (0.92 * x + 1.0) * 0.5;
        u = (u > 0.0 ? (u < 1.0 ? u : 1.0) : 0.0) * 2000.0; // a value that is not a number reads column 0
        // Stopping at 1998 keeps column k + 1 in the row. At u = 2000, fu is 2, which extends the
        // last segment by one column.
        const int k = static_cast<int> (juce::jlimit (0.0, 1998.0, u));
        const double fu = u - k, fo = o - r;
        const double* row0 = table + static_cast<size_t> (r) * numColumns + k;
        const double* row1 = row0 + numColumns;
        const double e0 = row0[0] + (row0[1] - row0[0]) * fu;
        const double e1 = row1[0] + (row1[1] - row1[0]) * fu;
        const double h = (m + 1.0) * (e0 + (e1 - e0) * fo) * 300.0;
        // The quotient stays between -1 and 1 and reaches one half at h = 8.
        samples[i] = static_cast<float> (h / (std::abs (h) + 8.0) * level.getNextValue());
    }
}
