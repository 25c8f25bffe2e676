#include "OverdriveCircuit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <vector>

namespace orvdsp
{
namespace
{
    constexpr double coupling1Tau = 0.00682;
    constexpr double coupling2Tau = 0.01;
    constexpr double feedbackR = 4526.935264825714; // 1 / (4700 x 47e-9)
    constexpr double outTau1 = 0.032811188811188816;
    constexpr double outTau2 = 1.0;
    constexpr double capacitance = 5.1e-11;
    constexpr double saturationCurrent = 2.52e-9;
    constexpr double nVt = 0.0453;
    constexpr double divergenceLimit = 700.0;
    constexpr double tableLimit = 100.0;
    constexpr double newtonStep = 1e-13;
    constexpr double tolerance = 1e-12;
    constexpr double toneTap = 1.25818;

    // Rate-dependent filter constants, precomputed for 192 kHz and derived on the fly
    // for any other rate.
    using RateConstants = OverdriveCircuit::TickConstants<double>;

    constexpr RateConstants makeRateConstants (double fs)
    {
        const double T = 1.0 / fs;
        const double p = 4.0 * outTau1 * outTau2;
        const double k = 2.0 * T * outTau1 + 2.0 * T * outTau2 + p + T * T;
        return { 2.0 * coupling1Tau / (2.0 * coupling1Tau + T), (2.0 * coupling1Tau - T) / (2.0 * coupling1Tau + T),
                 2.0 * coupling2Tau / (2.0 * coupling2Tau + T), (2.0 * coupling2Tau - T) / (2.0 * coupling2Tau + T),
                 1.0 / (2350.0 * T * feedbackR + 4700.0), 4700.0 - 2350.0 * T * feedbackR,
                 p / k, (2.0 * T * T - 8.0 * outTau1 * outTau2) / k, (p - 2.0 * T * outTau2 - 2.0 * T * outTau1 + T * T) / k,
                 capacitance * fs, -2.0, 0.5, 1.0, toneTap };
    }

    constexpr RateConstants modelRateConstants = makeRateConstants (OverdriveCircuit::modelRate);

    // The constants of the model rate in both lanes: two circuits read them from memory
    // (SSE2 has no cheap way to spread a constant over both lanes).
    OverdriveCircuit::TickConstants<CircuitLanes> modelRateLanes() noexcept
    {
        const auto& k = modelRateConstants;
        auto both = [] (double x) { return CircuitLanes::both (x); };
        return { both (k.c1Norm), both (k.c1Feedback), both (k.c2Norm), both (k.c2Feedback), both (k.invG),
                 both (k.feedbackHistory), both (k.outB), both (k.outA1), both (k.outA2), both (k.capacitorScale),
                 both (k.minusTwo), both (k.half), both (k.one), both (k.toneTap) };
    }

    // Built once, on first use; later reads skip the guarded static.
    std::atomic<const std::vector<double>*> builtSinhTable { nullptr };

    const std::vector<double>& buildSinhTable()
    {
        static const std::vector<double> table = [] {
            std::vector<double> t ((size_t) OverdriveCircuit::sinhTableSize);
            for (size_t k = 0; k < t.size(); ++k)
                t[k] = std::sinh ((double) k * OverdriveCircuit::sinhTableStep);
            return t;
        }();
        builtSinhTable.store (&table, std::memory_order_release);
        return table;
    }

    inline const std::vector<double>& sinhTable()
    {
        const auto* t = builtSinhTable.load (std::memory_order_acquire);
        return t != nullptr ? *t : buildSinhTable();
    }

