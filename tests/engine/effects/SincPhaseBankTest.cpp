/*
 * Checks that sinc conversion with exact integer phase positions and stored weights agrees with
 * plain conversion, which carries a running double phase. Both paths get the same samples through
 * separate rings, and their output counts, values and phases are compared, first for a single
 * conversion and then for the full trip to the model rate and back. Further tests cover which rate
 * pairs a bank accepts and that processing allocates no memory, even when the host rate changes
 * midway. The inputs are deterministic, so a failure repeats at the same sample index.
 */
#include "engine/effects/SincResampler.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace orvdsp;

namespace
{
// The table and the larger resampler objects live on the heap, which keeps them off the test's
// stack.
std::unique_ptr<SincTable> makeTable()
{
    auto table = std::make_unique<SincTable>();
    fillSincTable (*table);
    return table;
}

double testSignal (int j)
{
    // The unit click on every 97th sample adds wideband content, so a wrong weight shows up that
    // two smooth waves alone could hide.
    return std::sin (0.37 * j) + 0.3 * std::cos (0.011 * j) + (j % 97 == 0 ? 1.0 : 0.0);
}

/** The straightforward round trip: plain resampleSinc with running double phases. */
struct PlainRoundTrip
{
    SampleRing input, up, down, output;
    double upPhase = 0.0, downPhase = 0.0;

    template <typename Circuit>
    double process (const SincTable& table, double x, double hostRate, double modelRate, Circuit&& circuit)
    {
        // One host sample may yield too few model samples to complete an output. The same x is
        // then fed again, up to maxFeeds times, and 0 is returned if there is still no output.
        for (int feed = 0; feed < SincResampler::maxFeeds; ++feed)
        {
            input.write (x);
            const int n = resampleSinc (table, input, up, upPhase, 1, modelRate / hostRate);
            for (int i = 0; i < n; ++i)
                down.write (circuit (up.read()));
            // Converts everything the circuit has just produced. downPhase carries the fractional
            // position over to the next call, so uneven batches of model samples still give evenly
            // spaced outputs.
            resampleSinc (table, down, output, downPhase, down.available(), hostRate / modelRate);
            if (output.hasSample())
                return output.read();
        }
        return 0.0;
    }
};
} // namespace

struct PhasedCase
{
    // The start phase may exceed one input sample when converting down: at 192 kHz to 44.1 kHz
    // there are 147 phases, so 450.7 units lie about 3.07 input samples ahead.
    double inRate, outRate, startPhaseUnits; // start phase in units of 1 / phases
};

class SincPhaseBankConversion : public ::testing::TestWithParam<PhasedCase>
{
};

