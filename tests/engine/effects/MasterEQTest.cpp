/*
 * Drives the five-channel equaliser through a test graph and compares its output with known gains,
 * with its own input, or with JUCE filters given the same coefficients. MasterEQRig owns the graph
 * and the signal driver; a test sets parameters through settle(), attaches input functions of the
 * stream position, then runs a number of samples. Stream position and filter memory carry on from
 * one run to the next, so expected signals have to be computed from the same position. Exact
 * comparisons also need the same block boundaries on both sides.
 */
#include "engine/effects/MasterEQ.h"
#include "shared/dsp/CpuFeatures.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

namespace
{
// Takes the absolute stream index, so a test can work out afterwards exactly what the module was
// fed.
float sineAt (double hz, double rate, juce::int64 i, float amplitude = 0.5f)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
}

struct MasterEQRig
{
    // The body runs after the members below are built, so the module already exists when it is
    // prepared. 64 is the block length given to prepare, and shorter blocks are run too.
    explicit MasterEQRig (double rate = 48000.0) : rate (rate) { eq.prepare (rate, 64); }

    /** Sets parameters, then snaps the gain smoothers as a graph reset does. */
    void settle (std::initializer_list<std::pair<const char*, float>> values)
    {
        // Keeps the value the parameter really took, which may differ from the one asked for;
        // reference filters have to be designed from it.
        for (const auto& [name, value] : values)
            actual[name] = driver.setParameter (name, value);
        eq.reset();
    }

    /** Gain in dB of a steady sine at hz through channel `port`. */
    double sineGainDb (double hz, const char* port = "in0")
    {
        driver.setInput (port, [=] (juce::int64 i) { return sineAt (hz, rate, i); });
        const auto s = driver.run (24000);
        const auto in = juce::String (port).replace ("in", "out");
        std::vector<float> input (24000);
        // After the run the position stands at its end, so going back 24000 gives the index of the
        // first sample, even if the rig has run before.
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = sineAt (hz, rate, (juce::int64) (driver.position - 24000 + (juce::int64) i));
        return TestSignals::gainDb (input, s.at (in), 12000);
    }

    double rate;
    GraphTestProcessor engine;
    // Refers into engine, and the driver below uses both, so these three members must keep their
    // order.
    orv::MasterEQ& eq = engine.module<orv::MasterEQ> ("master2-master0-MasterEQ1");
    ModuleSignalDriver driver { engine, eq };
    std::map<juce::String, float> actual;
};

// Each channel gets its own pair of tones, 40 and 3000 Hz on the first and 200 and 600 Hz on the
// fifth, so swapped or mixed channels would show.
void feedAllFive (ModuleSignalDriver& driver, double rate)
{
    // The input functions run later, after this loop has ended, so they must hold c and rate by
    // value.
    for (int c = 0; c < 5; ++c)
        driver.setInput ("in" + juce::String (c), [=] (juce::int64 i) { return sineAt (40.0 * (c + 1), rate, i) + sineAt (3000.0 / (c + 1), rate, i, 0.2f); });
}
} // namespace

TEST (MasterEQ, AllBandsOffPassFiveChannelsAndLevelsAndModInputsChangeNothing)
{
    MasterEQRig rig;
    // The gains and the type are set to values that would be audible, so the exact comparison
    // below shows that a switched-off band leaves no trace.
    rig.settle ({ { "on_1", 0.0f }, { "on_2", 0.0f }, { "on_3", 0.0f }, { "gain_1", -20.0f }, { "type_2", 1.0f }, { "gain_2", 3.0f } });
    feedAllFive (rig.driver, rig.rate);
    auto s = rig.driver.run (4096);
    for (int c = 0; c < 5; ++c)
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_EQ (s["out" + juce::String (c)][i], sineAt (40.0 * (c + 1), rig.rate, (juce::int64) i) + sineAt (3000.0 / (c + 1), rig.rate, (juce::int64) i, 0.2f));

    // With the bands on, the level parameters and every modulation input are ignored.
    MasterEQRig a, b;
    for (auto* r : { &a, &b })
    {
        r->settle ({ { "on_2", 1.0f }, { "type_2", 1.0f }, { "gain_2", -9.0f }, { "freq_2", 300.0f }, { "type_1", 1.0f } });
        feedAllFive (r->driver, r->rate);
    }
    // Changes b before either rig has run, so the extra reset cannot make their filter memories
    // differ.
    b.settle ({ { "subLevel", 0.9f }, { "bassLevel", -30.0f }, { "harmonicsLevel", -3.0f } });
    for (const char* port : { "freq_1ModIn", "gain_1ModIn", "freq_2ModIn", "q_2ModIn", "freq_3ModIn", "q_3ModIn" })
        b.driver.setConstantInput (port, 0.7f);
    // Compares the full set of output streams sample by sample, without tolerance.
    EXPECT_EQ (a.driver.run (4096), b.driver.run (4096));
}