    // sinh from the table for |z| <= 100 (the index is kept inside the table).
    inline double sinhFromTable (const double* table, double z) noexcept
    {
        const double az = std::abs (z) * (1.0 / OverdriveCircuit::sinhTableStep);
        int j = (int) az;
        j = std::min (j, OverdriveCircuit::sinhTableSize - 2);
        const double f = az - (double) j;
        const double s = table[j] + (table[j + 1] - table[j]) * f;
        return z < 0.0 ? -s : s;
    }
} // namespace

OverdriveCircuit::OverdriveCircuit (CircuitParams& p)
    : params (p)
{
    sinhTable();
    for (auto& c : circuits)
        setToneKnobs (c, 1.0, 0.4);
}

double OverdriveCircuit::tableSinh (double z) noexcept
{
    if (std::abs (z) <= tableLimit)
        return sinhFromTable (sinhTable().data(), z);
    return std::sinh (z);
}

void OverdriveCircuit::setToneKnobs (Circuit& c, double D, double E) noexcept
{
    if (c.toneDesigned && D == c.D && E == c.E)
        return;

    constexpr double p = 0.9980267153262316, q = 0.94812537955992, r = 0.060288941474787534, s = 0.06147031779501272;
    const double D2 = D * D;
    c.D = D;
    c.E = E;
    c.tc0 = p * E * D2 - p * D2 - q * E * D + q * D - s * E + s;
    c.tm0 = p * D2 - p * E * D2 + q * E * D - q * D + r * E - r;
    c.tm1 = p * D2 - p * E * D2 + q * E * D - q * D + s * E - s;
    c.tb0 = p * E * D2 - p * D2 - q * E * D + q * D - r * E + r;
    const double b1 = -86.26746180867576 * D2 + 86.31786345731369 * D + 1.0;
    c.ta0 = -254.35825771079485 * D2 + 254.30785606215693 * D + 2.746882982397195;
    c.ta1 = 256.58026438979715 * D2 - 256.6306634394072 * D - 2.8721256525896424;
    c.tc1 = 84.04545512967344 * D2 - 83.99505608006342 * D - 0.8747571944415159;
    c.tInvB1 = b1 != 0.0 ? 1.0 / b1 : 0.0;
    c.toneDesigned = true;
}

namespace
{
    using C = OverdriveCircuit::Circuit;
    using P = OverdriveCircuit::PairCircuit;
    using CircuitField = double C::*;
    using PairField = CircuitLanes P::*;

    // The running state and the knobs as they sit in a circuit and in the pair, in step.
    constexpr CircuitField circuitState[] = { &C::c1In, &C::c1Out, &C::c2In, &C::c2Out, &C::e1, &C::i1, &C::u1, &C::u2,
                                              &C::diodeCurrent1, &C::diodeSlope1, &C::q1, &C::q2, &C::q3, &C::r1, &C::r2, &C::r3,
                                              &C::rp1, &C::rp2, &C::o1, &C::o2 };
    constexpr PairField pairState[] = { &P::c1In, &P::c1Out, &P::c2In, &P::c2Out, &P::e1, &P::i1, &P::u1, &P::u2,
                                        &P::diodeCurrent1, &P::diodeSlope1, &P::q1, &P::q2, &P::q3, &P::r1, &P::r2, &P::r3,
                                        &P::rp1, &P::rp2, &P::o1, &P::o2 };
    constexpr CircuitField circuitKnobs[] = { &C::inputGain, &C::k, &C::invRf, &C::tc0, &C::tm0, &C::tm1, &C::tb0,
                                              &C::ta0, &C::ta1, &C::tc1, &C::tInvB1, &C::level, &C::dryGain, &C::mix };
    constexpr PairField pairKnobs[] = { &P::inputGain, &P::k, &P::invRf, &P::tc0, &P::tm0, &P::tm1, &P::tb0,
                                        &P::ta0, &P::ta1, &P::tc1, &P::tInvB1, &P::level, &P::dryGain, &P::mix };
    static_assert (std::size (circuitState) == std::size (pairState) && std::size (circuitKnobs) == std::size (pairKnobs));

    void packDerivedKnobs (const C& a, const C& b, P& p) noexcept;

