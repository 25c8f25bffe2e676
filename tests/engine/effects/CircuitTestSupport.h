#pragma once

#include "engine/effects/CircuitParams.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

/** Rig, measures and shared checks for the tests of the two-channel circuit models. */
namespace CircuitTestSupport
{
constexpr double pi = 3.14159265358979323846;

/** A circuit model built on its own parameter record with targets t1..t4 at a host rate. */
template <typename Model>
struct CircuitRig
{
    orvdsp::CircuitParams params;
    std::unique_ptr<Model> model;

    CircuitRig (int rate, double t1, double t2, double t3, double t4)
    {
        params.hostRate = rate;
        params.t1 = t1;
        params.t2 = t2;
        params.t3 = t3;
        params.t4 = t4;
        model = std::make_unique<Model> (params);
    }

    /** Runs a sine of the given amplitude on channel 1 (channel 2 silent). */
    std::vector<double> sine (double hz, double amplitude, int length)
    {
        std::vector<double> y ((size_t) length);
        for (int n = 0; n < length; ++n)
        {
            double silent = 0.0;
            model->processSample (amplitude * std::sin (2.0 * pi * hz * n / params.hostRate), 0.0, y[(size_t) n], silent);
        }
        return y;
    }
};

inline double rms (const std::vector<double>& y, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < y.size(); ++i)
        sum += y[i] * y[i];
    return std::sqrt (sum / (double) (y.size() - from));
}

inline double peakOf (const std::vector<double>& y, size_t from = 0)
{
    double p = 0.0;
    for (size_t i = from; i < y.size(); ++i)
        p = std::max (p, std::abs (y[i]));
    return p;
}

/** Host rate and knobs (0..10) of one full-scale case. */
struct LevelCase
{
    int rate;
    double drive, crunch;
};

inline const std::array<LevelCase, 6> levelCases { LevelCase { 44100, 0.0, 0.0 }, LevelCase { 44100, 10.0, 10.0 },
                                                   LevelCase { 48000, 0.0, 10.0 }, LevelCase { 48000, 10.0, 0.0 },
                                                   LevelCase { 96000, 10.0, 10.0 }, LevelCase { 192000, 10.0, 5.0 } };

/** Full-scale output: every sample finite, peak below 10, and the second half not silent. */
inline void expectFiniteAndBounded (const std::vector<double>& y)
{
    for (double v : y)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_LT (peakOf (y), 10.0);
    EXPECT_GT (rms (y, y.size() / 2), 1e-3);
}

/** A tenth of a second of silence gives exactly 0 and leaves both channels idle. */
template <typename Model>
void expectSilenceStaysExactlySilent (CircuitRig<Model>& rig)
{
    const auto y = rig.sine (100.0, 0.0, rig.params.hostRate / 10);
    for (double v : y)
        ASSERT_EQ (v, 0.0);
    EXPECT_FALSE (rig.model->isRunning (0));
    EXPECT_FALSE (rig.model->isRunning (1));
}

/** Both channels busy for 2000 samples without a single allocation. */
template <typename Model>
void expectProcessSampleAllocatesNothing (Model& model)
{
    double a = 0.0, b = 0.0, sum = 0.0;
    AllocationCounter::ScopedArm arm;
    for (int n = 0; n < 2000; ++n)
    {
        model.processSample (std::sin (n * 0.05), std::cos (n * 0.03), a, b);
        sum += a + b;
    }
    EXPECT_EQ (arm.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
} // namespace CircuitTestSupport
