#include "engine/effects/GrungeCircuit.h"
#include "engine/effects/OverdriveCircuit.h"
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace orvdsp;
using namespace CircuitTestSupport;

// While both channels of a circuit model run, their circuits tick side by side; each
// channel must still give exactly the bits it gives when it runs alone (the other one
// silent, so ticked one by one). Cases cover the bench signal, full scale, inputs far
// past the tables, silence gaps (the pair state is set up and taken apart), extreme knobs
// and every rate path.
namespace
{
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

struct PairCase
{
    int rate;
    double t1, t2;      // the model's tone and drive targets
    double amplitude;
    int startB, stopA;  // host sample where channel 2 starts / after which channel 1 stops (-1: never)
};

const PairCase pairCases[] = {
    { 48000, 0.75, 0.6, 0.8, 0, -1 },    // the bench's settings
    { 44100, 0.5, 0.7, 0.8, 0, -1 },
    { 48000, 1.0, 1.0, 1.0, 37, 3000 },  // full scale, late start, early stop
    { 96000, 0.0, 0.0, 1.0, 0, 2000 },
    { 192000, 1.0, 0.0, 0.5, 11, -1 },
    { 44100, 0.6, 1.0, 1000.0, 0, -1 },  // far past the tables and the diode knee
    { 44100, 0.6, 0.5, 1e-9, 0, 1500 },  // barely above the wake threshold
};

template <typename Model>
void expectEachChannelMatchesItAlone (const PairCase& c)
{
    CircuitRig<Model> both (c.rate, c.t1, c.t2, 0.8, 1.0), onlyA (c.rate, c.t1, c.t2, 0.8, 1.0),
        onlyB (c.rate, c.t1, c.t2, 0.8, 1.0);

    for (int n = 0; n < 5000; ++n)
    {
        const double t = (double) n / c.rate;
        const double a = c.stopA >= 0 && n > c.stopA ? 0.0 : c.amplitude * std::sin (2.0 * pi * 110.0 * t + 0.3);
        const double b = n < c.startB ? 0.0 : -c.amplitude * std::sin (2.0 * pi * 47.0 * t) * std::sin (0.05 * n);
        double pa = 0.0, pb = 0.0, sa = 0.0, sb = 0.0, unused = 0.0;
        both.model->processSample (a, b, pa, pb);
        onlyA.model->processSample (a, 0.0, sa, unused);
        onlyB.model->processSample (0.0, b, unused, sb);
        ASSERT_TRUE (std::isfinite (pa) && std::isfinite (pb));
        ASSERT_TRUE (sameBits (pa, sa) && sameBits (pb, sb))
            << "rate " << c.rate << " sample " << n << ": " << pa << " vs " << sa << ", " << pb << " vs " << sb;
    }
}
} // namespace

TEST (GrungeCircuit, BothChannelsTogetherGiveExactlyWhatEachGivesAlone)
{
    for (const auto& c : pairCases)
        expectEachChannelMatchesItAlone<GrungeCircuit> (c);
}

TEST (OverdriveCircuit, BothChannelsTogetherGiveExactlyWhatEachGivesAlone)
{
    for (const auto& c : pairCases)
        expectEachChannelMatchesItAlone<OverdriveCircuit> (c);
}

namespace
{
// Two lanes driven very differently at the model rate: one ordinary, the other silent,
// at full scale, far past the tables or so large that the diode solve gives up.
struct LaneCase
{
    double amplitudeA, amplitudeB;
};

const LaneCase laneCases[] = { { 0.5, 0.0 }, { 1.0, 0.05 }, { 0.3, 1000.0 }, { 1e9, 0.8 }, { 1e-9, 20.0 } };

double laneInput (double amplitude, int n, double hz)
{
    return amplitude * std::sin (2.0 * pi * hz * n / 192000.0) * (n % 97 < 60 ? 1.0 : -0.5);
}

// sameState (paired, single) checks what a tick leaves behind besides its output.
template <typename Model, typename SetUp, typename SameState>
void expectLanesMatchSingleTicks (SetUp&& setUp, SameState&& sameState)
{
    for (const auto& c : laneCases)
    {
        typename Model::Circuit singleA, singleB, pairA, pairB;
        for (auto* circuit : { &singleA, &singleB, &pairA, &pairB })
            setUp (*circuit);

        for (int n = 0; n < 4000; ++n)
        {
            const double xa = laneInput (c.amplitudeA, n, 150.0), xb = laneInput (c.amplitudeB, n, 2300.0);
            const double ya = Model::tick (singleA, Model::modelRate, xa), yb = Model::tick (singleB, Model::modelRate, xb);
            const auto y = Model::tickPair (pairA, pairB, CircuitLanes (xa, xb));
            ASSERT_TRUE (sameBits (y.first(), ya) && sameBits (y.second(), yb))
                << "amplitudes " << c.amplitudeA << ", " << c.amplitudeB << " sample " << n;
            ASSERT_TRUE (sameState (pairA, singleA) && sameState (pairB, singleB))
                << "amplitudes " << c.amplitudeA << ", " << c.amplitudeB << " sample " << n;
        }
    }
}
} // namespace

TEST (GrungeCircuit, PairedTicksMatchSingleTicksLaneByLane)
{
    expectLanesMatchSingleTicks<GrungeCircuit> ([] (GrungeCircuit::Circuit& c) { GrungeCircuit::setKnobs (c, 0.8, 0.9); },
                                                [] (const GrungeCircuit::Circuit&, const GrungeCircuit::Circuit&) { return true; });
}

TEST (OverdriveCircuit, PairedTicksMatchSingleTicksLaneByLane)
{
    // The diode solve's record too: its steps, its outcome and what it keeps for the next.
    expectLanesMatchSingleTicks<OverdriveCircuit> (
        [] (OverdriveCircuit::Circuit& c) {
            OverdriveCircuit::setToneKnobs (c, 0.125, 0.4);
            c.k = 1.6;
        },
        [] (const OverdriveCircuit::Circuit& p, const OverdriveCircuit::Circuit& s) {
            return p.lastIterations == s.lastIterations && p.lastSolveFailed == s.lastSolveFailed
                && sameBits (p.u1, s.u1) && sameBits (p.diodeCurrent1, s.diodeCurrent1)
                && sameBits (p.diodeSlope1, s.diodeSlope1);
        });
}
