#include "engine/effects/OverdriveCircuit.h"
#include "CircuitTestSupport.h"
#include "PlainOverdriveCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace orvdsp;
using namespace CircuitTestSupport;

namespace
{
struct ReferenceCase
{
    int rate;
    double crunch, drive; // 0..10
    double amplitude;
    double hz;
};

/** Runs the model and the plain one side by side for a quarter second: a sine on channel
    1 and a faster one on channel 2, both stopping dead at stopAt when that is >= 0. */
struct SideBySide
{
    CircuitParams fastParams, plainParams;
    std::unique_ptr<OverdriveCircuit> fast;
    std::unique_ptr<PlainOverdriveCircuit::Model> plain;
    double worst = 0.0, fastEnergy = 0.0, plainEnergy = 0.0;
    int fastFailures = 0, plainFailures = 0;
    long fastSteps = 0, plainSteps = 0;

    void run (const ReferenceCase& c, int stopAt = -1)
    {
        for (auto* p : { &fastParams, &plainParams })
        {
            p->hostRate = c.rate;
            p->t1 = 0.1 * c.crunch;
            p->t2 = 0.1 * c.drive;
            p->t3 = 0.6;
            p->t4 = 1.0;
        }
        fast = std::make_unique<OverdriveCircuit> (fastParams);
        plain = std::make_unique<PlainOverdriveCircuit::Model> (plainParams);

        for (int n = 0; n < c.rate / 4; ++n)
        {
            const double gate = stopAt >= 0 && n >= stopAt ? 0.0 : 1.0;
            const double a = gate * c.amplitude * std::sin (2.0 * pi * c.hz * n / c.rate);
            const double b = gate * c.amplitude * 0.8 * std::sin (0.05 * n);
            double fa = 0.0, fb = 0.0, pa = 0.0, pb = 0.0;
            fast->processSample (a, b, fa, fb);
            plain->processSample (a, b, pa, pb);
            ASSERT_TRUE (std::isfinite (fa) && std::isfinite (fb)) << n;
            worst = std::max ({ worst, std::abs (fa - pa), std::abs (fb - pb) });
            fastEnergy += fa * fa + fb * fb;
            plainEnergy += pa * pa + pb * pb;
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& f = fast->getCircuit (ch);
                const auto& p = plain->channels[(size_t) ch];
                fastFailures += f.lastSolveFailed ? 1 : 0;
                plainFailures += p.lastSolveFailed ? 1 : 0;
                fastSteps += f.lastIterations;
                plainSteps += p.lastIterations;
            }
        }
    }
};
} // namespace

// The diode solve starts one Newton step on from the last solution and steps along the
// sinh table's segments instead of taking secants from an extrapolated guess. Where both
// find the root they stop within the same tolerance (well under a microvolt apart), so
// the whole-stage bound holds: outputs at least 80 dB below full scale apart, at equal
// level. Cases: the bench's signal and settings, full scale, extreme knobs, every rate
// path, silence.
TEST (OverdriveCircuit, FastDiodeSolveMatchesThePlainSecantSolve)
{
    const ReferenceCase cases[] = {
        { 48000, 5.0, 6.0, 0.5, 40.0 },    { 48000, 5.0, 7.0, 0.8, 382.0 }, { 44100, 0.0, 0.0, 1.0, 110.0 },
        { 44100, 10.0, 10.0, 1.0, 110.0 }, { 96000, 10.0, 0.0, 1.0, 1000.0 }, { 96000, 0.0, 10.0, 0.3, 55.0 },
        { 192000, 5.0, 10.0, 1.0, 220.0 }, { 44100, 3.0, 8.0, 0.0, 110.0 },
    };
    for (const auto& c : cases)
    {
        SideBySide run;
        run.run (c);
        ASSERT_EQ (run.plainFailures, 0) << "the plain solve must find every root for a fair comparison";
        EXPECT_EQ (run.fastFailures, 0);
        EXPECT_LT (run.worst, 1e-4) << "rate " << c.rate << " drive " << c.drive << " amplitude " << c.amplitude;
        if (c.amplitude > 0.0)
        {
            EXPECT_NEAR (10.0 * std::log10 (run.fastEnergy / run.plainEnergy), 0.0, 0.1) << "rate " << c.rate;
            EXPECT_LT (run.fastSteps, run.plainSteps) << "rate " << c.rate;
        }
        else
        {
            EXPECT_EQ (run.fastEnergy, 0.0);
        }
    }
}

// A loud signal that stops dead, or a loud bright one at full drive, throws the diode
// voltage far in one sample: the plain solve overshoots up the diodes' exponential and
// walks back too slowly to finish within its cap, so it holds the last voltage (a
// glitch). Kept within the root's bound, the fast solve finds every root.
TEST (OverdriveCircuit, FastDiodeSolveFindsRootsThePlainSolveMisses)
{
    {
        SideBySide run;
        run.run ({ 48000, 5.0, 6.0, 0.5, 40.0 }, 6000);
        EXPECT_GT (run.plainFailures, 0);
        EXPECT_EQ (run.fastFailures, 0);
    }

    OverdriveCircuit::Circuit fast;
    PlainOverdriveCircuit::Channel plain;
    for (auto* c : { &fast, &plain.c })
    {
        OverdriveCircuit::setToneKnobs (*c, 0.125, 0.4);
        c->k = 1.6;
    }
    int fastFailures = 0, plainFailures = 0;
    for (int n = 0; n < 19200; ++n)
    {
        const double x = std::sin (2.0 * pi * 150.0 * n / 192000.0) + 0.3 * std::sin (2.0 * pi * 7000.0 * n / 192000.0);
        const double y = OverdriveCircuit::tick (fast, 192000.0, x);
        PlainOverdriveCircuit::tick (plain, x);
        ASSERT_TRUE (std::isfinite (y));
        fastFailures += fast.lastSolveFailed ? 1 : 0;
        plainFailures += plain.lastSolveFailed ? 1 : 0;
    }
    EXPECT_GT (plainFailures, 0);
    EXPECT_EQ (fastFailures, 0);
}