    void packKnobs (const C& a, const C& b, P& p) noexcept
    {
        for (size_t i = 0; i < std::size (pairKnobs); ++i)
            p.*pairKnobs[i] = CircuitLanes (a.*circuitKnobs[i], b.*circuitKnobs[i]);
        packDerivedKnobs (a, b, p);
    }

    void packPair (const C& a, const C& b, P& p) noexcept
    {
        for (size_t i = 0; i < std::size (pairState); ++i)
            p.*pairState[i] = CircuitLanes (a.*circuitState[i], b.*circuitState[i]);
        packKnobs (a, b, p);
        p.constants = modelRateLanes();
        p.lastIterations = { a.lastIterations, b.lastIterations };
        p.lastSolveFailed = { a.lastSolveFailed, b.lastSolveFailed };
    }

    void unpackPair (const P& p, C& a, C& b) noexcept
    {
        for (size_t i = 0; i < std::size (pairState); ++i)
        {
            a.*circuitState[i] = (p.*pairState[i]).first();
            b.*circuitState[i] = (p.*pairState[i]).second();
        }
        a.lastIterations = p.lastIterations[0];
        b.lastIterations = p.lastIterations[1];
        a.lastSolveFailed = p.lastSolveFailed[0];
        b.lastSolveFailed = p.lastSolveFailed[1];
    }

    // What a circuit keeps per rate and per drive: a new rate restarts the diode solve
    // and the tone network; 1 / feedbackResistance follows the drive knob.
    void followRateAndDrive (C& c, double fs) noexcept
    {
        if (fs != c.diodeRate)
        {
            c.u1 = 0.0;
            c.diodeCurrent1 = 0.0;
            c.diodeSlope1 = C().diodeSlope1;
            c.diodeRate = fs;
        }
        if (fs != c.toneRate)
        {
            c.q1 = c.q2 = c.q3 = c.r1 = c.r2 = c.r3 = 0.0;
            c.toneRate = fs;
        }
        if (! (c.k == c.invRfKnob))
        {
            c.invRfKnob = c.k;
            c.invRf = 1.0 / OverdriveCircuit::feedbackResistance (c.k);
        }
    }

    constexpr double invNVt = 1.0 / nVt;
    constexpr double twoIs = 2.0 * saturationCurrent;
    constexpr double boundCheckAbove = 12.0; // |u| / nVt past which a point is checked against the root's bound

    // One diode solve in progress: F(u) = linear u + history + 2 Is sinh(u / nVt) = 0 by
    // Newton steps, capped at maxIterations; finished on convergence, on divergence or at
    // the cap. Inside the sinh table F is piecewise linear in u, so a step takes the slope
    // of the segment at u and lands on that segment's root (usually the answer, confirmed
    // by the next step's check); beyond the table it takes a secant over newtonStep.
    struct DiodeSolve
    {
        double u;
        int iterations = 0;
        bool finished = false, converged = false;
        double current = 0.0, slope = 0.0; // the diode current and its slope at u once converged
        // The last table step: where it was taken and the segment's current and slope there.
        // The root usually lies on that segment, so the current and slope kept for the next
        // solve's start come from it without waiting for the confirming table read.
        bool tableStepped = false;
        double stepFrom = 0.0, stepCurrent = 0.0, stepSlope = 0.0;

        // The confirming evaluation found the root at u.
        void convergedAt (double evaluatedCurrent, double evaluatedSlope) noexcept
        {
            converged = finished = true;
            current = tableStepped ? stepCurrent + stepSlope * (u - stepFrom) : evaluatedCurrent;
            slope = tableStepped ? stepSlope : evaluatedSlope;
        }

        void tookTableStep (double evaluatedCurrent, double evaluatedSlope, double next) noexcept
        {
            tableStepped = true;
            stepFrom = u;
            stepCurrent = evaluatedCurrent;
            stepSlope = evaluatedSlope;
            u = next;
        }

        DiodeSolve (double start, double history) noexcept
            : u (start)
        {
            checkFarPoint (history);
        }

