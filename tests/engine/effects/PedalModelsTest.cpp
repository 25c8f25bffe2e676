#include "engine/effects/neural/Model.h"

#include "BinaryData.h"
#include "shared/identifiers/FXModulePrefixes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// The ten embedded pedal models, run as the pedal effect runs them: one model per
// channel, one input sample per step, at 48 kHz (its input is the signal times a
// drive of 1 to 4).
namespace
{
constexpr double rate = 48000.0;
constexpr int period = 480; // 100 Hz at 48 kHz: whole periods, so harmonics fall on exact bins

std::unique_ptr<orvnn::Model> embeddedModel (int index)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (PedalModelResources[index].toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return orvnn::Model::fromText (std::string (data, static_cast<size_t> (size)));
}

/** The model's output for a 100 Hz sine of the given amplitude: a settling second, then `periods` whole periods. */
std::vector<float> sineThrough (orvnn::Model& model, float amplitude, int periods)
{
    model.reset();
    std::vector<float> out;
    const int settle = static_cast<int> (rate);
    for (int i = 0; i < settle + periods * period; ++i)
    {
        const float y = model.forward (amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * i / period)));
        if (i >= settle)
            out.push_back (y);
    }
    return out;
}

double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return std::sqrt (sum / static_cast<double> (x.size()));
}

/** Levels of harmonics 1 ... count, dB relative to the fundamental (floored at -80 dB). */
std::vector<double> harmonicProfile (const std::vector<float>& y, int count)
{
    std::vector<double> amplitudes;
    for (int k = 1; k <= count; ++k)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * k * static_cast<double> (i) / period;
            re += y[i] * std::cos (phase);
            im += y[i] * std::sin (phase);
        }
        amplitudes.push_back (std::hypot (re, im));
    }
    std::vector<double> profile;
    for (double a : amplitudes)
        profile.push_back (std::max (-80.0, 20.0 * std::log10 (a / amplitudes[0] + 1e-12)));
    return profile;
}
} // namespace

TEST (PedalModels, EveryModelStaysFiniteAndBoundedForInputsUpToFour)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-4.0f, 4.0f);
    for (int m = 0; m < PedalModelResources.size(); ++m)
    {
        SCOPED_TRACE (PedalModelNames[m].toStdString());
        auto model = embeddedModel (m);
        ASSERT_NE (model, nullptr);
        float worst = 0.0f;
        bool finite = true;
        auto check = [&] (float y) {
            finite = finite && std::isfinite (y);
            worst = std::max (worst, std::abs (y));
        };
        for (float amplitude : { 0.5f, 1.0f, 2.0f, 4.0f })
            for (float y : sineThrough (*model, amplitude, 20))
                check (y);
        model->reset();
        for (int i = 0; i < 48000; ++i)
            check (model->forward (noise (rng)));
        for (int i = 0; i < 4800; ++i) // a held extreme (a DC step to full drive)
            check (model->forward (i < 2400 ? 4.0f : -4.0f));
        EXPECT_TRUE (finite);
        EXPECT_LT (worst, 4.0f);
    }
}

TEST (PedalModels, SmallSignalsPassAtRoughlyUnityGain)
{
    for (int m = 0; m < PedalModelResources.size(); ++m)
    {
        SCOPED_TRACE (PedalModelNames[m].toStdString());
        auto model = embeddedModel (m);
        ASSERT_NE (model, nullptr);
        const float amplitude = 0.1f;
        const double gainDb = 20.0 * std::log10 (rms (sineThrough (*model, amplitude, 20)) / (amplitude / std::sqrt (2.0)));
        EXPECT_NEAR (gainDb, 0.0, 3.0);
    }
}

TEST (PedalModels, EachModelColoursASineDifferently)
{
    // The harmonic profile of a driven sine (the effect's drive 1 at a full-level note)
    // differs between every pair of models by several dB on average.
    std::vector<std::vector<double>> profiles;
    for (int m = 0; m < PedalModelResources.size(); ++m)
    {
        auto model = embeddedModel (m);
        ASSERT_NE (model, nullptr);
        profiles.push_back (harmonicProfile (sineThrough (*model, 0.7f, 40), 10));
    }
    for (size_t a = 0; a < profiles.size(); ++a)
        for (size_t b = a + 1; b < profiles.size(); ++b)
        {
            double sum = 0.0;
            for (size_t k = 1; k < profiles[a].size(); ++k)
                sum += std::pow (profiles[a][k] - profiles[b][k], 2.0);
            const double distanceDb = std::sqrt (sum / static_cast<double> (profiles[a].size() - 1));
            EXPECT_GT (distanceDb, 3.0) << PedalModelNames[(int) a] << " vs " << PedalModelNames[(int) b];
        }
}