// One band setting and the gain expected at one frequency. Type numbers are counted per band: type
// 1 on band 2 is a peak, while on bands 1 and 3 it is a filter whose gain at its own frequency
// equals q, so q = 2 gives 6.02 dB and q = 0.5 gives -6.02 dB.
struct ShapeCase
{
    std::vector<std::pair<const char*, float>> settings;
    double testHz;
    double expectedDb;
    double toleranceDb;
};

class MasterEQShapes : public ::testing::TestWithParam<ShapeCase>
{
};

// The cases measure a cut at its own frequency or an octave beyond, and a shelf well inside its
// flat part, where the full gain should have been reached.
TEST_P (MasterEQShapes, BandShapesHaveTheirGainsAtTheTestFrequency)
{
    const auto& c = GetParam();
    MasterEQRig rig;
    // Only the band under test is on unless the case says otherwise.
    rig.settle ({ { "on_1", 0.0f }, { "on_2", 0.0f }, { "on_3", 0.0f } });
    for (const auto& [name, value] : c.settings)
        rig.actual[name] = rig.driver.setParameter (name, value);
    // Without this the gain set just above would still be gliding from its earlier value during
    // the measurement.
    rig.eq.reset();
    EXPECT_NEAR (rig.sineGainDb (c.testHz), c.expectedDb, c.toleranceDb);
}

// Two Butterworth sections are 3 dB down each at the band frequency (6 dB in all) and
// about 24.6 dB down an octave beyond (a little more towards half the rate); q plays
// no part in them.
INSTANTIATE_TEST_SUITE_P (
    MasterEQ, MasterEQShapes,
    ::testing::Values (ShapeCase { { { "on_1", 1 }, { "type_1", 2 }, { "freq_1", 100 }, { "q_1", 5 } }, 100.0, -6.02, 0.05 },
                       ShapeCase { { { "on_1", 1 }, { "type_1", 2 }, { "freq_1", 100 }, { "q_1", 0.1f } }, 50.0, -24.6, 0.3 },
                       ShapeCase { { { "on_3", 1 }, { "type_3", 2 }, { "freq_3", 2000 }, { "q_3", 5 } }, 2000.0, -6.02, 0.05 },
                       ShapeCase { { { "on_3", 1 }, { "type_3", 2 }, { "freq_3", 2000 } }, 4000.0, -25.2, 0.3 },
                       ShapeCase { { { "on_1", 1 }, { "type_1", 0 }, { "freq_1", 100 } }, 100.0, -3.01, 0.05 },
                       ShapeCase { { { "on_3", 1 }, { "type_3", 0 }, { "freq_3", 1000 } }, 1000.0, -3.01, 0.05 },
                       ShapeCase { { { "on_1", 1 }, { "type_1", 1 }, { "freq_1", 100 }, { "q_1", 2 } }, 100.0, 6.02, 0.05 },
                       ShapeCase { { { "on_3", 1 }, { "type_3", 1 }, { "freq_3", 1000 }, { "q_3", 0.5f } }, 1000.0, -6.02, 0.05 },
                       ShapeCase { { { "on_2", 1 }, { "type_2", 1 }, { "freq_2", 1000 }, { "q_2", 1 }, { "gain_2", -12 } }, 1000.0, -12.0, 0.05 },
                       ShapeCase { { { "on_2", 1 }, { "type_2", 0 }, { "freq_2", 1000 }, { "q_2", 0.7f }, { "gain_2", 3 } }, 60.0, 3.0, 0.1 },
                       ShapeCase { { { "on_2", 1 }, { "type_2", 2 }, { "freq_2", 500 }, { "q_2", 0.7f }, { "gain_2", -10 } }, 10000.0, -10.0, 0.1 },
                       ShapeCase { { { "on_1", 1 }, { "type_1", 3 }, { "freq_1", 200 }, { "q_1", 0.7f }, { "gain_1", -18 } }, 25.0, -18.0, 0.3 },
                       ShapeCase { { { "on_3", 1 }, { "type_3", 3 }, { "freq_3", 300 }, { "q_3", 0.7f }, { "gain_3", 2 } }, 8000.0, 2.0, 0.1 }));