        // Past a few nVt: a point beyond divergenceLimit ends the solve (failed); any
        // other is kept within the root's bound. A step from where the diodes barely
        // conduct can land far up their exponential, from where Newton steps come back
        // only about nVt at a time. The root lies within |u| <= nVt asinh(|history| / 2 Is)
        // (the diodes never carry more than the rest of the circuit drives), so a point
        // beyond that is moved onto the bound on the root's side, from where the steps
        // close in without overshooting.
        void checkFarPoint (double history) noexcept
        {
            if (std::abs (u * invNVt) <= boundCheckAbove)
                return;
            if (! (std::abs (u * invNVt) <= divergenceLimit))
            {
                finished = true;
                return;
            }
            const double bound = nVt * std::asinh (std::abs (history) * (1.0 / twoIs));
            if (std::abs (u) > bound)
            {
                u = history > 0.0 ? -bound : bound;
                tableStepped = false;
            }
        }

        void step (double linear, double history, const double* table) noexcept
        {
            ++iterations;

            if (std::abs (u * invNVt) <= tableLimit)
            {
                // sinhFromTable, keeping the segment's rise for the slope.
                const double z = u * invNVt;
                const double az = std::abs (z) * (1.0 / OverdriveCircuit::sinhTableStep);
                const int j = std::min ((int) az, OverdriveCircuit::sinhTableSize - 2);
                const double rise = table[j + 1] - table[j];
                const double sz = table[j] + rise * (az - (double) j);
                const double evaluatedCurrent = twoIs * (z < 0.0 ? -sz : sz);
                const double evaluatedSlope = (twoIs * invNVt / OverdriveCircuit::sinhTableStep) * rise;
                const double f0 = linear * u + history + evaluatedCurrent;
                if (std::abs (f0) < tolerance)
                {
                    convergedAt (evaluatedCurrent, evaluatedSlope);
                    return;
                }
                // The reciprocal does not wait for f0, so the step's chain is one multiply.
                tookTableStep (evaluatedCurrent, evaluatedSlope, u - f0 * (1.0 / (linear + evaluatedSlope)));
            }
            else
            {
                const double z0 = u * invNVt, z1 = (u + newtonStep) * invNVt;
                const double f0 = linear * u + history + twoIs * std::sinh (z0);
                if (std::abs (f0) < tolerance)
                {
                    convergedAt (twoIs * std::sinh (z0), twoIs * invNVt * std::cosh (z0));
                    return;
                }
                const double f1 = linear * (u + newtonStep) + history + twoIs * std::sinh (z1);
                const double rise = f1 - f0;
                u = (u + newtonStep) - (rise != 0.0 ? f1 * newtonStep / rise : 0.0);
                tableStepped = false;
            }

            if (iterations >= OverdriveCircuit::maxIterations)
                finished = true;
            else
                checkFarPoint (history);
        }
    };

    // Where a solve starts: one Newton step from the last solution u1 with this sample's
    // history, using the diode current and slope kept from it (no table read). It follows
    // the input far better than extrapolating u, so the table steps that follow are few.
    template <typename V, typename Circuit>
    inline V startingPoint (const Circuit& c, V linear, V history, V one) noexcept
    {
        return c.u1 - (linear * c.u1 + history + c.diodeCurrent1) * (one / (linear + c.diodeSlope1));
    }

    // The voltage to keep: a solve that found no root holds the last solved voltage (and
    // the diode current and slope that go with it).
    inline double finishSolve (const DiodeSolve& s, double& u1Current, double& u1Slope, double u1) noexcept
    {
        if (! s.converged)
            return u1;
        u1Current = s.current;
        u1Slope = s.slope;
        return s.u;
    }

