#include "engine/effects/Pedals.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

namespace
{
float sineAt (double hz, double rate, juce::int64 i, float amplitude)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
}

struct PedalsFixture : ::testing::Test
{
    void SetUp() override { prepare (44100.0); }
    void prepare (double newRate)
    {
        rate = newRate;
        module.prepare (rate, 64);
    }
    void settle (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [name, value] : values)
            driver.setParameter (name, value);
        module.reset();
    }
    void feedSines()
    {
        const double r = rate;
        driver.setInput ("in0", [=] (juce::int64 i) { return sineAt (220.0, r, i, 0.3f); });
        driver.setInput ("in1", [=] (juce::int64 i) { return sineAt (330.0, r, i, 0.2f); });
        driver.setInput ("in2", [=] (juce::int64 i) { return sineAt (440.0, r, i, 0.4f); });
        driver.setInput ("in3", [=] (juce::int64 i) { return sineAt (110.0, r, i, 0.1f); });
    }
    std::vector<float> input (const char* port, int n)
    {
        const double r = rate;
        const std::map<juce::String, std::pair<double, float>> table { { "in0", { 220.0, 0.3f } }, { "in1", { 330.0, 0.2f } }, { "in2", { 440.0, 0.4f } }, { "in3", { 110.0, 0.1f } } };
        std::vector<float> v;
        for (int i = 0; i < n; ++i)
            v.push_back (sineAt (table.at (port).first, r, i, table.at (port).second));
        return v;
    }

    double rate = 44100.0;
    GraphTestProcessor engine;
    orv::Pedals& module = engine.module<orv::Pedals> ("fx1-fx0-Pedals1");
    ModuleSignalDriver driver { engine, module };
};
} // namespace

TEST_F (PedalsFixture, BypassedAndDryWetZeroGiveTheInputsExactly)
{
    feedSines();
    settle ({ { "drywetCh0", 0.0f }, { "drywetCh1", 0.0f }, { "type", 4.0f } });
    for (bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "dry/wet 0");
        driver.position = 0;
        auto out = driver.run (1024, 64, bypassed);
        for (const char* k : { "0", "1", "2", "3" })
            EXPECT_EQ (out[juce::String ("out") + k], input ((juce::String ("in") + k).toRawUTF8(), 1024));
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (PedalsFixture, SourcesFollowTheTypeWithReservedAndMissingEntriesDry)
{
    // Every embedded model builds for all four channels.
    for (int m = 0; m < 10; ++m)
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NE (module.getModel (ch, m), nullptr);

    const int userCount = module.getUserImpulses().size();
    const std::vector<std::pair<int, orv::Pedals::Source>> table {
        { 0, orv::Pedals::Source::impulse }, { 2, orv::Pedals::Source::impulse }, { 3, orv::Pedals::Source::model },
        { 12, orv::Pedals::Source::model }, { 13, orv::Pedals::Source::dry },     { 31, orv::Pedals::Source::dry },
        { 41, userCount >= 10 ? orv::Pedals::Source::impulse : orv::Pedals::Source::dry },
    };
    feedSines();
    for (const auto& [type, source] : table)
    {
        SCOPED_TRACE (type);
        driver.setParameter ("type", (float) type);
        driver.run (64);
        EXPECT_EQ (module.getLoadedType(), type);
        EXPECT_EQ (module.getActiveSource(), source);
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (PedalsFixture, ReservedTypePassesTheSignalThroughTheDefaultCutsUncoloured)
{
    feedSines();
    settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "type", 20.0f }, { "amount", 1.0f } });
    auto out = driver.run (8192);
    for (const char* k : { "0", "1", "2", "3" })
    {
        auto in = input ((juce::String ("in") + k).toRawUTF8(), 8192);
        double worst = 0.0, peak = 0.0;
        for (size_t i = 4096; i < 8192; ++i)
        {
            worst = std::max (worst, (double) std::abs (out[juce::String ("out") + k][i] - in[i]));
            peak = std::max (peak, (double) std::abs (in[i]));
        }
        // Only the phase of the 6 Hz low cut and the open high cut remains (no drive at amount 1).
        EXPECT_LT (worst, 0.12 * peak) << k;
    }
}

TEST_F (PedalsFixture, TypeChangeFadesTheWetSignalInOverFifteenMilliseconds)
{
    const double r = rate;
    driver.setInput ("in0", [=] (juce::int64 i) { return sineAt (100.0, r, i, 0.5f); }); // period 441 samples
    driver.setInput ("in2", [=] (juce::int64 i) { return sineAt (100.0, r, i, 0.5f); });
    settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "type", 13.0f } });
    auto steady = driver.run (44100 / 100 * 20);
    driver.setParameter ("type", 14.0f);
    auto out = driver.run (1024);
    const size_t length = (size_t) std::floor (0.015 * 44100.0); // 661
    const size_t period = 441;
    auto ratio = [&] (size_t i) { return out["out0"][i] / steady["out0"][steady["out0"].size() - 2 * period + i % period]; };
    // The wet level rises linearly from 0 and is whole from the fade length on.
    const size_t probe = 330 + 110; // a peak of the 100 Hz sine, half-way through the fade
    EXPECT_NEAR (ratio (probe), (float) probe / (float) length, 0.01f);
    EXPECT_NEAR (ratio (length + 110 + period / 2), 1.0f, 0.001f);
    EXPECT_LT (std::abs (out["out0"][0]), 0.01f);
    EXPECT_EQ (out["out0"], out["out2"]);
}

TEST_F (PedalsFixture, ModelTypeAtAmountZeroIsDryAndAboveIsColoured)
{
    feedSines();
    settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "type", 6.0f }, { "amount", 0.0f } });
    driver.run (2048);
    auto clean = driver.run (1024);
    settle ({ { "amount", 1.0f } });
    driver.run (2048);
    auto driven = driver.run (1024);
    double cleanDiff = 0.0, drivenDiff = 0.0;
    auto in = input ("in0", (int) driver.position);
    for (size_t i = 0; i < 1024; ++i)
    {
        cleanDiff = std::max (cleanDiff, (double) std::abs (clean["out0"][i] - in[2048 + i]));
        drivenDiff = std::max (drivenDiff, (double) std::abs (driven["out0"][i] - in[in.size() - 1024 + i]));
    }
    EXPECT_LT (cleanDiff, 0.02); // the 6 Hz low cut's phase at 220 Hz
    EXPECT_GT (drivenDiff, 4.0 * cleanDiff);
    for (const auto& [port, samples] : driven)
        EXPECT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 4.0f; })) << port;
}

TEST (Pedals, ImpulseCorrectionFollowsTheRate)
{
    const std::vector<std::pair<double, float>> table { { 44100.0, 3.378f }, { 48000.0, 3.0103f }, { 96000.0, 0.0f }, { 192000.0, -3.0103f } };
    for (const auto& [rate, db] : table)
        EXPECT_NEAR (orv::Pedals::impulseCorrectionDb (rate), db, 0.001f) << rate;
}