// A fourth-order high-pass at 100 Hz lets through 1 / (1 + (100 / 30)^4) = 0.008 of a 30 Hz tone,
// so a peak near 0.004 is expected and the limit of 0.01 leaves room for the settling filter.
TEST (MasterEQ, SubPathOnIn4IsEqualisedLikeTheOtherChannels)
{
    MasterEQRig rig;
    rig.settle ({ { "on_1", 1.0f }, { "type_1", 2.0f }, { "freq_1", 100.0f }, { "on_3", 0.0f } });
    for (const char* port : { "in0", "in4" })
        rig.driver.setInput (port, [&] (juce::int64 i) { return sineAt (30.0, rig.rate, i); });
    auto s = rig.driver.run (24000);
    EXPECT_EQ (s["out0"], s["out4"]);
    EXPECT_LT (SignalMeasures::peak (s["out4"], 12000), 0.5f * 0.02f); // more than 34 dB down
}

TEST (MasterEQ, GainChangeArrivesOneBlockLateAndGlidesOverThirtySevenBlocks)
{
    MasterEQRig rig;
    rig.settle ({ { "on_1", 0.0f }, { "on_3", 0.0f }, { "on_2", 1.0f }, { "type_2", 1.0f }, { "freq_2", 1000.0f }, { "q_2", 1.0f }, { "gain_2", 0.0f } });
    auto input = [&] (juce::int64 i) { return sineAt (1000.0, rig.rate, i); };
    rig.driver.setInput ("in0", input);
    // Set without a reset, unlike the values in settle(), so the module has to glide to it.
    const float target = rig.driver.setParameter ("gain_2", -12.0f);
    ASSERT_EQ (target, -12.0f);
    const auto out = rig.driver.run (64 * 50)["out0"];

    // The same peak filter with the gain of each block: 0 dB first, then -12/37 dB more per block.
    juce::dsp::IIR::Filter<float> reference;
    reference.prepare ({ rig.rate, 64, 1 });
    const float freq = rig.actual["freq_2"], q = rig.actual["q_2"];
    for (int block = 0; block < 50; ++block)
    {
        // Both values are negative, so jmax stops the ramp at the target: block 0 has 0 dB, block
        // 10 has -3.24 dB, and from block 37 on it stays at -12 dB.
        const float db = juce::jmax (target, (float) block * target / 37.0f);
        *reference.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (rig.rate, freq, q, juce::Decibels::decibelsToGain (db));
        for (int i = 0; i < 64; ++i)
        {
            const auto n = block * 64 + i;
            ASSERT_NEAR (out[(size_t) n], reference.processSample (input (n)), 1e-5f) << "block " << block;
        }
    }
    // The new coefficients of a glide must be worked out without allocating during processing.
    EXPECT_EQ (rig.driver.processAllocations, 0u);
}

TEST (MasterEQ, ChangingABandsOrderRestartsItsMemoryFromZero)
{
    MasterEQRig rig;
    rig.settle ({ { "on_1", 1.0f }, { "type_1", 3.0f }, { "gain_1", -12.0f }, { "freq_1", 150.0f }, { "on_3", 0.0f } });
    // The constant 0.3 leaves the shelf with memory that is clearly not zero when the type
    // changes, so carrying it over would show up in the output.
    auto input = [&] (juce::int64 i) { return sineAt (70.0, rig.rate, i) + 0.3f; };
    rig.driver.setInput ("in1", input);
    rig.driver.run (6400);
    rig.driver.setParameter ("type_1", 0.0f); // "HP-6dB": first order
    const auto after = rig.driver.run (6400)["out1"];

    juce::dsp::IIR::Filter<float> fresh;
    fresh.coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (rig.rate, rig.actual["freq_1"]);
    fresh.prepare ({ rig.rate, 64, 1 });
    // The input goes on from sample 6400, but the reference starts with empty memory there; that
    // is what the module must match.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_NEAR (after[i], fresh.processSample (input ((juce::int64) (6400 + i))), 1e-6f) << i;
    EXPECT_EQ (rig.driver.processAllocations, 0u);
}

