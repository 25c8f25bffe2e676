/*
 * Tests the windowed sinc table, the single conversion built on it and the round trip through a
 * 192 kHz model rate. The table is compared with an independently computed window, the conversions
 * with sines evaluated at the delayed time, and edge cases with impulses whose results can be
 * worked out by hand. Conversions keep their state in the sample rings and a phase variable, so
 * each test starts with fresh ones and carries them through its whole loop. The remaining checks
 * compare cached with uncached weights and count allocations.
 */
#include "engine/effects/SincResampler.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace orvdsp;

namespace
{
constexpr double pi = 3.14159265358979323846;

std::unique_ptr<SincTable> makeTable()
{
    auto table = std::make_unique<SincTable>();
    fillSincTable (*table);
    return table;
}

// Independent reference: sinc times a Kaiser window of shape 6 built on the exact I0.
double referenceEntry (int i)
{
    // 512 entries span one zero crossing and 3072 span all six. Entry 256 thus has t = 0.5 and a
    // sinc of 2 / pi, about 0.637, before windowing. Beyond 3072 the square root would turn NaN,
    // so i must stay within the table.
    const double t = i / 512.0;
    // Entry 0 needs its own case because the formula would divide zero by zero there.
    const double sinc = i == 0 ? 1.0 : std::sin (pi * t) / (pi * t);
    const double r = i / 3072.0;
    return sinc * std::cyl_bessel_i (0.0, 6.0 * std::sqrt (1.0 - r * r)) / std::cyl_bessel_i (0.0, 6.0);
}
} // namespace

TEST (SincResampler, TableIsAKaiserWindowedSincEndingAtZero)
{
    const auto table = makeTable();
    EXPECT_DOUBLE_EQ ((*table)[0], 1.0);
    for (int i : { 1, 100, 256, 700, 1500, 2303, 3000, 3071 })
        EXPECT_NEAR ((*table)[(size_t) i], referenceEntry (i), 1e-6) << "entry " << i;

    // Zero crossings every 512 entries, and the entry past the end is exactly 0.
    for (int crossing = 1; crossing < 6; ++crossing)
        EXPECT_NEAR ((*table)[(size_t) (512 * crossing)], 0.0, 1e-10) << "crossing " << crossing;
    // Interpolation at the last regular entry reads this one as its upper neighbour, so it has to
    // exist and be zero.
    EXPECT_EQ ((*table)[(size_t) sincTableSize], 0.0);
}

// Converting a slow sine must reproduce it, delayed by the kernel's zero crossings on
// the input side, with the expected number of outputs.
struct ConversionCase
{
    // The delay is six zero crossings, stretched when converting down and rounded up to whole
    // input samples: 6 * 192000 / 44100 = 26.1 gives 27.
    double inRate, outRate, delayInInputSamples;
};

class SincResamplerConversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P (SincResamplerConversion, ReproducesADelayedSine)
{
    const auto c = GetParam();
    const auto table = makeTable();
    const double ratio = c.outRate / c.inRate;
    const double hz = 300.0;

    SampleRing in, out;
    double phase = 0.0;
    int produced = 0;
    double worst = 0.0;
    const int inputs = 4000;

    for (int j = 0; j < inputs; ++j)
    {
        in.write (std::sin (2.0 * pi * hz * j / c.inRate));
        const int n = resampleSinc (*table, in, out, phase, 1, ratio);
        for (int k = 0; k < n; ++k, ++produced)
        {
            const double y = out.read();
            // Output m lies at input time m / ratio minus the delay. From 48 to 192 kHz, output
            // 100 is at 100 / 4 - 6 = 19.
            const double inputTime = produced / ratio - c.delayInInputSamples;
            // Early outputs are skipped because their kernel still reaches back to before the
            // first input, where the sine was not running.
            if (inputTime > 100.0)
                worst = std::max (worst, std::abs (y - std::sin (2.0 * pi * hz * inputTime / c.inRate)));
        }
    }

    EXPECT_LT (worst, 2e-3);
    // The last output may fall just inside or outside the final input sample, so the count can
    // differ by one.
    EXPECT_NEAR ((double) produced, inputs * ratio, 1.0);
}