    inline double solveDiodes (C& c, double linear, double history, double one, const double* table) noexcept
    {
        const double start = startingPoint (c, linear, history, one);
        DiodeSolve s (std::isfinite (start) ? start : c.u1, history);
        while (! s.finished)
            s.step (linear, history, table);
        c.lastIterations = s.iterations;
        c.lastSolveFailed = ! s.converged;
        return finishSolve (s, c.diodeCurrent1, c.diodeSlope1, c.u1);
    }

#if defined(__SSE2__)
    // One table step's arithmetic for both lanes, exactly as DiodeSolve::step does it lane
    // by lane. Both points must lie within boundCheckAbove (inside the table).
    struct LaneStep
    {
        __m128d f0, current, slope, next;
    };

    inline LaneStep evaluateLanes (__m128d u, __m128d linear, __m128d history, const double* table) noexcept
    {
        const __m128d signBit = _mm_set1_pd (-0.0);
        const __m128d z = _mm_mul_pd (u, _mm_set1_pd (invNVt));
        const __m128d az = _mm_mul_pd (_mm_andnot_pd (signBit, z), _mm_set1_pd (1.0 / OverdriveCircuit::sinhTableStep));
        const __m128i index = _mm_cvttpd_epi32 (az);
        const int jA = _mm_cvtsi128_si32 (index), jB = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (index, 1));
        const __m128d low = _mm_set_pd (table[jB], table[jA]), high = _mm_set_pd (table[jB + 1], table[jA + 1]);
        const __m128d rise = _mm_sub_pd (high, low);
        const __m128d sz = _mm_add_pd (low, _mm_mul_pd (rise, _mm_sub_pd (az, _mm_cvtepi32_pd (index))));
        const __m128d signedSz = _mm_xor_pd (sz, _mm_and_pd (_mm_cmplt_pd (z, _mm_setzero_pd()), signBit));
        LaneStep s;
        s.current = _mm_mul_pd (_mm_set1_pd (twoIs), signedSz);
        s.slope = _mm_mul_pd (_mm_set1_pd (twoIs * invNVt / OverdriveCircuit::sinhTableStep), rise);
        s.f0 = _mm_add_pd (_mm_add_pd (_mm_mul_pd (linear, u), history), s.current);
        s.next = _mm_sub_pd (u, _mm_mul_pd (s.f0, _mm_div_pd (_mm_set1_pd (1.0), _mm_add_pd (linear, s.slope))));
        return s;
    }