// JUCE's decibelsToGain by default turns -100 dB and below into a factor of exactly 0, which -120
// dB reaches. Shelf and peak formulas divide by terms that vanish with it.
TEST (MasterEQ, ShelfAndPeakDesignsSurviveAZeroGainFactor)
{
    for (int shape : { 0, 1, 2 })
    {
        orv::MasterEQ::Band band, unused;
        // The result 2 is expected for each of the three shapes; they need one second-order
        // section and leave the second band object without a job.
        EXPECT_EQ (orv::MasterEQ::updateBandCoefficients (band, unused, 1, shape, 48000.0, 1000.0f, 0.7f, -120.0f), 2);
        // A second-order section holds five coefficients once normalised.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE (std::isfinite (band.state->coefficients[i])) << shape;
        // Treated as -300 dB: the cut side is far down.
        const double cut = band.state->getMagnitudeForFrequency (shape == 2 ? 20000.0 : (shape == 0 ? 10.0 : 1000.0), 48000.0);
        EXPECT_LT (cut, 1e-6) << shape;
    }
}

TEST (MasterEQ, BypassSilencesAllFiveOutputs)
{
    MasterEQRig rig;
    feedAllFive (rig.driver, rig.rate);
    // Runs with signal first, so that the filters hold memory which a bypassed run must not let
    // out.
    rig.driver.run (256);
    auto s = rig.driver.run (256, 64, true);
    for (auto& [port, samples] : s)
        EXPECT_EQ (SignalMeasures::peak (samples), 0.0f) << port;
}

// 20 kHz lies above half of the 32 kHz rate, which is 16 kHz, so the designs have to cope with a
// frequency they cannot reach. The bound of 64 is loose and is there to catch filters that grow
// without limit.
TEST (MasterEQ, OutputStaysFiniteAtEveryRateEvenWithAFrequencyAboveHalfTheRate)
{
    for (double rate : { 32000.0, 44100.0, 48000.0, 96000.0 })
        for (float level : { 0.0f, 1.0f })
        {
            MasterEQRig rig (rate);
            rig.settle ({ { "on_1", 1.0f }, { "type_1", 2.0f }, { "freq_1", 260.0f }, { "on_2", 1.0f }, { "type_2", 1.0f },
                          { "gain_2", 3.0f }, { "q_2", 8.0f }, { "freq_2", 20000.0f }, { "type_3", 1.0f }, { "freq_3", 20000.0f }, { "q_3", 8.0f } });
            // Three samples up and three down give a square wave at a sixth of the rate, with
            // sharp edges. Level 0 covers silence.
            for (int c = 0; c < 5; ++c)
                rig.driver.setInput ("in" + juce::String (c), [level] (juce::int64 i) { return (i / 3) % 2 == 0 ? level : -level; });
            // A block of 37 is shorter than the prepared 64 and does not divide the run evenly, so
            // the last block is shorter still.
            auto s = rig.driver.run (8192, 37);
            for (auto& [port, samples] : s)
            {
                ASSERT_TRUE (SignalMeasures::allFinite (samples)) << port << " " << rate;
                ASSERT_LE (SignalMeasures::peak (samples), 64.0f) << port << " " << rate;
            }
            EXPECT_EQ (rig.driver.processAllocations, 0u);
        }
}

