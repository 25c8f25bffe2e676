/*
 * Distorts a mono block in place. Each sample passes through a drive-dependent soft clipper, a
 * fourth-order recursive filter and a static curve read from a table, with drive and level gliding
 * along the way. The curve tables are shared by all instances, while the filter memory and glides
 * belong to one. prepare must run whenever the rate changes, since process uses the stored
 * coefficients.
 */
#include "AmberStage.h"

#include "MonotoneCurve.h"

#include <cmath>

namespace
{
// p1, p20, p100 and limit are the curve's values at table indices 1, 20, 100 and 199;
// MonotoneCurve fills in the points between them.
std::vector<double> buildCurve (double p1, double p20, double p100, double limit)
{
    constexpr double grid = AmberStage::curveScale;
    const MonotoneCurve shape ({ 0.0, 1.0 / grid, 20.0 / grid, 100.0 / grid, 199.0 / grid }, { 0.0, p1, p20, p100, limit }, 1.0743, 0.0);
    std::vector<double> table (static_cast<size_t> (AmberStage::curvePoints));
    for (size_t j = 0; j < table.size(); ++j)
        table[j] = shape (static_cast<double> (j) / grid);
    return table;
}

double readCurve (const std::vector<double>& table, double magnitude, double limit) noexcept
{
    const double g = magnitude * AmberStage::curveScale;
    // Passing this test also keeps j + 1 at 199 or below, the last table entry.
    if (! (g < 199.0)) // beyond the table, or not a number
        return limit;
    const int j = static_cast<int> (g);
    // Linear interpolation: a magnitude of 0.1 gives g = 14.2143, so entry 14 weighs 0.7857 and
    // entry 15 weighs 0.2143.
    const double f = g - j;
    return table[static_cast<size_t> (j)] * (1.0 - f) + table[static_cast<size_t> (j) + 1] * f;
}
} // namespace

const std::vector<double>& AmberStage::positiveCurve()
{
    static const std::vector<double> table = buildCurve (0.007558, 0.142289, 0.554999, positiveLimit);
    return table;
}

const std::vector<double>& AmberStage::negativeCurve()
{
    static const std::vector<double> table = buildCurve (0.007558, 0.142383, 0.555726, negativeLimit);
    return table;
}

double AmberStage::curve (double y) noexcept
{
    // Both tables hold positive values, so the negative side is looked up by magnitude and
    // negated.
    return y >= 0.0 ? readCurve (positiveCurve(), y, positiveLimit) : -readCurve (negativeCurve(), -y, negativeLimit);
}

AmberStage::AmberStage (juce::RangedAudioParameter& outputVolParam, juce::RangedAudioParameter& driveParam, const orv::AudioBuffer& driveMod)
    : outputVol (outputVolParam), drive (driveParam), driveModIn (driveMod)
{
    // Touching both tables here builds them now; otherwise the first curve call inside process
    // would allocate them.
    positiveCurve();
    negativeCurve();
    // Gives a[0] a nonzero value even before prepare, because process divides by it.
    coefficients (44100.0, a, b);
}

void AmberStage::coefficients (double sampleRate, double (&a)[5], double (&b)[5]) noexcept
{
    int rate = static_cast<int> (sampleRate);
    // Rates below 2 become 1 and rates above 192000 are held there, so the polynomials below never
    // see zero or a negative rate.
    rate = rate < 2 ? 1 : (rate > 192000 ? 192000 : rate);
    const double F = rate, F2 = F * F, F3 = F2 * F, F4 = F3 * F;
    a[0] = 1.86957288162412e-19 * F4 + 6.82010407286301e-17 * F3 + 4.53454013961264e-15 * F2 + 6.51104139918237e-14 * F + 4.73642640396319e-17;
    a[1] = -7.47829152649647e-19 * F4 - 1.3640208145726e-16 * F3 + 1.30220827983647e-13 * F + 1.89457056158527e-16;
    a[2] = 1.12174372897447e-18 * F4 - 9.06908027922528e-15 * F2 + 2.84185584237791e-16;
    a[3] = -7.47829152649647e-19 * F4 + 1.3640208145726e-16 * F3 - 1.30220827983647e-13 * F + 1.89457056158527e-16;
    a[4] = 1.86957288162412e-19 * F4 - 6.82010407286301e-17 * F3 + 4.53454013961264e-15 * F2 - 6.51104139918237e-14 * F + 4.73642640396319e-17;
    b[0] = F * (-6.57377333665727e-19 * F3 - 4.01607201070155e-17 * F2 - 4.37865590304316e-21 * F + 1.22291757237028e-24);
    b[1] = F * (2.62950933466291e-18 * F3 + 8.03214402140309e-17 * F2 + 2.44583514474056e-24);
    b[2] = F * (-3.94426400199436e-18 * F3 + 8.75731180608631e-21 * F);
    b[3] = F * (2.62950933466291e-18 * F3 - 8.03214402140309e-17 * F2 - 2.44583514474056e-24);
    b[4] = F * (-6.57377333665727e-19 * F3 + 4.01607201070155e-17 * F2 - 4.37865590304316e-21 * F - 1.22291757237028e-24);
}

void AmberStage::prepare (double sampleRate) noexcept
{
    coefficients (sampleRate, a, b);
    driveState = levelState = 0.0;
    w1 = w2 = w3 = w4 = 0.0;
}

void AmberStage::process (float* samples, int numSamples) noexcept
{
    // Drive and modulation are read once per block, the latter from its first sample. Drive 0.5
    // with modulation 0.4 gives u = 0.7 and a target of 56.
    const double u = juce::jlimit (0.0, 1.0, static_cast<double> (drive.getValue()) + 0.5 * driveModIn.getSample (0, 0));
    const double driveTarget = 80.0 * u;
    const double levelTarget = 1.2 * outputVol.getValue();
    const double inverseA0 = 1.0 / a[0];

    for (int i = 0; i < numSamples; ++i)
    {
        driveState = 0.999 * driveState + 0.001 * driveTarget;
        levelState = 0.999 * levelState + 0.001 * levelTarget;
        const double d = driveState, x = 2.0 * samples[i], ax = std::abs (x);
        // With d at 0 or more the denominator stays positive, since x * x - ax + 1 is at least
        // 0.75. At x = 1 the result is levelState / sqrt (d + 1): the full level at d = 0, a ninth
        // of it at d = 80.
        const double q = (d + ax) * levelState * x / (((d - 1.0) * ax + x * x + 1.0) * std::sqrt (d + 1.0));

        // One history w serves both the feedback and the output sum. The coefficients are
        // unnormalised, so each sum is scaled by 1 / a[0].
        const double w = q - (a[1] * w1 + a[2] * w2 + a[3] * w3 + a[4] * w4) * inverseA0;
        const double y = (b[0] * w + b[1] * w1 + b[2] * w2 + b[3] * w3 + b[4] * w4) * inverseA0;
        // Shift from the oldest value down, or w1 would overwrite the whole history.
        w4 = w3;
        w3 = w2;
        w2 = w1;
        w1 = w;

        // The level acts twice, ahead of the filter in q and again here, so it also changes how
        // far the curve is driven.
        samples[i] = static_cast<float> (curve (y) * levelState);
    }
}