    // All ones in the lanes whose residual is within the solve's tolerance (none for NaN).
    inline __m128d convergedLanes (__m128d f0) noexcept
    {
        return _mm_cmplt_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), f0), _mm_set1_pd (tolerance));
    }

    // Lanes whose |x| is at most limit (false for NaN), as movemask bits.
    inline int lanesWithin (__m128d x, double limit) noexcept
    {
        return _mm_movemask_pd (_mm_cmple_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), x), _mm_set1_pd (limit)));
    }

    inline __m128d select (__m128d mask, __m128d ifSet, __m128d otherwise) noexcept
    {
        return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, otherwise));
    }

    // The usual solve of both lanes without the general machinery: each lane converges at
    // its start point or at the point one table step on, all within boundCheckAbove. Gives
    // exactly what DiodeSolve gives such a lane; false (nothing changed) for any other case.
    inline bool solveNearLanes (P& c, __m128d start, CircuitLanes linear, CircuitLanes history, const double* table,
                                CircuitLanes& solved) noexcept
    {
        const __m128d scaleToZ = _mm_set1_pd (invNVt);
        if (lanesWithin (_mm_mul_pd (start, scaleToZ), boundCheckAbove) != 3)
            return false;

        const LaneStep first = evaluateLanes (start, linear.v, history.v, table);
        const __m128d atStart = convergedLanes (first.f0);
        const int convergedFirst = _mm_movemask_pd (atStart);
        // A lane done at its start point evaluates there again (harmlessly) below.
        const __m128d second = select (atStart, start, first.next);
        if (lanesWithin (_mm_mul_pd (second, scaleToZ), boundCheckAbove) != 3)
            return false;

        const LaneStep confirm = evaluateLanes (second, linear.v, history.v, table);
        if ((convergedFirst | _mm_movemask_pd (convergedLanes (confirm.f0))) != 3)
            return false;

        // After a step the current comes from the segment the step was taken on (see
        // DiodeSolve::convergedAt); its slope is the one at the start either way.
        const __m128d steppedCurrent = _mm_add_pd (first.current, _mm_mul_pd (first.slope, _mm_sub_pd (first.next, start)));
        c.diodeCurrent1 = CircuitLanes (select (atStart, first.current, steppedCurrent));
        c.diodeSlope1 = CircuitLanes (first.slope);
        c.lastIterations = { (convergedFirst & 1) != 0 ? 1 : 2, (convergedFirst & 2) != 0 ? 1 : 2 };
        c.lastSolveFailed = { false, false };
        solved = CircuitLanes (second);
        return true;
    }

    // DiodeSolve::step for both lanes at once while each lane still stepping stays within
    // boundCheckAbove (the table is read there and no bound applies): the same arithmetic
    // lane by lane, so each lane gets the same bits. A lane that finishes stops; one that
    // steps out of that range is left to DiodeSolve::step.
    inline void stepNearLanes (DiodeSolve& a, DiodeSolve& b, CircuitLanes linear, CircuitLanes history, const double* table) noexcept
    {
        auto near = [] (const DiodeSolve& s) { return ! s.finished && std::abs (s.u * invNVt) <= boundCheckAbove; };
        bool nearA = near (a), nearB = near (b);
        if (! (nearA || nearB))
            return;

        // A lane left alone by the loop holds a point it does not read the table at.
        const double uParkedA = nearA ? a.u : 0.0, uParkedB = nearB ? b.u : 0.0;
        __m128d u = _mm_set_pd (uParkedB, uParkedA);

        // The rest of one lane's step; true when it simply moved on to next and goes on.
        auto finishStep = [] (DiodeSolve& s, double f0, double current, double slope, double next, double hist, bool& stillNear) {
            ++s.iterations;
            if (std::abs (f0) < tolerance)
            {
                s.convergedAt (current, slope);
                stillNear = false;
                return false;
            }
            s.tookTableStep (current, slope, next);
            if (s.iterations >= OverdriveCircuit::maxIterations)
            {
                s.finished = true;
                stillNear = false;
                return false;
            }
            if (std::abs (next * invNVt) <= boundCheckAbove)
                return true;
            s.checkFarPoint (hist);
            stillNear = ! s.finished && std::abs (s.u * invNVt) <= boundCheckAbove;
            return false;
        };

        while (nearA || nearB)
        {
            const LaneStep s = evaluateLanes (u, linear.v, history.v, table);
            const __m128d next = s.next;
            const CircuitLanes f0s (s.f0), currents (s.current), slopes (s.slope), nexts (next);
            const bool movedA = nearA && finishStep (a, f0s.first(), currents.first(), slopes.first(), nexts.first(), history.first(), nearA);
            const bool movedB = nearB && finishStep (b, f0s.second(), currents.second(), slopes.second(), nexts.second(), history.second(), nearB);
            // Both simply moved on: carry the points over in the register.
            u = movedA && movedB ? next : _mm_set_pd (nearB ? b.u : 0.0, nearA ? a.u : 0.0);
        }
    }