TEST (MasterEQ, OwnSectionLoopMatchesJuceFilterChainsExactly)
{
    // Band settings covering first-, second- and fourth-order designs, a switched-off
    // band (its sections keep running) and odd block lengths.
    struct Case
    {
        float type1, type2, type3, on2;
        int block;
    };
    // Type 2 on bands 1 and 3 uses both sections of the band, type 0 there is first order, and the
    // second case switches band 2 off.
    for (const auto& t : { Case { 2.0f, 1.0f, 2.0f, 1.0f, 64 }, Case { 0.0f, 0.0f, 1.0f, 0.0f, 37 }, Case { 3.0f, 2.0f, 0.0f, 1.0f, 7 } })
    {
        MasterEQRig rig;
        rig.settle ({ { "on_1", 1.0f }, { "type_1", t.type1 }, { "freq_1", 60.0f }, { "q_1", 0.9f }, { "gain_1", -6.0f },
                      { "on_2", t.on2 }, { "type_2", t.type2 }, { "freq_2", 700.0f }, { "q_2", 2.0f }, { "gain_2", 5.0f },
                      { "on_3", 1.0f }, { "type_3", t.type3 }, { "freq_3", 5000.0f }, { "q_3", 0.7f }, { "gain_3", -3.0f } });
        feedAllFive (rig.driver, rig.rate);
        auto s = rig.driver.run (3000, t.block);

        using Chain = orv::MasterEQ::Chain;
        std::array<Chain, 5> reference;
        // Band 2 has a single place in the chain, so this takes the second section that
        // updateBandCoefficients() asks for.
        orv::MasterEQ::Band spare;
        for (auto& chain : reference)
        {
            chain.prepare ({ rig.rate, 64, 1 });
            const float types[] = { t.type1, t.type2, t.type3 };
            // Places 0 and 1 belong to band 1, place 2 to band 2, and places 3 and 4 to band 3;
            // the calls below must keep to that order.
            auto& b1 = chain.get<0>();
            auto& b1b = chain.get<1>();
            auto& b2 = chain.get<2>();
            auto& b3 = chain.get<3>();
            auto& b3b = chain.get<4>();
            orv::MasterEQ::updateBandCoefficients (b1, b1b, 0, (int) types[0], rig.rate, rig.actual["freq_1"], rig.actual["q_1"], rig.actual["gain_1"]);
            orv::MasterEQ::updateBandCoefficients (b2, spare, 1, (int) types[1], rig.rate, rig.actual["freq_2"], rig.actual["q_2"], rig.actual["gain_2"]);
            orv::MasterEQ::updateBandCoefficients (b3, b3b, 2, (int) types[2], rig.rate, rig.actual["freq_3"], rig.actual["q_3"], rig.actual["gain_3"]);
            chain.setBypassed<2> (t.on2 == 0.0f);
        }

        for (int c = 0; c < 5; ++c)
        {
            std::vector<float> expected (3000);
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = sineAt (40.0 * (c + 1), rig.rate, (juce::int64) i) + sineAt (3000.0 / (c + 1), rig.rate, (juce::int64) i, 0.2f);
            // The reference runs in the module's block lengths. JUCE's filters can snap very small
            // memory to zero at the end of a process call, so other boundaries could change the
            // last bits.
            for (size_t start = 0; start < expected.size(); start += (size_t) t.block)
            {
                const auto n = std::min<size_t> ((size_t) t.block, expected.size() - start);
                float* channel[] = { expected.data() + start };
                juce::dsp::AudioBlock<float> block (channel, 1, n);
                reference[(size_t) c].process (juce::dsp::ProcessContextReplacing<float> (block));
            }
            const auto& actual = s.at ("out" + juce::String (c));
            // Exact equality, so even a different order of the floating-point operations in the
            // module would fail here.
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ (actual[i], expected[i]) << "channel " << c << " sample " << i << " block " << t.block;
        }
    }
}

TEST (MasterEQ, WidePathAndPortablePathGiveIdenticalSamples)
{
    // The wide path only reorders independent work, so every sample must be the same.
    for (int block : { 64, 37, 7 })
    {
        // The switch is global, so it is set before each rig is built. Both rigs run later with it
        // allowed, which means the test counts on the module choosing its path while it is built
        // or prepared.
        orvnn::cpu::setWideVectorsAllowed (false);
        MasterEQRig portable;
        orvnn::cpu::setWideVectorsAllowed (true);
        MasterEQRig wide;
        ModuleSignalDriver::Streams out[2];
        int k = 0;
        for (auto* rig : { &portable, &wide })
        {
            rig->settle ({ { "on_1", 1.0f }, { "type_1", 2.0f }, { "freq_1", 50.0f }, { "on_2", 0.0f }, { "type_2", 1.0f },
                           { "gain_2", 6.0f }, { "on_3", 1.0f }, { "type_3", 3.0f }, { "gain_3", -9.0f }, { "freq_3", 3000.0f } });
            // Five channels with different tones, so a path that handles several at once must also
            // keep them apart.
            feedAllFive (rig->driver, rig->rate);
            out[k++] = rig->driver.run (2000, block);
        }
        for (int c = 0; c < 5; ++c)
        {
            const auto port = "out" + juce::String (c);
            // Two silent outputs would also be equal, so the signal must be shown to be there.
            EXPECT_GT (SignalMeasures::peak (out[0].at (port)), 0.01f);
            ASSERT_EQ (out[0].at (port), out[1].at (port)) << port << " block " << block;
        }
    }
}