// Exact positions and once-computed weights must give the plain conversion's output,
// also from a start phase between two phase units (carried as the bank's offset).
TEST_P (SincPhaseBankConversion, MatchesThePlainConversion)
{
    const auto c = GetParam();
    const auto table = makeTable();
    auto bank = std::make_unique<SincPhaseBank>();
    // The first setUp is only needed to learn the number of phases, which depends on the rates;
    // the second one repeats it with the offset expressed in that unit.
    ASSERT_TRUE (bank->setUp (*table, c.inRate, c.outRate));
    const double unit = 1.0 / bank->phases;
    const double whole = std::floor (c.startPhaseUnits);
    // The start phase splits into a whole position and a constant remainder. For 311.4 at 44.1 to
    // 192 kHz, with 640 phases, position starts at 311 and the offset is 0.4 / 640 = 0.000625.
    ASSERT_TRUE (bank->setUp (*table, c.inRate, c.outRate, (c.startPhaseUnits - whole) * unit));

    SampleRing inA, outA, inB, outB;
    double phase = c.startPhaseUnits * unit;
    int position = (int) whole;

    for (int j = 0; j < 4000; ++j)
    {
        inA.write (testSignal (j));
        inB.write (testSignal (j));
        const int count = 1 + j % 3; // blocks of 1 to 3 samples
        // Both input rings receive the same writes and are consumed in equal blocks, so checking
        // inA covers inB as well.
        if (inA.available() < count)
            continue;
        const int nA = resampleSinc (*table, inA, outA, phase, count, c.outRate / c.inRate);
        const int nB = resampleSincPhased (*table, inB, outB, position, count, *bank);
        // The counts must agree before the values are read, because the loop takes nA samples from
        // both rings.
        ASSERT_EQ (nA, nB) << j;
        for (int k = 0; k < nA; ++k)
            ASSERT_NEAR (outA.read(), outB.read(), 1e-11) << j;
        // The running phase gathers rounding error while the integer position does not, hence a
        // tolerance instead of equality. This also catches a position that drifts while the
        // outputs still look close.
        ASSERT_NEAR (phase, position * unit + bank->offset, 1e-9) << j;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, SincPhaseBankConversion,
                          ::testing::Values (PhasedCase { 44100.0, 192000.0, 0.0 },
                                             PhasedCase { 48000.0, 192000.0, 0.0 },
                                             PhasedCase { 96000.0, 192000.0, 0.0 },
                                             PhasedCase { 88200.0, 192000.0, 0.0 },
                                             PhasedCase { 192000.0, 44100.0, 0.0 },
                                             PhasedCase { 192000.0, 48000.0, 0.0 },
                                             PhasedCase { 192000.0, 88200.0, 0.0 },
                                             PhasedCase { 384000.0, 44100.0, 0.0 },
                                             PhasedCase { 22050.0, 192000.0, 0.0 },
                                             PhasedCase { 44100.0, 192000.0, 311.4 },
                                             PhasedCase { 192000.0, 44100.0, 450.7 }));

TEST (SincPhaseBank, SetUpRefusesRatesItCannotHold)
{
    const auto table = makeTable();
    auto bank = std::make_unique<SincPhaseBank>();

    struct Case
    {
        double inRate, outRate, offset;
        bool usable;
    };
    const Case cases[] = {
        { 44100.0, 192000.0, 0.0, true },
        { 192000.0, 44100.0, 0.0, true },
        { 44100.5, 192000.0, 0.0, false },  // not a whole rate
        { 22050.0, 192000.0, 0.0, true },   // 1280 positions of 12 taps
        { 44100.0, 384000.0, 0.0, true },
        { 384000.0, 44100.0, 0.0, true },   // 147 positions of 106 taps
        { 11025.0, 192000.0, 0.0, false },  // 2560 positions per input sample
        { 192000.0, 1000.0, 0.0, false },   // kernel far longer than a position holds
        { 48000.0, 192000.0, 0.3, false },  // offset beyond one phase unit (1 / 4)
        { 48000.0, 192000.0, 0.2, true },
        { 0.0, 192000.0, 0.0, false },
    };
    // One bank goes through all the cases, so a refused setUp that follows a successful one must
    // also clear the usable state left behind.
    for (const auto& c : cases)
    {
        EXPECT_EQ (bank->setUp (*table, c.inRate, c.outRate, c.offset), c.usable) << c.inRate << " -> " << c.outRate;
        EXPECT_EQ (bank->isUsable(), c.usable);
    }
}

// The resampler's round trip against the straightforward one, at rates that use the
// banks and at one that cannot (11.025 kHz), including host- and model-rate changes
// mid-stream (runs of { host rate, model rate }).
TEST (SincPhaseBank, RoundTripMatchesThePlainRoundTrip)
{
    const auto table = makeTable();
    using Run = std::vector<std::pair<double, double>>;
    const std::vector<Run> runs { { { 44100.0, 192000.0 } }, { { 48000.0, 192000.0 } }, { { 96000.0, 192000.0 } },
                                  { { 22050.0, 192000.0 } }, { { 11025.0, 192000.0 } }, { { 44100.0, 384000.0 } },
                                  { { 44100.0, 192000.0 }, { 48000.0, 192000.0 }, { 11025.0, 192000.0 }, { 44100.0, 192000.0 } },
                                  { { 48000.0, 192000.0 }, { 48000.0, 96000.0 }, { 48000.0, 384000.0 }, { 44100.0, 96000.0 } } };
    for (const auto& rates : runs)
    {
        auto resampler = std::make_unique<SincResampler>();
        auto plain = std::make_unique<PlainRoundTrip>();
        double worst = 0.0;
        // j runs on across rate changes, so the signal stays continuous and each new rate pair
        // starts from the history and phases the previous one left.
        int j = 0;
        for (const auto& [hostRate, modelRate] : rates)
        {
            for (int n = 0; n < 3000; ++n, ++j)
            {
                const double x = testSignal (j);
                // tanh has no memory, so the same circuit can serve both paths without one
                // affecting the other, while its harmonics exercise the conversion back down.
                const auto circuit = [] (double s) { return std::tanh (2.0 * s); };
                const double a = resampler->process (*table, x, hostRate, modelRate, circuit);
                const double b = plain->process (*table, x, hostRate, modelRate, circuit);
                worst = std::max (worst, std::abs (a - b));
            }
            // Checked after each rate pair: a phase lost when switching between bank and plain
            // conversion is then reported with the pair that caused it.
            EXPECT_NEAR (resampler->upPhase, plain->upPhase, 1e-9) << hostRate << " -> " << modelRate;
            EXPECT_NEAR (resampler->downPhase, plain->downPhase, 1e-9) << hostRate << " -> " << modelRate;
        }
        EXPECT_LT (worst, 1e-11) << rates.front().first << " (" << rates.size() << " rate pairs)";
    }
}

TEST (SincPhaseBank, FirstVisitsOfEveryPositionAllocateNothing)
{
    const auto table = makeTable();
    auto resampler = std::make_unique<SincResampler>();
    double sum = 0.0;
    // Armed only after the table and resampler exist, since creating them allocates. The switch to
    // 88.2 kHz at sample 1000 happens while armed, so preparing for new rates is counted too.
    AllocationCounter::ScopedArm arm;
    // At 44.1 kHz, 147 input samples span 640 outputs and thus every upward position once; 1000
    // samples per rate are ample for a first visit to each.
    for (int n = 0; n < 2000; ++n)
        sum += resampler->process (*table, testSignal (n), n < 1000 ? 44100.0 : 88200.0, 192000.0, [] (double s) { return s; });
    EXPECT_EQ (arm.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