#endif

    // Both lanes' solves stepped together (see stepNearLanes), then in turn for whatever
    // is left, so the two chains of dependent steps overlap.
    inline CircuitLanes solveDiodes (P& c, CircuitLanes linear, CircuitLanes history, CircuitLanes one, const double* table) noexcept
    {
        const CircuitLanes start = startingPoint (c, linear, history, one);
#if defined(__SSE2__)
        CircuitLanes solved;
        if (solveNearLanes (c, start.v, linear, history, table, solved))
            return solved;
#endif
        const double u1A = c.u1.first(), u1B = c.u1.second();
        DiodeSolve a (std::isfinite (start.first()) ? start.first() : u1A, history.first());
        DiodeSolve b (std::isfinite (start.second()) ? start.second() : u1B, history.second());
#if defined(__SSE2__)
        stepNearLanes (a, b, linear, history, table);
#endif
        const double linearA = linear.first(), linearB = linear.second();
        const double historyA = history.first(), historyB = history.second();
        while (! a.finished && ! b.finished)
        {
            a.step (linearA, historyA, table);
            b.step (linearB, historyB, table);
        }
        while (! a.finished)
            a.step (linearA, historyA, table);
        while (! b.finished)
            b.step (linearB, historyB, table);

        c.lastIterations = { a.iterations, b.iterations };
        c.lastSolveFailed = { ! a.converged, ! b.converged };
        double currentA = c.diodeCurrent1.first(), currentB = c.diodeCurrent1.second();
        double slopeA = c.diodeSlope1.first(), slopeB = c.diodeSlope1.second();
        const double uA = finishSolve (a, currentA, slopeA, u1A), uB = finishSolve (b, currentB, slopeB, u1B);
        c.diodeCurrent1 = CircuitLanes (currentA, currentB);
        c.diodeSlope1 = CircuitLanes (slopeA, slopeB);
        return { uA, uB };
    }

    // Knob-derived factors as a circuit computes them on the fly and as the pair keeps
    // them (same values, computed when the knobs change).
    inline double currentGain (const C& c) noexcept { return 1.0 + c.k; }
    inline CircuitLanes currentGain (const P& c) noexcept { return c.currentGain; }
    inline double linearPart (const C& c, const RateConstants& k) noexcept { return 1.5 * k.capacitorScale + c.invRf; }
    inline CircuitLanes linearPart (const P& c, const OverdriveCircuit::TickConstants<CircuitLanes>&) noexcept { return c.linear; }
    inline double wetGain (const C& c) noexcept { return c.mix * c.mix * 2.75 * c.level; }
    inline CircuitLanes wetGain (const P& c) noexcept { return c.wetGain; }
    inline double dryGain (const C& c) noexcept { return (1.0 - c.mix * c.mix) * c.dryGain; }
    inline CircuitLanes dryGain (const P& c) noexcept { return c.dryMix; }

    void packDerivedKnobs (const C& a, const C& b, P& p) noexcept
    {
        p.currentGain = CircuitLanes (currentGain (a), currentGain (b));
        p.linear = CircuitLanes (linearPart (a, modelRateConstants), linearPart (b, modelRateConstants));
        p.wetGain = CircuitLanes (wetGain (a), wetGain (b));
        p.dryMix = CircuitLanes (dryGain (a), dryGain (b));
    }

    // One sample of a circuit (V = double, C = Circuit) or of both channels at once
    // (V = CircuitLanes, C = PairCircuit): one body, so each lane gets the same bits.
    // The rate bookkeeping (followRateAndDrive) is done before.
    template <typename V, typename Circuit>
    inline V tickBody (Circuit& c, const OverdriveCircuit::TickConstants<V>& k, V x, const double* table) noexcept
    {
        // 1-3. Input gain and the two coupling high-passes.
        const V a = c.inputGain * x;
        const V y = k.c1Norm * (a - c.c1In) + k.c1Feedback * c.c1Out;
        c.c1In = a;
        c.c1Out = y;
        const V e = k.c2Norm * (y - c.c2In) + k.c2Feedback * c.c2Out;
        c.c2In = y;
        c.c2Out = e;

        // 4. Feedback current of the gain stage.
        const V i = (e - c.e1 + k.feedbackHistory * c.i1) * k.invG;
        c.e1 = e;
        c.i1 = i;

        // 5. Feedback network voltage: F(u) = 0 by Newton steps (see DiodeSolve).
        const V history = k.capacitorScale * (k.minusTwo * c.u1 + k.half * c.u2) - currentGain (c) * i;
        const V linear = linearPart (c, k);
        const V u = solveDiodes (c, linear, history, k.one, table);
        c.u2 = c.u1;
        c.u1 = u;

        // 6-7. Tone network.
        const V w = e + k.toneTap * u;
        const V r = (c.tc0 * w + c.tm0 * c.q1 + c.tm1 * c.q2 + c.tb0 * c.q3 - c.ta1 * c.r1 - c.ta0 * c.r2 - c.tc1 * c.r3) * c.tInvB1;
        c.q3 = c.q2;
        c.q2 = c.q1;
        c.q1 = w;
        c.r3 = c.r2;
        c.r2 = c.r1;
        c.r1 = r;

        // 8. Output coupling.
        const V o = k.outB * (r - (c.rp1 + c.rp1) + c.rp2) - k.outA1 * c.o1 - k.outA2 * c.o2;
        c.rp2 = c.rp1;
        c.rp1 = r;
        c.o2 = c.o1;
        c.o1 = o;

        // 9. Level and mix.
        return wetGain (c) * o + dryGain (c) * x;
    }
} // namespace