TEST (MasterEQ, FlatBandsGiveTheSectionsSamplesBitForBitThroughOddValuesAndGainChanges)
{
    // The default bands (shelves at 0 dB, band 2 off) pass their input; blocks with a
    // negative zero, a denormal or a huge value, and memory left by a gain that moved
    // away and back, must still give exactly what the sections give, on the wide path
    // and the portable one.
    for (bool wideAllowed : { false, true })
    {
        orvnn::cpu::setWideVectorsAllowed (wideAllowed);
        MasterEQRig rig;
        // Allowed again at once, so that later tests do not inherit the portable setting.
        orvnn::cpu::setWideVectorsAllowed (true);
        rig.settle ({ { "freq_1", 65.0f }, { "q_1", 0.05f }, { "freq_2", 20.0f }, { "q_2", 0.05f }, { "freq_3", 260.0f }, { "q_3", 0.05f } });
        auto signal = [&rig] (int c, juce::int64 i) {
            // The pattern repeats every 640 samples, or ten blocks of 64, and the odd values fall
            // in blocks 0, 2 and 4 of it. They are tested before the silent stretch, so the
            // negative zero and the denormal occur within that stretch too.
            const auto k = i % 640;
            if (k == 17)
                return -0.0f;
            if (k == 150)
                return 1.0e-40f;
            // Only in the first two rounds, at samples 300 and 940. Both lie in the first phase,
            // while the gain is 0 dB.
            if (k == 300 && i < 1280)
                return 1.0e33f;
            if (i >= 3840 && i < 8960)
                return 0.0f; // a silent stretch lets the memory left by phase 2 reach zero
            return sineAt (40.0 * (c + 1), rig.rate, i) + sineAt (3000.0 / (c + 1), rig.rate, i, 0.2f);
        };
        for (int c = 0; c < 5; ++c)
            rig.driver.setInput ("in" + juce::String (c), [=] (juce::int64 i) { return signal (c, i); });

        struct Phase
        {
            float gain1;
            int length;
        };
        // The lengths are 30, 20 and 150 blocks of 64, so phases begin on block boundaries. The
        // last one starts at sample 3200 and takes in the whole silent stretch from 3840 to 8960.
        const Phase phases[] = { { 0.0f, 1920 }, { -6.0f, 1280 }, { 0.0f, 9600 } };

        using Chain = orv::MasterEQ::Chain;
        std::array<Chain, 5> reference;
        // Built once for the three phases, so the memory left by the -6 dB phase carries into the
        // last one, as it must in the module.
        for (auto& chain : reference)
        {
            chain.prepare ({ rig.rate, 64, 1 });
            chain.setBypassed<2> (true);
        }
        orv::MasterEQ::Band spare;
        juce::int64 start = 0;
        for (const auto& phase : phases)
        {
            // Snaps the gain, so the whole phase has one set of coefficients. The comparison also
            // needs the module's filter memory to survive this reset.
            rig.settle ({ { "gain_1", phase.gain1 } });
            const auto s = rig.driver.run (phase.length);
            for (int c = 0; c < 5; ++c)
            {
                auto& chain = reference[(size_t) c];
                // Types 3, 0 and 3 stand for the bands' default shapes, which this test does not
                // set on the rig.
                orv::MasterEQ::updateBandCoefficients (chain.get<0>(), chain.get<1>(), 0, 3, rig.rate, rig.actual["freq_1"], rig.actual["q_1"], rig.actual["gain_1"]);
                orv::MasterEQ::updateBandCoefficients (chain.get<2>(), spare, 1, 0, rig.rate, rig.actual["freq_2"], rig.actual["q_2"], 0.0f);
                orv::MasterEQ::updateBandCoefficients (chain.get<3>(), chain.get<4>(), 2, 3, rig.rate, rig.actual["freq_3"], rig.actual["q_3"], 0.0f);

                std::vector<float> expected ((size_t) phase.length);
                for (size_t i = 0; i < expected.size(); ++i)
                    expected[i] = signal (c, start + (juce::int64) i);
                // Fixed steps of 64 do not run past the end, because each phase length is a
                // multiple of 64.
                for (size_t b = 0; b < expected.size(); b += 64)
                {
                    float* channel[] = { expected.data() + b };
                    juce::dsp::AudioBlock<float> block (channel, 1, 64);
                    chain.process (juce::dsp::ProcessContextReplacing<float> (block));
                }
                const auto& actual = s.at ("out" + juce::String (c));
                // Compares the four bytes of each float, because == would accept 0.0 for -0.0 and
                // the sign of zero is one of the things checked.
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ (juce::String::toHexString (&actual[i], 4), juce::String::toHexString (&expected[i], 4))
                        << "channel " << c << " sample " << start + (juce::int64) i << " wide " << wideAllowed;
            }
            start += phase.length;
        }
    }
}