TEST_P (SincResamplerConversion, CachedKernelWeightsGiveTheSameOutput)
{
    const auto c = GetParam();
    const auto table = makeTable();
    const double ratio = c.outRate / c.inRate;
    // One cache serves the whole run, so weights stored at one phase are tested again whenever
    // that phase returns.
    auto cache = std::make_unique<SincKernelCache>();
    SampleRing inA, outA, inB, outB;
    double phaseA = 0.0, phaseB = 0.0;

    for (int j = 0; j < 3000; ++j)
    {
        const double x = std::sin (0.37 * j) + 0.3 * std::cos (0.011 * j);
        inA.write (x);
        inB.write (x);
        const int count = 1 + j % 3; // blocks of 1 to 3 samples
        // A block is converted only when enough input is waiting; inA and inB are filled and
        // drained alike, so one check is enough.
        if (inA.available() < count)
            continue;
        const int nA = resampleSinc (*table, inA, outA, phaseA, count, ratio);
        const int nB = resampleSinc (*table, inB, outB, phaseB, count, ratio, *cache);
        ASSERT_EQ (nA, nB);
        for (int k = 0; k < nA; ++k)
            ASSERT_NEAR (outA.read(), outB.read(), 1e-13) << j;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, SincResamplerConversion,
                          ::testing::Values (ConversionCase { 44100.0, 192000.0, 6.0 },
                                             ConversionCase { 48000.0, 192000.0, 6.0 },
                                             ConversionCase { 96000.0, 192000.0, 6.0 },
                                             ConversionCase { 192000.0, 44100.0, 27.0 },
                                             ConversionCase { 192000.0, 48000.0, 24.0 },
                                             ConversionCase { 192000.0, 96000.0, 12.0 }));

TEST (SincResampler, ConvertingDownStretchesTheKernelAndScalesByTheRatio)
{
    // A unit impulse at 192 kHz converted to 48 kHz: the output centred on it is
    // K(0) x ratio = 0.25, and the kernel spans 24 input samples on each side.
    const auto table = makeTable();
    SampleRing in, out;
    double phase = 0.0;
    in.write (1.0);
    for (int i = 0; i < 47; ++i)
        in.write (0.0);
    // The 48 inputs make exactly 12 output steps of 4, so everything is consumed and the phase
    // ends at 0 with no remainder. The factor 0.25 offsets the stretched kernel covering four
    // times as many samples, which would otherwise raise the level fourfold.
    const int n = resampleSinc (*table, in, out, phase, 48, 0.25);
    ASSERT_EQ (n, 12);
    std::vector<double> y;
    while (out.hasSample())
        y.push_back (out.read());
    // Output m sits at input time 4 m - 24; the impulse (time 0) is output 6.
    EXPECT_DOUBLE_EQ (y[6], 0.25);
    EXPECT_NEAR (y[5], 0.0, 1e-12); // 4 input samples away: a zero crossing of the stretched kernel
    EXPECT_EQ (in.readPos, 48);
    EXPECT_DOUBLE_EQ (phase, 0.0);
}

TEST (SincResampler, KernelPositionOnTheLastEntryInterpolatesTowardZero)
{
    SincTable ones;
    // With all weights at 1 except the final 0, the output directly shows the interpolation
    // fraction at the end of the table.
    ones.fill (1.0);
    ones[(size_t) sincTableSize] = 0.0;

    // Ratio 1: step 512; with phase 511.5 / 512 the left wing's last tap lands at 3071.5,
    // ring index -11.
    SampleRing in, out;
    // The left wing reads table positions 511.5 + 512 k for k = 0 to 5, and the last is 3071.5,
    // halfway between 1 and 0. Only that tap meets a non-zero sample, so the result is 0.5. The
    // mask wraps the negative index into the ring.
    in.items[(size_t) (-11 & SampleRing::mask)] = 1.0;
    in.writePos = 1;
    // Just under one whole sample, so the single available input still yields one output.
    double phase = 511.5 / 512.0;
    ASSERT_EQ (resampleSinc (ones, in, out, phase, 1, 1.0), 1);
    EXPECT_DOUBLE_EQ (out.read(), 0.5);
}

struct RoundTripCase
{
    // The delay is in host samples: 6 on the way up plus the downward delay converted from model
    // samples. At 48 kHz that is 6 + 24 / 4 = 12, at 96 kHz 6 + 12 / 2 = 12.
    double hostRate, delay;
};

class SincResamplerRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P (SincResamplerRoundTrip, SineThrough192kHzMatchesTheDelayedInput)
{
    const auto c = GetParam();
    const auto table = makeTable();
    auto owned = std::make_unique<SincResampler>();
    auto& resampler = *owned;
    double worst = 0.0;
    int modelSamples = 0;
    // A tenth of a second at any host rate, so the circuit should run about 19200 times in each
    // case.
    const int length = (int) c.hostRate / 10;
    std::vector<double> outputs ((size_t) length);

    for (int n = 0; n < length; ++n)
    {
        const double x = std::sin (2.0 * pi * 1000.0 * n / c.hostRate);
        outputs[(size_t) n] = resampler.process (*table, x, c.hostRate, 192000.0, [&] (double s) { ++modelSamples; return s; });
    }

    // The first 200 outputs are left out, as they still contain the start-up from silence.
    for (int n = 200; n < length; ++n)
        worst = std::max (worst, std::abs (outputs[(size_t) n] - std::sin (2.0 * pi * 1000.0 * (n - c.delay) / c.hostRate)));

    EXPECT_LT (worst, 2e-3);
    EXPECT_NEAR (modelSamples, length * 192000.0 / c.hostRate, 2.0);
}

INSTANTIATE_TEST_SUITE_P (HostRates, SincResamplerRoundTrip,
                          ::testing::Values (RoundTripCase { 48000.0, 12.0 },
                                             RoundTripCase { 96000.0, 12.0 },
                                             RoundTripCase { 44100.0, 6.0 + 27.0 * 44100.0 / 192000.0 }));

TEST (SincResampler, RoundTripAllocatesNothing)
{
    const auto table = makeTable();
    auto resampler = std::make_unique<SincResampler>();
    double sum = 0.0;
    // Counting starts after the table and resampler are built, so it covers processing alone,
    // including the very first call.
    AllocationCounter::ScopedArm arm;
    for (int n = 0; n < 4410; ++n)
        sum += resampler->process (*table, std::sin (n * 0.1), 44100.0, 192000.0, [] (double s) { return 2.0 * s; });
    EXPECT_EQ (arm.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