double OverdriveCircuit::tick (Circuit& c, double fs, double x) noexcept
{
    followRateAndDrive (c, fs);
    const RateConstants k = fs == modelRate ? modelRateConstants : makeRateConstants (fs);
    return tickBody (c, k, x, sinhTable().data());
}

CircuitLanes OverdriveCircuit::tickPair (Circuit& a, Circuit& b, CircuitLanes x) noexcept
{
    followRateAndDrive (a, modelRate);
    followRateAndDrive (b, modelRate);
    PairCircuit p;
    packPair (a, b, p);
    const auto y = tickBody (p, p.constants, x, sinhTable().data());
    unpackPair (p, a, b);
    return y;
}

void OverdriveCircuit::unpack() const noexcept
{
    if (packed)
    {
        unpackPair (pair, circuits[0], circuits[1]);
        packed = false;
    }
}

void OverdriveCircuit::processSample (double in1, double in2, double& out1, double& out2) noexcept
{
    CircuitChannelRunner::smoothTargets (params);

    const double driveKnob = 1.6 * params.s2 * params.s2 * params.s2;
    const double oneMinusS1 = 1.0 - params.s1;
    const double toneKnob = oneMinusS1 * oneMinusS1 * oneMinusS1;

    // The knobs settle once the smoothing has converged: skip the work while they hold.
    const std::array<double, 4> knobs { driveKnob, toneKnob, params.s3, params.s4 };
    if (knobs != knobsSet)
    {
        knobsSet = knobs;
        for (auto& c : circuits)
        {
            c.k = driveKnob;
            setToneKnobs (c, toneKnob, 1.0 - params.s3);
            c.mix = params.s4;
            c.dryGain = 2.0 * params.s3 * params.s3;
            c.level = 0.4 * params.s3;
        }
        if (packed)
        {
            // The pair runs at the model rate only, so the rate bookkeeping touches
            // nothing but the drive's resistance here.
            followRateAndDrive (circuits[0], modelRate);
            followRateAndDrive (circuits[1], modelRate);
            packKnobs (circuits[0], circuits[1], pair);
        }
    }

    const double* table = sinhTable().data();

    runner.process (
        in1, in2, out1, out2, (double) params.hostRate, modelRate,
        [this] (int ch, double s) {
            unpack();
            return tick (circuits[(size_t) ch], modelRate, s);
        },
        [this, table] (double sa, double sb, double& ya, double& yb) {
            if (! packed)
            {
                followRateAndDrive (circuits[0], modelRate);
                followRateAndDrive (circuits[1], modelRate);
                packPair (circuits[0], circuits[1], pair);
                packed = true;
            }
            const auto y = tickBody (pair, pair.constants, CircuitLanes (sa, sb), table);
            ya = y.first();
            yb = y.second();
        });
}

void OverdriveCircuit::processSample (const double* const* inputs, double* const* outputs) noexcept
{
    processSample (inputs[0][0], inputs[1][0], outputs[0][0], outputs[1][0]);
}
} // namespace orvdsp
